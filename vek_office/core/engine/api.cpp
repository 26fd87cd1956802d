#include "vek_office/core/engine/api.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/json_parse.h"
#include "vek_office/core/base/worker.h"
#include "vek_office/core/engine/api_ops.h"
#include "vek_office/core/engine/event_stream.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <qcoroasyncgenerator.h>

#include <coroutine>
#include <utility>
#include <vector>

namespace vek {

// ---------------------------------------------------------------------------------------
// Failures

VekApiError::VekApiError(const QString &message, std::optional<int> status)
    : std::runtime_error(message.toStdString())
    , m_status(status)
{
}

FailureKind failureKind(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VekApiError &) {
        return FailureKind::refusal;
    } catch (const TimeoutError &) {
        return FailureKind::timeout;
    } catch (...) {
        return FailureKind::other;
    }
}

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VekApiError &e) {
        return e.message();
    } catch (const TimeoutError &) {
        return QString::fromUtf8(kTimeoutText);
    } catch (...) {
        return QString::fromUtf8(kNoLinkText);
    }
}

// ---------------------------------------------------------------------------------------
// The handle of an event stream

void StreamControl::end()
{
    if (m_ended)
        return;
    m_ended = true;
    if (const auto fn = std::exchange(m_onEnd, nullptr))
        fn();
}

void StreamControl::markBytes()
{
    m_lastBytesMs = Clock::get()->nowMs();
}

// ---------------------------------------------------------------------------------------
// Query encoding

