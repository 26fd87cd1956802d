#include "vek_office/core/engine/relay.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/account/cloud_config.h"
#include "vek_office/core/base/json_parse.h"
#include "vek_office/core/base/latch.h"
#include "vek_office/core/engine/event_stream.h"
#include "vek_office/core/engine/net_error.h"
#include "vek_office/core/engine/reply_wait.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// Shared with the engine, which names the channel the same way.
constexpr char channelPrefix[] = "qorvat-lane-ix:";

constexpr qint64 heartbeatFresh = 180'000;
constexpr qint64 heartbeatLimit = 6'000;
constexpr qint64 putLimit = 15'000;
constexpr qint64 deleteLimit = 15'000;
constexpr qint64 openLimit = 12'000;
constexpr qint64 headLimit = 10'000;
constexpr qint64 eventLookBack = 1'500;
constexpr int seenKeysKept = 400;

QString &databaseOverride()
{
    static QString url;
    return url;
}

QString base36(quint64 n)
{
    return QString::number(n, 36);
}

QString cloudStatus(int status)
{
    return QStringLiteral("облако %1").arg(status);
}

// Waits for the head of an event stream; any status but 200 fails it.
QCoro::Task<> openStream(ReplyReader &reader)
{
    const int status = co_await reader.head(headLimit);
    if (status != 200)
        throw NetError(cloudStatus(status));
}

QString closedText()
{
    return QStringLiteral("облако: связь закрыта");
}

// The longest line of the database's streams: a response carries a file of up to the
// relay's 6 MiB upload, base64-encoded, with room to spare.
constexpr qsizetype kRelayLineLimit = 16 * 1024 * 1024;

// Reads the database's event stream: lines end at LF, CR LF or CR; "put" and "patch" give
// their {"path", "data"} objects, "cancel" and "auth_revoked" end the stream, other events
// (keep-alive) are ignored. A line past the limit ends the stream too (NetError).
class SseReader {
public:
    std::vector<Json> feed(const QByteArray &bytes)
    {
        std::vector<Json> out;
        m_lines.feed(bytes, [&](QByteArrayView line) { takeLine(line, out); });
        return out;
    }

private:
    void takeLine(QByteArrayView line, std::vector<Json> &out)
    {
        if (line.isEmpty()) {
            m_event.clear();
        } else if (line.startsWith("event:")) {
            m_event = line.sliced(6).trimmed().toByteArray();
        } else if (line.startsWith("data:")) {
            if (m_event == "cancel" || m_event == "auth_revoked")
                throw NetError(QStringLiteral("облако закрыло поток"));
            if (m_event != "put" && m_event != "patch")
                return;
            const QByteArrayView text = line.sliced(5).trimmed();
            Json value = parseJson(text.data(), text.data() + text.size());
            if (value.is_object())
                out.push_back(std::move(value));
        }
    }

    LineSplitter m_lines{kRelayLineLimit};
    QByteArray m_event;
};

// The (key, value) entries that one database object carries for the listened path: all
// children for a put or patch of "/", the one child for "/<key>"; deeper paths and null
// data carry nothing.
std::vector<std::pair<QString, Json>> entriesOf(const Json &object)
{
    std::vector<std::pair<QString, Json>> out;
    const auto data = object.find("data");
    if (data == object.end() || data->is_null())
        return out;
    const auto path = object.find("path");
    const QString where = path != object.end() && path->is_string() ? toQString(path->get<std::string>()) : QString();
    if (where == QLatin1String("/")) {
        if (data->is_object())
            for (const auto &[key, value] : data->items())
                out.emplace_back(toQString(key), value);
        return out;
    }
    const QStringList pieces = where.split(QLatin1Char('/'));
    if (pieces.size() == 2)
        out.emplace_back(pieces[1], *data);
    return out;
}

QNetworkRequest streamRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setRawHeader("accept", "text/event-stream");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(0);
    return request;
}

QNetworkRequest jsonRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}

// A stream's own client, deleted with its reply when the reader is done; deleted later,
// since the reader may finish inside one of the reply's signals.
struct ClientLater {
    void operator()(QNetworkAccessManager *http) const
    {
        for (QNetworkReply *reply : http->findChildren<QNetworkReply *>())
            reply->disconnect();
        http->deleteLater();
    }
};
using StreamClient = std::unique_ptr<QNetworkAccessManager, ClientLater>;

} // namespace

struct Relay::Waiting {
    Latch<Json> answer;
};

struct Relay::Readiness {
    Latch<> open;
    QPointer<QNetworkReply> reply;
};

