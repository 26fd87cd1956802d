#pragma once

// One HTTP exchange of the engine client: a request in flight that a coroutine waits on,
// with one time limit of ours at a time.

#include "vek_office/core/base/clock.h"
#include "vek_office/core/engine/api.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace vek {

// The owner-facing text of a failure below HTTP.
QString transportText(QNetworkReply::NetworkError error);

// A failure below HTTP: no answer, or an answer cut short. Statuses of 400 and more also
// set an error on the reply, but those are answers and are decoded as such.
bool isTransportError(QNetworkReply::NetworkError error);

// One request in flight, owned by the coroutine that waits on it. It keeps one time
// limit of ours at a time; when the limit rings, the wait throws TimeoutError, so a
// time-out we caused is never read as another failure. Destroying the exchange (also
// when the waiting coroutine is destroyed) disconnects first and then aborts the request,
// so no signal ever resumes a dead frame.
class Exchange {
public:
    enum class Until { finished, head, data };

    Exchange(QNetworkReply *reply, qint64 limitMs)
        : m_reply(reply)
    {
        const auto wakeUp = [this] { wake(); };
        m_links.push_back(QObject::connect(reply, &QNetworkReply::finished, reply, wakeUp));
        m_links.push_back(QObject::connect(reply, &QNetworkReply::readyRead, reply, wakeUp));
        m_links.push_back(QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, wakeUp));
        setLimit(limitMs);
    }
    ~Exchange()
    {
        for (const auto &link : m_links)
            QObject::disconnect(link);
        dropLimit();
        // After an HTTP refusal Qt holds an error of its own already, and abort() would
        // report a second one; deleting the reply ends it quietly.
        if (m_reply->isRunning() && status() < 400)
            m_reply->abort();
        m_reply->deleteLater();
    }
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;

    QNetworkReply *reply() const { return m_reply; }

    // Starts a new limit from now (none when limitMs is 0 or less).
    void setLimit(qint64 limitMs)
    {
        dropLimit();
        if (limitMs <= 0)
            return;
        m_limit = Clock::get()->alarm(limitMs);
        m_links.push_back(QObject::connect(m_limit, &Alarm::rang, m_limit, [this] {
            m_timedOut = true;
            wake();
        }));
    }
    void dropLimit()
    {
        if (m_limit) {
            m_limit->letGo();
            m_limit = nullptr;
        }
    }

    // Calls fn(sent) whenever more of the request body went out.
    template <typename Fn>
    void onUploaded(Fn fn)
    {
        m_links.push_back(QObject::connect(m_reply, &QNetworkReply::uploadProgress, m_reply,
                                           [fn = std::move(fn)](qint64 sent, qint64) mutable { fn(sent); }));
    }

    // Ends the exchange from outside: the request is closed at once, and a reader waiting
    // in until() resumes from the event loop, never inside this call; ended() then holds.
    void end()
    {
        m_ended = true;
        for (const auto &link : m_links)
            QObject::disconnect(link);
        m_links.clear();
        dropLimit();
        if (m_reply->isRunning())
            m_reply->abort();
        QMetaObject::invokeMethod(
            m_reply,
            [alive = std::weak_ptr<Exchange *>(m_self)] {
                if (const auto self = alive.lock())
                    (*self)->wake();
            },
            Qt::QueuedConnection);
    }
    bool ended() const { return m_ended; }

    // co_await exchange.until(...): resumes when the reply finished, its head arrived, or
    // it has bytes to read (or the exchange was ended); throws TimeoutError when the limit
    // rang first.
    struct Wait {
        Exchange &ex;
        Until what;
        bool await_ready() const { return ex.m_timedOut || ex.reached(what); }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            ex.m_until = what;
            ex.m_waiting = waiting;
        }
        void await_resume() const
        {
            if (ex.m_timedOut)
                throw TimeoutError();
        }
    };
    Wait until(Until what) { return Wait{*this, what}; }

    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    bool hasHead() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); }
    // Throws NetError when the request failed below HTTP.
    void checkTransport() const
    {
        const QNetworkReply::NetworkError error = m_reply->error();
        // A 400 comes as a protocol error, yet it is the engine's answer with its message.
        const bool answered400 = error == QNetworkReply::ProtocolInvalidOperationError && hasHead();
        if ((isTransportError(error) && !answered400) || (m_reply->isFinished() && !hasHead()))
            throw NetError(transportText(error));
    }

private:
    bool reached(Until what) const
    {
        if (m_ended || m_reply->isFinished())
            return true;
        switch (what) {
        case Until::finished:
            return false;
        case Until::head:
            return hasHead();
        case Until::data:
            return m_reply->bytesAvailable() > 0;
        }
        return false;
    }
    void wake()
    {
        if (m_waiting && (m_timedOut || reached(m_until))) {
            // The resumed coroutine may destroy this exchange; touch nothing afterwards.
            std::exchange(m_waiting, nullptr).resume();
        }
    }

    QNetworkReply *m_reply;
    QPointer<Alarm> m_limit; // dies with its clock when a test clock goes first
    std::vector<QMetaObject::Connection> m_links;
    std::coroutine_handle<> m_waiting;
    Until m_until = Until::finished;
    bool m_timedOut = false;
    bool m_ended = false;
    // Dies with the exchange: a queued wake-up finds out whether it is still there.
    std::shared_ptr<Exchange *> m_self = std::make_shared<Exchange *>(this);
};

} // namespace vek
