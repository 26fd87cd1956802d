#include "vek_office/core/engine/http_exchange.h"

namespace vek {

QString transportText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("соединение отклонено");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("соединение закрыто");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("адрес не найден");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("сеть не отвечает");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("запрос прерван");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("ошибка защищённого соединения");
    default:
        return QStringLiteral("ошибка сети (%1)").arg(int(error));
    }
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 1 && code < 200) || (code >= 300 && code < 400);
}

} // namespace vek