QByteArray encodeQueryPart(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

QByteArray encodeQuery(const Query &query)
{
    QByteArray out;
    for (const auto &[key, value] : query) {
        if (!out.isEmpty())
            out += '&';
        out += encodeQueryPart(key);
        out += '=';
        out += encodeQueryPart(value);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// The shared connection

namespace {

// The manager may be dropped by the last operation that held it, inside a signal of one
// of its replies; it goes later, with its replies.
struct LaterDeleter {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

} // namespace

struct VekApi::Shared {
    QString base;
    QString token;
    std::shared_ptr<Relay> relay;
    std::shared_ptr<DemoOffice> demo;
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> http;
};

VekApi::VekApi(QString base, QString token, std::shared_ptr<Relay> relay, std::shared_ptr<DemoOffice> demo)
{
    auto shared = std::make_shared<Shared>();
    shared->base = std::move(base);
    shared->token = std::move(token);
    shared->relay = std::move(relay);
    shared->demo = std::move(demo);
    shared->http.reset(new QNetworkAccessManager);
    // The engine never redirects; following one would carry the token elsewhere.
    shared->http->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    d = std::move(shared);
}

QString VekApi::relayBase()
{
    return QStringLiteral("http://relay.invalid");
}

VekApi::Mode VekApi::mode() const
{
    if (d->demo)
        return Mode::sample;
    if (d->relay)
        return Mode::relay;
    return Mode::direct;
}

const QString &VekApi::base() const
{
    return d->base;
}

const QString &VekApi::token() const
{
    return d->token;
}

const std::shared_ptr<Relay> &VekApi::relay() const
{
    return d->relay;
}

const std::shared_ptr<DemoOffice> &VekApi::demo() const
{
    return d->demo;
}

QString VekApi::officeKey() const
{
    static const char *const names[] = {"direct", "relay", "sample"};
    const QByteArray digest =
        QCryptographicHash::hash(d->token.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("%1|%2|%3").arg(QLatin1String(names[int(mode())]), d->base, QLatin1String(digest));
}

void VekApi::abortRunning() const
{
    // Later, not now: a reply that ends resumes the task awaiting it, which must not run
    // inside the teardown of its caller.
    QNetworkAccessManager *http = d->http.get();
    QMetaObject::invokeMethod(
        http,
        [http] {
            for (QNetworkReply *reply : http->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
                reply->abort();
        },
        Qt::QueuedConnection);
}

QList<std::pair<QByteArray, QByteArray>> VekApi::headers() const
{
    if (d->token.isEmpty())
        return {};
    return {{QByteArrayLiteral("authorization"), "Bearer " + d->token.toUtf8()}};
}

QUrl VekApi::uri(const QString &path, const Query &query) const
{
    QString base = d->base;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl parsed(base);
    // Scheme and authority of the base, then our own path and query: a path the base
    // carries is not kept.
    QByteArray encoded = parsed.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    encoded += QUrl::toPercentEncoding(path, "/!$&'()*+,;=:@");
    if (!query.isEmpty())
        encoded += '?' + encodeQuery(query);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString VekApi::pq(const QUrl &url)
{
    QString out = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        out += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return out;
}

Json VekApi::decodeBody(int status, const QByteArray &body)
{
    if (status == 401)
        throw VekApiError(QStringLiteral("Сервер не принял токен"), 401);
    // The parser reads strict UTF-8: a bad byte inside a string fails it as surely as
    // one outside. (The fast reader: the state document is read on the UI thread.)
    JsonFault fault = JsonFault::none;
    Json value = parseJson(body.constData(), body.constData() + body.size(), kJsonMaxDepth, &fault);
    if (fault == JsonFault::tooDeep)
        throw VekApiError(QStringLiteral("Сервер ответил непонятно (%1): %2").arg(status).arg(jsonFaultText(fault)),
                          status);
    if (value.is_discarded())
        throw VekApiError(QStringLiteral("Сервер ответил непонятно (%1)").arg(status), status);
    if (status < 400)
        return value; // moved, not copied
    if (value.is_object()) {
        const auto error = value.find("error");
        if (error != value.end() && !error->is_null())
            throw VekApiError(textFormOf(*error), status);
    }
    throw VekApiError(QStringLiteral("Ошибка %1").arg(status), status);
}

QString VekApi::iconUrl(const QString &name) const
{
    const auto ext = name == QLatin1String("kavo") ? QLatin1String(".svg") : QLatin1String(".png");
    return uri(QStringLiteral("/icons/") + name + ext).toString(QUrl::FullyEncoded);
}

QString VekApi::mediaUrl(const QString &file) const
{
    return uri(QStringLiteral("/media"), {{QStringLiteral("f"), file}}).toString(QUrl::FullyEncoded);
}

QString VekApi::fileUrl(const QString &path) const
{
    return uri(QStringLiteral("/api/file"), {{QStringLiteral("path"), path}}).toString(QUrl::FullyEncoded);
}

QString VekApi::imageUrl(const QString &path, int width) const
{
    return uri(QStringLiteral("/api/file"), {{QStringLiteral("path"), path}, {QStringLiteral("w"), QString::number(width)}})
        .toString(QUrl::FullyEncoded);
}

QString VekApi::thumbUrl(const QString &file) const
{
    return uri(QStringLiteral("/api/thumb"), {{QStringLiteral("f"), file}}).toString(QUrl::FullyEncoded);
}

namespace {

// Replies at least this large are decoded on a worker thread (half a megabyte takes a few
// milliseconds).
constexpr qsizetype kDecodeOnWorker = 512 * 1024;

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Requests, the event stream and plain bytes

QNetworkRequest VekApi::Ops::request(const VekApi &api, const QUrl &url)
{
    QNetworkRequest request(url);
    // Only the engine itself gets the token.
    if (sameOrigin(url, QUrl(api.base())))
        for (const auto &[name, value] : api.headers())
            request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QNetworkAccessManager &VekApi::Ops::http(const VekApi &api)
{
    return *api.d->http;
}

QCoro::Task<Json> VekApi::Ops::decoded(Exchange &ex)
{
    co_await ex.until(Exchange::Until::finished);
    ex.checkTransport();
    const int status = ex.status();
    QByteArray body = ex.reply()->readAll();
    if (body.size() < kDecodeOnWorker)
        co_return decodeBody(status, body);
    auto decode = [status, body = std::move(body)] { return decodeBody(status, body); };
    co_return co_await onWorker(std::move(decode));
}

QCoro::Task<Json> VekApi::Ops::viaRelay(VekApi api, QString method, QUrl url, qint64 timeoutMs, RelayPayload payload)
{
    const Json record = co_await api.relay()->call(method, pq(url), timeoutMs + relayExtraMs, std::move(payload));
    co_return decodeBody(recordStatus(record), Relay::bodyBytes(record));
}

QCoro::Task<Json> VekApi::Ops::get(VekApi api, QString path, Query query, qint64 timeoutMs)
{
    const QUrl url = api.uri(path, query);
    switch (api.mode()) {
    case Mode::sample:
        co_return viaDemo([&] { return api.demo()->get(url); });
    case Mode::relay:
        co_return co_await viaRelay(api, QStringLiteral("GET"), url, timeoutMs, {});
    case Mode::direct:
        break;
    }
    Exchange ex(http(api).get(request(api, url)), timeoutMs);
    co_return co_await decoded(ex);
}

QCoro::Task<Json> VekApi::Ops::post(VekApi api, QString path, Json body, qint64 timeoutMs)
{
    const QUrl url = api.uri(path);
    switch (api.mode()) {
    case Mode::sample:
        co_return viaDemo([&] { return api.demo()->post(url, body); });
    case Mode::relay: {
        // Payloads are named locals throughout: GCC 12 destroys a braced temporary
        // passed to a coroutine inside co_await twice.
        RelayPayload payload;
        payload.body = QString::fromStdString(body.dump());
        co_return co_await viaRelay(api, QStringLiteral("POST"), url, timeoutMs, std::move(payload));
    }
    case Mode::direct:
        break;
    }
    QNetworkRequest req = request(api, url);
    req.setRawHeader("content-type", "application/json");
    Exchange ex(http(api).post(req, QByteArray::fromStdString(body.dump())), timeoutMs);
    co_return co_await decoded(ex);
}

QCoro::AsyncGenerator<Json> VekApi::Ops::events(VekApi api, std::shared_ptr<StreamControl> control)
{
    if (control->ended())
        co_return;
    if (api.mode() != Mode::direct) {
        // The sample office's stream is open at once; the relay reads back a little
        // before its own start, so nothing sent while it opens is missed.
        control->markOpened(true);
        auto upstream = api.isDemo() ? api.demo()->events() : api.relay()->events();
        QCORO_FOREACH(Json & event, upstream)
        {
            if (control->ended())
                co_return;
            control->markBytes();
            co_yield event;
        }
        co_return;
    }
    QNetworkRequest req = request(api, api.uri(QStringLiteral("/api/events")));
    req.setRawHeader("accept", "text/event-stream");
    Exchange ex(http(api).get(req), eventsHeadTimeoutMs);
    control->onEnd([&ex] { ex.end(); });
    const auto forget = qScopeGuard([&control] { control->onEnd({}); });
    co_await ex.until(Exchange::Until::head);
    if (ex.ended())
        co_return;
    ex.dropLimit(); // an open stream has no time limit
    ex.checkTransport();
    if (ex.status() != 200)
        throw VekApiError(QStringLiteral("Нет потока событий (%1)").arg(ex.status()), ex.status());
    control->markOpened(true);

    EventStreamDecoder decoder;
    std::vector<Json> ready;
    for (;;) {
        co_await ex.until(Exchange::Until::data);
        if (ex.ended())
            co_return;
        const QByteArray bytes = ex.reply()->readAll();
        if (!bytes.isEmpty())
            control->markBytes();
        decoder.feed(bytes, ready);
        const bool ended = ex.reply()->isFinished() && ex.reply()->bytesAvailable() == 0;
        if (ended) {
            ex.checkTransport();
            decoder.finish(ready);
        }
        for (Json &event : ready) {
            if (control->ended())
                co_return;
            co_yield event;
        }
        ready.clear();
        if (ended)
            co_return;
    }
}

QCoro::Task<std::optional<QByteArray>> VekApi::Ops::bytes(VekApi api, QString url, qint64 relayTimeoutMs,
                                                          qint64 directTimeoutMs)
{
    try {
        const QUrl parsed(url, QUrl::StrictMode);
        if (!parsed.isValid())
            co_return std::nullopt;
        switch (api.mode()) {
        case Mode::sample:
            co_return api.demo()->bytes(parsed);
        case Mode::relay: {
            const Json record = co_await api.relay()->call(QStringLiteral("GET"), pq(parsed), relayTimeoutMs);
            if (recordStatus(record) != 200)
                co_return std::nullopt;
            co_return Relay::bodyBytes(record);
        }
        case Mode::direct:
            break;
        }
        Exchange ex(http(api).get(request(api, parsed)), directTimeoutMs);
        co_await ex.until(Exchange::Until::finished);
        if (isTransportError(ex.reply()->error()) || ex.status() != 200)
            co_return std::nullopt;
        co_return ex.reply()->readAll();
    } catch (...) {
        co_return std::nullopt;
    }
}

int VekApi::Ops::recordStatus(const Json &record)
{
    const auto s = record.find("s");
    if (s == record.end())
        return 500;
    return int(wholeOf(*s).value_or(500));
}

// ---------------------------------------------------------------------------------------
// The public operations hand a copy of the handle to their coroutine.

QCoro::Task<Json> VekApi::get(QString path, Query query, qint64 timeoutMs) const
{
    return Ops::get(*this, std::move(path), std::move(query), timeoutMs);
}

QCoro::Task<Json> VekApi::post(QString path, Json body, qint64 timeoutMs) const
{
    return Ops::post(*this, std::move(path), std::move(body), timeoutMs);
}

QCoro::AsyncGenerator<Json> VekApi::events(std::shared_ptr<StreamControl> control) const
{
    return Ops::events(*this, control ? std::move(control) : std::make_shared<StreamControl>());
}

QCoro::Task<std::optional<QByteArray>> VekApi::bytes(QString url, qint64 relayTimeoutMs) const
{
    return Ops::bytes(*this, std::move(url), relayTimeoutMs, bytesTimeoutMs);
}

} // namespace vek