Relay::Relay(const QString &token, QObject *parent)
    : QObject(parent)
    , m_channel(channelOf(token))
    , m_device(QLatin1Char('d') + base36(QRandomGenerator::global()->generate()) + base36(Clock::get()->nowMs()))
    , m_http(new QNetworkAccessManager(this))
{
}

Relay::~Relay()
{
    close();
}

QString Relay::channelOf(const QString &token)
{
    const QByteArray bytes = QByteArray(channelPrefix) + token.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString Relay::databaseUrl()
{
    QString url = databaseOverride();
    if (url.isEmpty())
        url = CloudConfig::get().databaseUrl;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

void Relay::setDatabaseUrl(const QString &url)
{
    databaseOverride() = url;
}

QUrl Relay::_u(const QString &subPath, const QList<QPair<QString, QString>> &query) const
{
    QUrl url(databaseUrl() + QStringLiteral("/relay/") + m_channel + QLatin1Char('/') + subPath
             + QStringLiteral(".json"));
    if (!query.isEmpty()) {
        QStringList items;
        for (const auto &[key, value] : query)
            items.append(QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value)));
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<bool> Relay::alive()
{
    if (m_closed || databaseUrl().isEmpty())
        co_return false;
    try {
        const HttpAnswer answer = co_await exchange(m_http, QNetworkRequest(_u(QStringLiteral("up"))), "GET", {},
                                                    heartbeatLimit);
        const Json up = parseJson(answer.body.cbegin(), answer.body.cend());
        if (!up.is_object())
            co_return false;
        const auto t = up.find("t");
        if (t == up.end() || !t->is_number())
            co_return false;
        co_return std::abs(double(Clock::get()->nowMs()) - t->get<double>()) < double(heartbeatFresh);
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<Json> Relay::call(QString method, QString pathQuery, qint64 timeoutMs, RelayPayload payload)
{
    co_await _ensureRes();

    const QString id = QLatin1Char('r') + base36(Clock::get()->nowMs())
                       + base36(QRandomGenerator::global()->bounded(quint32(1) << 30));
    auto waiting = std::make_shared<Waiting>();
    m_pending.insert(id, waiting);

    Json record = {{"d", toStd(m_device)},
                   {"m", toStd(method)},
                   {"p", toStd(pathQuery)},
                   {"t", {{".sv", "timestamp"}}}};
    if (payload.bytes) {
        record["b"] = payload.bytes->toBase64().toStdString();
        record["b64"] = true;
    } else if (payload.body) {
        record["b"] = toStd(*payload.body);
    }
    if (!payload.ct.isEmpty())
        record["ct"] = toStd(payload.ct);

    const QString requestPath = QStringLiteral("req/") + id;
    try {
        if (m_closed)
            throw NetError(closedText());
        const HttpAnswer put = co_await exchange(m_http, jsonRequest(_u(requestPath)), "PUT",
                                                 QByteArray::fromStdString(record.dump()), putLimit);
        if (put.status != 200)
            throw NetError(cloudStatus(put.status));

        const AlarmGuard limit(Clock::get()->alarm(timeoutMs, this));
        connect(limit.get(), &Alarm::rang, this, [waiting] { waiting->answer.fail(TimeoutError()); });
        co_return co_await waiting->answer;
    } catch (...) {
        m_pending.remove(id);
        sendDelete(requestPath);
        throw;
    }
}

QCoro::Task<> Relay::_ensureRes()
{
    requireDatabase();
    if (const std::shared_ptr<Readiness> ready = m_resReady) {
        co_await ready->open;
        co_return;
    }
    const auto ready = std::make_shared<Readiness>();
    m_resReady = ready;
    const AlarmGuard limit(Clock::get()->alarm(openLimit, this));
    connect(limit.get(), &Alarm::rang, this, [this, ready] {
        if (!ready->open.settled() && m_resReady == ready)
            dropRes(std::make_exception_ptr(TimeoutError(QStringLiteral("облако не отвечает"))));
    });
    listenRes(ready);
    co_await ready->open;
}

QCoro::Task<> Relay::listenRes(std::shared_ptr<Readiness> ready)
{
    m_resHttp = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_resHttp->get(streamRequest(_u(QStringLiteral("res/") + m_device)));
    ready->reply = reply;
    ReplyReader reader(reply);
    try {
        co_await openStream(reader);
        SseReader sse;
        while (const std::optional<QByteArray> piece = co_await reader.next()) {
            for (const Json &object : sse.feed(*piece)) {
                if (m_resReady != ready)
                    co_return;
                ready->open.resolve();
                for (const auto &[id, value] : entriesOf(object)) {
                    _got(id, value);
                    if (m_resReady != ready)
                        co_return;
                }
            }
            if (m_resReady != ready)
                co_return;
        }
        throw NetError(QStringLiteral("облако закрыло поток"));
    } catch (...) {
        // Waiting calls are not failed: they run into their own time-outs, and the next
        // call opens a new stream.
        if (m_resReady == ready) {
            ready->reply = nullptr; // ended already; its client goes with it
            dropRes(std::current_exception());
        }
    }
}

void Relay::requireDatabase() const
{
    if (m_closed)
        throw NetError(closedText());
    if (databaseUrl().isEmpty())
        throw NetError(QStringLiteral("облако не настроено"));
}

void Relay::_dropRes()
{
    dropRes(std::make_exception_ptr(NetError(closedText())));
}

void Relay::dropRes(std::exception_ptr why)
{
    const std::shared_ptr<Readiness> ready = std::exchange(m_resReady, nullptr);
    QNetworkAccessManager *http = std::exchange(m_resHttp, nullptr);
    if (ready && ready->reply && ready->reply->isRunning())
        ready->reply->abort();
    if (http)
        http->deleteLater();
    if (ready)
        ready->open.fail(why);
}

void Relay::_got(const QString &id, const Json &value)
{
    if (!value.is_object())
        return;
    const auto t = value.find("t");
    if (t != value.end() && t->is_number())
        m_serverTime = std::max(m_serverTime, qint64(t->get<double>()));
    sendDelete(QStringLiteral("res/") + m_device + QLatin1Char('/') + id);
    if (const std::shared_ptr<Waiting> waiting = m_pending.take(id))
        waiting->answer.resolve(value);
}

void Relay::sendDelete(const QString &subPath)
{
    if (m_closed)
        return;
    QNetworkReply *reply = m_http->deleteResource(QNetworkRequest(_u(subPath)));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    Alarm *limit = Clock::get()->alarm(deleteLimit, reply);
    connect(limit, &Alarm::rang, reply, &QNetworkReply::abort);
}

bool Relay::remember(const QString &key)
{
    if (m_seen.contains(key))
        return false;
    m_seen.insert(key);
    m_seenOrder.append(key);
    if (m_seenOrder.size() > seenKeysKept)
        m_seen.remove(m_seenOrder.takeFirst());
    return true;
}

QCoro::AsyncGenerator<Json> Relay::events()
{
    const QPointer<Relay> self(this);
    requireDatabase();
    const qint64 start = std::max<qint64>((m_serverTime >= 1 ? m_serverTime : Clock::get()->nowMs()) - eventLookBack, 0);
    const QString startAt = QString::number(start).rightJustified(13, QLatin1Char('0'));
    const QUrl url = _u(QStringLiteral("ev"), {{QStringLiteral("orderBy"), QStringLiteral("\"$key\"")},
                                              {QStringLiteral("startAt"), QLatin1Char('"') + startAt + QLatin1Char('"')}});

    const StreamClient http(new QNetworkAccessManager);
    ReplyReader reader(http->get(streamRequest(url)));
    co_await openStream(reader);

    SseReader sse;
    while (const std::optional<QByteArray> piece = co_await reader.next()) {
        for (const Json &object : sse.feed(*piece)) {
            auto entries = entriesOf(object);
            std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            for (const auto &[key, value] : entries) {
                if (!self)
                    co_return;
                if (!remember(key))
                    continue;
                const std::string text = value.is_string() ? value.get<std::string>() : toStd(textFormOf(value));
                const Json list = parseJson(text.data(), text.data() + text.size());
                if (!list.is_array())
                    continue;
                for (Json event : list)
                    if (event.is_object())
                        co_yield event;
            }
        }
    }
}

void Relay::close()
{
    if (m_closed)
        return;
    _dropRes();
    m_closed = true;
    for (QNetworkReply *reply : m_http->findChildren<QNetworkReply *>())
        if (reply->isRunning())
            reply->abort();
}

QByteArray Relay::bodyBytes(const Json &record)
{
    const auto b = record.find("b");
    if (b == record.end())
        return {};
    const auto b64 = record.find("b64");
    if (b64 != record.end() && *b64 == true)
        return QByteArray::fromBase64(textFormOf(*b).toLatin1());
    return textFormOf(*b).toUtf8();
}

} // namespace vek
