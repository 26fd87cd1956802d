#include "vek_office/core/platform/links.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaObject>
#include <QUrlQuery>

namespace vek {

std::optional<QString> partnerCode(const QUrl &uri)
{
    std::optional<QString> candidate;
    if (uri.scheme() == QLatin1String("vekmora") && uri.host() == QLatin1String("partner")) {
        const QUrlQuery query(uri);
        if (query.hasQueryItem(QStringLiteral("c")))
            candidate = query.queryItemValue(QStringLiteral("c"), QUrl::FullyDecoded);
    } else {
        // Segments as written: "/p/CODE/" has an empty third one.
        QString path = uri.path();
        if (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        const QStringList segments = path.isEmpty() ? QStringList() : path.split(QLatin1Char('/'));
        if (segments.size() == 2 && segments[0] == QLatin1String("p"))
            candidate = segments[1];
    }
    if (!candidate)
        return std::nullopt;
    QString code;
    for (const QChar c : candidate->toUpper()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            code.append(c);
    }
    if (code.size() != 6)
        return std::nullopt;
    return code;
}

IncomingLinks &IncomingLinks::get()
{
    static IncomingLinks *links = new IncomingLinks(QCoreApplication::instance());
    return *links;
}

void IncomingLinks::deliver(const QUrl &link)
{
    // Delivered from the event loop: a link never runs inside whoever received it
    // (a socket handler, the start-up code).
    QMetaObject::invokeMethod(
        this,
        [this, link] {
            if (isSignalConnected(QMetaMethod::fromSignal(&IncomingLinks::received)))
                Q_EMIT received(link);
            else
                m_waiting.append(link);
        },
        Qt::QueuedConnection);
}

QMetaObject::Connection IncomingLinks::listen(QObject *receiver, std::function<void(const QUrl &)> onLink)
{
    const auto connection = connect(this, &IncomingLinks::received, receiver, onLink);
    for (const QUrl &link : std::exchange(m_waiting, {}))
        deliver(link);
    return connection;
}

} // namespace vek
