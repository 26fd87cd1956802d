#include "vek_office/core/engine/api.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/json_parse.h"
#include "vek_office/core/base/worker.h"
#include "vek_office/core/engine/demo.h"
#include "vek_office/core/engine/event_stream.h"
#include "vek_office/core/engine/relay.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <qcoroasyncgenerator.h>

#include <coroutine>
#include <filesystem>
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

// ---------------------------------------------------------------------------------------
// One HTTP exchange

namespace {

// Replies at least this large are decoded on a worker thread (half a megabyte takes a few
// milliseconds).
constexpr qsizetype kDecodeOnWorker = 512 * 1024;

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

// A failure below HTTP: no answer, or an answer cut short. Statuses of 400 and more also
// set an error on the reply, but those are answers and are decoded as such.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 1 && code < 200) || (code >= 300 && code < 400);
}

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

// The status of a relay response record: a number as an integer, anything else 500.
int recordStatus(const Json &record)
{
    const auto s = record.find("s");
    if (s == record.end())
        return 500;
    return int(wholeOf(*s).value_or(500));
}

Json objectOrFail(Json value)
{
    if (!value.is_object())
        throw NetError(QStringLiteral("ответ не того вида"));
    return value;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

// Makes a folder that only this user may enter (also when it existed before).
QString privateDir(const QString &path)
{
    if (!QDir().mkpath(path))
        throw NetError(QStringLiteral("не удалось создать папку"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Invisible characters that show as a blank: spaces of every width and the fillers
// (Hangul and Braille blanks) that are letters or symbols by category.
bool blank(char32_t c)
{
    return QChar::category(c) == QChar::Separator_Space || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0
           || c == 0x2800;
}

bool mark(char32_t c)
{
    const QChar::Category k = QChar::category(c);
    return k == QChar::Mark_NonSpacing || k == QChar::Mark_Enclosing;
}

// A joiner between two characters that need it: U+200D inside an emoji sequence (a
// family, a profession), U+200C or U+200D between letters of a script that shapes its
// letters together (Persian, the Indic scripts). Anywhere else it only hides something.
bool joinerFits(char32_t joiner, char32_t before, char32_t after)
{
    const auto emoji = [](char32_t c) {
        return QChar::category(c) == QChar::Symbol_Other || QChar::category(c) == QChar::Symbol_Modifier;
    };
    if (joiner == 0x200D && emoji(before) && emoji(after))
        return true;
    const auto shaped = [](char32_t c) {
        const QChar::Script script = QChar::script(c);
        return QChar::isLetter(c) && script != QChar::Script_Latin && script != QChar::Script_Cyrillic
               && script != QChar::Script_Greek && script != QChar::Script_Common;
    };
    return shaped(before) && shaped(after) && QChar::script(before) == QChar::script(after);
}

// A file name that came from outside, reduced to its last path component and folded so
// that it shows as what it is; none when what is left cannot name a file in a folder or
// would pass for another name. Blanks of every kind (fillers included) become one space,
// runs of them one, none at either end; a letter keeps at most four combining marks.
// Refused: control, private-use and unassigned characters, invisible and reordering
// ones (format characters such as the right-to-left override or a zero-width space, line
// and paragraph separators) except a joiner where a script or an emoji needs it, and a
// name with no character that shows (only blanks and marks).
std::optional<QString> safeFileName(const QString &name)
{
    static constexpr int maxMarks = 4;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QList<uint> in = name.mid(cut + 1).toUcs4();
    QList<char32_t> out;
    int marks = 0;
    bool shows = false;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char32_t c = in[i];
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return std::nullopt;
        case QChar::Other_Format: {
            // A joiner's left side is the last kept character that is no mark (a virama or
            // an emoji's variation selector may stand between).
            const auto before = std::find_if(out.crbegin(), out.crend(), [](char32_t k) { return !mark(k); });
            if ((c != 0x200C && c != 0x200D) || before == out.crend() || i + 1 >= in.size()
                || !joinerFits(c, *before, in[i + 1]))
                return std::nullopt;
            out.append(c);
            marks = 0;
            continue;
        }
        default:
            break;
        }
        if (blank(c)) {
            if (!out.isEmpty() && out.last() != U' ')
                out.append(U' ');
            marks = 0;
        } else if (mark(c)) {
            if (!out.isEmpty() && out.last() != U' ' && ++marks <= maxMarks)
                out.append(c);
        } else {
            out.append(c);
            marks = 0;
            shows = true;
        }
    }
    while (!out.isEmpty() && out.last() == U' ')
        out.removeLast();
    const QString last = QString::fromUcs4(out.constData(), out.size());
    if (!shows || last == QLatin1String(".") || last == QLatin1String("..") || last.toUtf8().size() > 255)
        return std::nullopt;
    return last;
}

// A temporary file beside its target, with a name of its own: it replaces the target
// in one step when complete, and disappears when the work fails.
class PartFile {
public:
    explicit PartFile(const QString &target)
        : m_target(target)
        , m_file(QFileInfo(target).absolutePath() + QStringLiteral("/.vek-XXXXXX.part"))
    {
        if (!m_file.open())
            throw NetError(QStringLiteral("не удалось записать файл"));
    }
    void write(const QByteArray &bytes)
    {
        if (m_file.write(bytes) != bytes.size())
            throw NetError(QStringLiteral("не удалось записать файл"));
        m_written += bytes.size();
    }
    qint64 written() const { return m_written; }
    QString commit()
    {
        if (!m_file.flush())
            throw NetError(QStringLiteral("не удалось записать файл"));
        m_file.close();
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(m_file.fileName()).toStdString(),
                                QFile::encodeName(m_target).toStdString(), error);
        if (error)
            throw NetError(QStringLiteral("не удалось записать файл"));
        m_file.setAutoRemove(false);
        return m_target;
    }

private:
    QString m_target;
    QTemporaryFile m_file;
    qint64 m_written = 0;
};

QString liteKey(const Json &ready, const Query &query)
{
    QByteArray key;
    const auto id = ready.find("id");
    if (id != ready.end() && !id->is_null()) {
        key = "id\n" + textFormOf(*id).toUtf8();
    } else {
        key = "query";
        for (const auto &entry : query)
            key += '\n' + entry.second.toUtf8();
    }
    // An id from a reply never names a file as it stands.
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The operations. Each coroutine holds its own copy of the client, so it keeps its
// connection alive to the end whatever happens to the caller's handle.

struct VekApi::Ops {
    static QNetworkRequest request(const VekApi &api, const QUrl &url)
    {
        QNetworkRequest request(url);
        // Only the engine itself gets the token.
        if (sameOrigin(url, QUrl(api.base())))
            for (const auto &[name, value] : api.headers())
                request.setRawHeader(name, value);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        return request;
    }
    static QNetworkAccessManager &http(const VekApi &api) { return *api.d->http; }

    // Waits for the whole reply and decodes it; a large one (an office of thousands of
    // staff sends megabytes) off the UI thread, so the window keeps answering meanwhile.
    static QCoro::Task<Json> decoded(Exchange &ex)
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

    static QCoro::Task<Json> viaRelay(VekApi api, QString method, QUrl url, qint64 timeoutMs, RelayPayload payload)
    {
        const Json record = co_await api.relay()->call(method, pq(url), timeoutMs + relayExtraMs, std::move(payload));
        co_return decodeBody(recordStatus(record), Relay::bodyBytes(record));
    }

    template <typename Action>
    static auto viaDemo(Action &&action)
    {
        try {
            return action();
        } catch (const DemoUnavailable &) {
            throw VekApiError(DemoUnavailable::text(), 403);
        }
    }

    static QCoro::Task<Json> get(VekApi api, QString path, Query query, qint64 timeoutMs)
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

    static QCoro::Task<Json> post(VekApi api, QString path, Json body, qint64 timeoutMs)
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

    static QCoro::AsyncGenerator<Json> events(VekApi api, std::shared_ptr<StreamControl> control)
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

    static QCoro::Task<std::optional<QByteArray>> bytes(VekApi api, QString url, qint64 relayTimeoutMs,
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

    // -- files, media and frames

    static void refuseInSample(const VekApi &api)
    {
        if (api.isDemo())
            throw VekApiError(DemoUnavailable::text(), 403);
    }

    static QCoro::Task<Json> upload(VekApi api, QString path, QByteArray bytes, QString contentType)
    {
        static constexpr qint64 limitMs = 60'000;
        refuseInSample(api);
        const QUrl url = api.uri(path);
        if (api.mode() == Mode::relay) {
            RelayPayload payload;
            payload.bytes = std::move(bytes);
            payload.ct = contentType;
            co_return objectOrFail(co_await viaRelay(api, QStringLiteral("POST"), url, limitMs, std::move(payload)));
        }
        QNetworkRequest req = request(api, url);
        req.setRawHeader("content-type", contentType.toUtf8());
        Exchange ex(http(api).post(req, bytes), limitMs);
        co_return objectOrFail(co_await decoded(ex));
    }

    static QCoro::Task<QString> uploadIcon(VekApi api, QByteArray png)
    {
        const Json reply = co_await upload(api, QStringLiteral("/api/icon"), std::move(png), QStringLiteral("image/png"));
        // The name becomes a furniture value and a path on the engine: only a real name counts.
        const auto icon = reply.find("icon");
        if (icon == reply.end() || !icon->is_string() || icon->get<std::string>().empty())
            throw VekApiError(QStringLiteral("Офис не назвал загруженную картинку"));
        co_return toQString(icon->get<std::string>());
    }

    static QCoro::Task<Json> uploadFile(VekApi api, QString localPath, QString name, qint64 size, Progress progress)
    {
        static constexpr qint64 headLimitMs = 1'800'000;
        static constexpr qint64 relayLimitMs = 90'000;
        refuseInSample(api);
        const QUrl url = api.uri(QStringLiteral("/api/upload"), {{QStringLiteral("name"), name}});
        const QString unreadable = QStringLiteral("Не удалось прочитать файл");

        if (api.mode() == Mode::relay) {
            const auto tooLarge = [] {
                return VekApiError(QStringLiteral("Файл больше 6 МБ: через облако не пройдёт. Отправь, когда телефон "
                                                  "в одной сети с компьютером, где работает офис."));
            };
            if (size > relayUploadLimit)
                throw tooLarge();
            QFile file(localPath);
            if (!file.open(QIODevice::ReadOnly))
                throw VekApiError(unreadable);
            // Read at most one byte past the limit: a file that grew is refused all the same.
            RelayPayload payload;
            payload.bytes = file.read(relayUploadLimit + 1);
            payload.ct = QStringLiteral("application/octet-stream");
            if (payload.bytes->size() > relayUploadLimit)
                throw tooLarge();
            co_return objectOrFail(co_await viaRelay(api, QStringLiteral("POST"), url, relayLimitMs, std::move(payload)));
        }

        // The file goes up as a stream and is never held whole; the reply owns it.
        auto file = std::make_unique<QFile>(localPath);
        // The length we announce must be the length we send.
        if (!file->open(QIODevice::ReadOnly) || file->size() != size)
            throw VekApiError(unreadable);
        QNetworkRequest req = request(api, url);
        req.setRawHeader("content-type", "application/octet-stream");
        req.setHeader(QNetworkRequest::ContentLengthHeader, size);
        QNetworkReply *reply = http(api).post(req, file.get());
        file.release()->setParent(reply);
        Exchange ex(reply, headLimitMs);
        if (progress && size >= 1) {
            ex.onUploaded([progress, size, last = qint64(0)](qint64 sent) mutable {
                if (sent <= last)
                    return;
                last = sent;
                progress(double(std::min(sent, size)) / double(size));
            });
        }
        co_await ex.until(Exchange::Until::head);
        ex.dropLimit();
        co_return objectOrFail(co_await decoded(ex));
    }

    // A refusal from a status other than 200 in a file transfer.
    [[noreturn]] static void refuseStatus(int status, const QByteArray &body)
    {
        decodeBody(status, body); // throws for 400 and more, and for a body that is not JSON
        throw NetError(QStringLiteral("ответ без файла (%1)").arg(status));
    }

    static QCoro::Task<QString> download(VekApi api, QString enginePath, QString name, Progress progress,
                                         StillWanted stillWanted)
    {
        static constexpr qint64 headLimitMs = 15'000;
        static constexpr qint64 relayLimitMs = 90'000;
        refuseInSample(api);
        const std::optional<QString> fileName = safeFileName(name);
        if (!fileName)
            throw VekApiError(QStringLiteral("Недопустимое имя файла"));

        // A fresh folder per download, so two files of one name never meet.
        const QString root = privateDir(privateTempDir() + QStringLiteral("/vek-files"));
        const QString stamp = QString::number(Clock::get()->nowMs());
        QString folder = root + QLatin1Char('/') + stamp;
        for (int n = 1; !QDir().mkdir(folder); ++n) {
            if (n > 1000)
                throw NetError(QStringLiteral("не удалось создать папку"));
            folder = root + QLatin1Char('/') + stamp + QLatin1Char('-') + QString::number(n);
        }
        // The folder goes again unless the file arrives whole.
        struct FolderGuard {
            QString folder;
            bool keep = false;
            ~FolderGuard()
            {
                if (!keep)
                    QDir().rmdir(folder);
            }
        } guard{folder};
        const QString target = QDir(folder).absoluteFilePath(*fileName);
        if (QFileInfo(target).absolutePath() != QFileInfo(folder).absoluteFilePath())
            throw VekApiError(QStringLiteral("Недопустимое имя файла"));
        const auto cancelled = [] { return VekApiError(QStringLiteral("отменено")); };

        const QUrl url = api.uri(QStringLiteral("/api/file"), {{QStringLiteral("path"), enginePath}});
        PartFile part(target);
        if (api.mode() == Mode::relay) {
            const Json record = co_await api.relay()->call(QStringLiteral("GET"), pq(url), relayLimitMs);
            const QByteArray body = Relay::bodyBytes(record);
            if (recordStatus(record) != 200)
                refuseStatus(recordStatus(record), body);
            if (stillWanted && !stillWanted())
                throw cancelled();
            part.write(body);
            QString done = part.commit();
            guard.keep = true;
            co_return done;
        }

        Exchange ex(http(api).get(request(api, url)), headLimitMs);
        co_await ex.until(Exchange::Until::head);
        ex.checkTransport();
        if (ex.status() != 200) {
            ex.setLimit(postTimeoutMs); // the rest of a refusal is short
            co_await ex.until(Exchange::Until::finished);
            ex.checkTransport();
            refuseStatus(ex.status(), ex.reply()->readAll());
        }
        ex.dropLimit();
        const qint64 expected = ex.reply()->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        for (;;) {
            co_await ex.until(Exchange::Until::data);
            if (stillWanted && !stillWanted()) {
                ex.reply()->abort();
                throw cancelled();
            }
            const QByteArray chunk = ex.reply()->readAll();
            if (!chunk.isEmpty()) {
                part.write(chunk);
                if (expected > 0 && progress)
                    progress(std::min(1.0, double(part.written()) / double(expected)));
            }
            if (ex.reply()->isFinished() && ex.reply()->bytesAvailable() == 0)
                break;
        }
        ex.checkTransport();
        // A body shorter than its announced length is a cut transfer, not a file.
        if (expected > 0 && part.written() != expected)
            throw NetError(QStringLiteral("файл пришёл не целиком"));
        QString done = part.commit();
        guard.keep = true;
        co_return done;
    }

    static QCoro::Task<QString> liteVideo(VekApi api, Query query, StillWanted stillWanted, LiteStatus status,
                                          LiteTexts texts)
    {
        static constexpr qint64 maxParts = 100'000;
        static constexpr qint64 maxSize = qint64(64) << 30;
        static constexpr int maxPolls = 300;
        static constexpr qint64 pollLimitMs = 25'000;
        static constexpr qint64 pollPauseMs = 3'000;
        static constexpr qint64 partRelayLimitMs = 90'000;
        static constexpr int triesPerPart = 3;

        if (!stillWanted)
            stillWanted = [] { return true; };
        if (!status)
            status = [](const QString &, std::optional<double>) {};

        const auto cancelled = [] { return VekApiError(QStringLiteral("отменено")); };
        status(texts.preparing, std::nullopt);
        std::optional<Json> ready;
        for (int poll = 0, waiting = 0; poll < maxPolls && stillWanted(); ++poll) {
            Json reply = co_await api.get(QStringLiteral("/api/lite"), query, pollLimitMs);
            if (reply.is_object() && reply.value("ready", Json()) == Json(true)) {
                ready = std::move(reply);
                break;
            }
            if (++waiting == 6)
                status(texts.longWait, std::nullopt);
            co_await Clock::get()->sleep(pollPauseMs);
        }
        if (!stillWanted())
            throw cancelled();
        if (!ready)
            throw VekApiError(texts.tooLong);

        const JsonReader reader(*ready, "lite");
        const qint64 parts = reader.whole("parts");
        const qint64 size = reader.whole("size");
        if (parts < 0 || parts > maxParts || size < 0 || size > maxSize)
            throw NetError(QStringLiteral("ответ не того вида"));
        const QString target = privateDir(privateTempDir()) + QStringLiteral("/vek-lite-%1-%2.mp4")
                                                                   .arg(liteKey(*ready, query))
                                                                   .arg(size);
        if (QFileInfo(target).isFile() && QFileInfo(target).size() == size)
            co_return target;

        PartFile part(target);
        for (qint64 n = 0; n < parts; ++n) {
            if (!stillWanted())
                break;
            status(QStringLiteral("Загружаю ролик"), double(n) / double(parts));
            Query partQuery = query;
            partQuery.append({QStringLiteral("part"), QString::number(n)});
            const QString url = api.uri(QStringLiteral("/api/lite"), partQuery).toString(QUrl::FullyEncoded);
            std::optional<QByteArray> got;
            for (int tries = 0; tries < triesPerPart && !got && stillWanted(); ++tries)
                got = co_await api.bytes(url, partRelayLimitMs);
            if (!got && !stillWanted())
                throw cancelled();
            if (!got)
                throw VekApiError(QStringLiteral("Связь оборвалась на загрузке"));
            part.write(*got);
        }
        if (!stillWanted())
            throw cancelled();
        // A copy shorter or longer than announced would be taken for the finished one.
        if (part.written() != size)
            throw VekApiError(QStringLiteral("Связь оборвалась на загрузке"));
        co_return part.commit();
    }

    static QCoro::Task<> reveal(VekApi api, QString path, bool open)
    {
        Json body = Json::object();
        body["path"] = toStd(path);
        body["open"] = open;
        co_await api.post(QStringLiteral("/api/file/reveal"), std::move(body));
    }

    static QCoro::Task<Json> fileInfo(VekApi api, QString path)
    {
        const Query query{{QStringLiteral("path"), path}};
        Json info = co_await api.get(QStringLiteral("/api/file/info"), query);
        co_return objectOrFail(std::move(info));
    }

    static QCoro::Task<std::optional<BrowserFrame>> browserFrame(VekApi api, QString tab, qint64 after)
    {
        static constexpr qint64 directLimitMs = 10'000;
        static constexpr qint64 relayLimitMs = 20'000;
        const auto tabGone = [] { return VekApiError(QStringLiteral("вкладка закрыта"), 410); };
        switch (api.mode()) {
        case Mode::sample:
            co_return std::nullopt;
        case Mode::relay: {
            const QUrl url = api.uri(QStringLiteral("/api/browser/frame"), {{QStringLiteral("tab"), tab},
                                                                             {QStringLiteral("after"), QStringLiteral("0")},
                                                                             {QStringLiteral("wait"), QStringLiteral("0")}});
            const Json record = co_await api.relay()->call(QStringLiteral("GET"), pq(url), relayLimitMs);
            const int status = recordStatus(record);
            if (status == 410)
                throw tabGone();
            if (status != 200)
                co_return std::nullopt;
            co_return BrowserFrame{Relay::bodyBytes(record), 0};
        }
        case Mode::direct:
            break;
        }
        const QUrl url = api.uri(QStringLiteral("/api/browser/frame"), {{QStringLiteral("tab"), tab},
                                                                         {QStringLiteral("after"), QString::number(after)},
                                                                         {QStringLiteral("wait"), QStringLiteral("4000")}});
        Exchange ex(http(api).get(request(api, url)), directLimitMs);
        co_await ex.until(Exchange::Until::finished);
        ex.checkTransport();
        if (ex.status() == 410)
            throw tabGone();
        if (ex.status() != 200)
            co_return std::nullopt;
        bool ok = false;
        const qint64 seq = ex.reply()->rawHeader("x-seq").trimmed().toLongLong(&ok);
        co_return BrowserFrame{ex.reply()->readAll(), ok ? seq : 0};
    }

    static QCoro::Task<QByteArray> picture(VekApi api, QString url)
    {
        std::optional<QByteArray> got = co_await bytes(api, url, bytesRelayTimeoutMs, bytesRelayTimeoutMs);
        if (!got)
            throw VekApiError(QStringLiteral("картинка не пришла"));
        co_return std::move(*got);
    }
};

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

QCoro::Task<Json> VekApi::upload(QByteArray bytes, QString contentType) const
{
    return Ops::upload(*this, QStringLiteral("/api/upload"), std::move(bytes), std::move(contentType));
}

QCoro::Task<QString> VekApi::uploadIcon(QByteArray png) const
{
    return Ops::uploadIcon(*this, std::move(png));
}

QCoro::Task<Json> VekApi::uploadFile(QString localPath, QString name, qint64 size, Progress progress) const
{
    return Ops::uploadFile(*this, std::move(localPath), std::move(name), size, std::move(progress));
}

QCoro::Task<QString> VekApi::download(QString enginePath, QString name, Progress progress,
                                      StillWanted stillWanted) const
{
    return Ops::download(*this, std::move(enginePath), std::move(name), std::move(progress), std::move(stillWanted));
}

QCoro::Task<> VekApi::reveal(QString enginePath, bool open) const
{
    return Ops::reveal(*this, std::move(enginePath), open);
}

QCoro::Task<Json> VekApi::fileInfo(QString enginePath) const
{
    return Ops::fileInfo(*this, std::move(enginePath));
}

QCoro::Task<QString> VekApi::liteVideo(Query query, StillWanted stillWanted, LiteStatus status, LiteTexts texts) const
{
    return Ops::liteVideo(*this, std::move(query), std::move(stillWanted), std::move(status), std::move(texts));
}

QCoro::Task<std::optional<BrowserFrame>> VekApi::browserFrame(QString tab, qint64 after) const
{
    return Ops::browserFrame(*this, std::move(tab), after);
}

QCoro::Task<QByteArray> VekApi::picture(QString url) const
{
    return Ops::picture(*this, std::move(url));
}

QString VekApi::privateTempDir()
{
    QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (root.isEmpty())
        root = QDir::homePath() + QStringLiteral("/.cache/vekmora");
    return privateDir(root + QStringLiteral("/tmp"));
}

} // namespace vek
