#pragma once

// Waiting until the work a test set going is over: every request the UI thread made has
// been answered and handled, no picture work runs on the thread pool, and the event loop
// has delivered every event that waited (and those they posted in turn). Requests that a fake server holds on purpose (at a closed
// gate, or open as a stream) and event streams are not waited for.
//
// A request is seen from the moment it is made: a reply is born a child of its access
// manager, and an application-wide event filter notes the child then. So a wait right
// after a click also covers the request the click sent but the server has not seen yet.

#include "fake_http.h"
#include "patience.h"

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <map>
#include <utility>

namespace vektest {

class RepliesWatch final : public QObject {
public:
    // The watch of this process; it starts with the first call, so call it before the
    // requests it should see (the area kits do, as they build their office).
    static RepliesWatch &start()
    {
        static auto *watch = [] {
            auto *w = new RepliesWatch;
            QCoreApplication::instance()->installEventFilter(w);
            return w;
        }();
        return *watch;
    }

    // The requests made and not finished that no fake server holds, by address.
    QStringList open()
    {
        m_seen.removeIf([](const QPointer<QObject> &o) { return o.isNull(); });
        std::map<QString, int> running; // "port path" -> replies still running there
        std::map<QString, QUrl> where;
        for (const QPointer<QObject> &o : std::as_const(m_seen)) {
            auto *reply = qobject_cast<QNetworkReply *>(o.data());
            if (!reply || reply->isFinished() || stream(reply))
                continue;
            const QUrl url = reply->url();
            const QString key = QStringLiteral("%1 %2").arg(url.port()).arg(url.path());
            ++running[key];
            where[key] = url;
        }
        QStringList out;
        for (const auto &[key, count] : running)
            if (count > heldAt(where[key]))
                out << where[key].toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The child is not a reply yet while its parent hears of it: it is still being made.
        if (event->type() == QEvent::ChildAdded && qobject_cast<QNetworkAccessManager *>(watched))
            m_seen.append(static_cast<QChildEvent *>(event)->child());
        return false;
    }

private:
    static bool stream(QNetworkReply *reply)
    {
        return reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QLatin1String("text/event-stream"));
    }

    QList<QPointer<QObject>> m_seen;
};

// Delivers the events that wait, and those they post in turn, until a turn of the event
// loop finds none (the deletions asked with deleteLater too).
inline void drainEvents()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int turn = 0; turn < 10'000; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
}

// Waits until the work described above is over: no request open, no thread of the pool
// busy, and the event loop idle after them; false (with the open requests told) when
// patience runs out first.
inline bool waitQuiet(int timeoutMs = patienceMs)
{
    RepliesWatch &watch = RepliesWatch::start();
    const auto quiet = [&] { return watch.open().isEmpty() && QThreadPool::globalInstance()->activeThreadCount() == 0; };
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        drainEvents();
        // What the last answers posted is delivered before the second look.
        if (quiet()) {
            drainEvents();
            if (quiet())
                return true;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(1);
    }
    qWarning("still open: %s; %d pool threads busy", qPrintable(watch.open().join(QLatin1String(", "))),
             QThreadPool::globalInstance()->activeThreadCount());
    return false;
}

// Waits until every request sent so far is answered and handled and the store's coalesced
// change went out (a change may send requests of its own: up to 20 rounds of both); false
// when patience runs out first.
template <typename Store>
[[nodiscard]] bool settleStore(Store &store)
{
    for (int round = 0; round < 20; ++round) {
        if (!waitQuiet())
            return false;
        const quint64 told = store.changeCount();
        store.flushChanges();
        if (store.changeCount() == told)
            return true;
    }
    return false;
}

// Whether every animation under root that ends by itself has ended; those that turn for
// ever (a spinner's) and paused ones are left.
inline bool animationsEnded(const QObject *root)
{
    for (const QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
        if (a->state() == QAbstractAnimation::Running && a->totalDuration() >= 0)
            return false;
    return true;
}

} // namespace vektest
