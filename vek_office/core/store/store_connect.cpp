// VekStore: server choice, connection, the event loop, retries, the relay watch, saving an
// address, leaving an office and the sample office.

#include "vek_office/core/store/store.h"

#include "vek_office/core/base/log.h"
#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/latch.h"
#include "vek_office/core/engine/demo.h"
#include "vek_office/core/account/office_link.h"
#include "vek_office/core/platform/heap.h"
#include "vek_office/core/platform/secret_store.h"
#include "vek_office/core/engine/relay.h"
#include "vek_office/core/account/voice.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <qcoroasyncgenerator.h>

#include <algorithm>

namespace vek {

namespace {

const QString kDefaultServer = QStringLiteral("http://localhost:4777");
// The secret store's key of the office token.
const QString kTokenSecret = QStringLiteral("office-token");

constexpr qint64 kPingMs = 3000;
constexpr qint64 kMetaMs = 6000;
constexpr qint64 kStreamPauseMs = 2000;
constexpr qint64 kRelayWatchMs = 45000;

struct PushSlot {
    std::optional<QString> token;
    std::function<void(const QString &)> handler;
};

PushSlot &pushSlot()
{
    static PushSlot slot;
    return slot;
}

VekStore::LocalTokenSource &localTokenSource()
{
    static VekStore::LocalTokenSource source;
    return source;
}

std::optional<VekApi> &processApi()
{
    static std::optional<VekApi> api;
    return api;
}

VekStore::OfficeLinkSaver &officeLinkSaver()
{
    static VekStore::OfficeLinkSaver saver = [](QString token, QString name, QStringList urls) {
        return OfficeLink::save(OfficeCode{std::move(token), std::move(name), std::move(urls)});
    };
    return saver;
}

// Records the client the store uses now, for everything outside the store that talks to
// the same office (voice input).
void recordCurrent(const VekApi &api)
{
    processApi() = api;
    Voice::setEngine(api);
}

// Reloads the office's state; false when that failed. The store is not touched afterwards,
// so the caller checks it is still there.
QCoro::Task<bool> reloadState(VekStore &store)
{
    try {
        co_await store.loadState();
    } catch (...) {
        co_return false;
    }
    co_return true;
}

} // namespace

struct VekStore::EventFeed {
    std::shared_ptr<StreamControl> control = std::make_shared<StreamControl>();
    bool holding = true;    // the state these events follow is not applied yet
    std::vector<Json> held; // what came meanwhile, in order
    Latch<> over;           // the stream is over, however it ended
    Latch<> wake;           // wakes the liveness watch early
    bool checkNow = false;  // a send timed out: ping without waiting for the quiet time
};

std::optional<VekApi> VekStore::currentApi()
{
    return processApi();
}

// ---------------------------------------------------------------------------------------
// Addresses

QString VekStore::server1() const
{
    return prefs.saved(pref::server).value_or(kDefaultServer);
}

QString VekStore::server2() const
{
    return prefs.saved(pref::server2).value_or(QString());
}

bool VekStore::isDemo() const
{
    return api.isDemo();
}

bool VekStore::viaRelay() const
{
    return api.mode() == VekApi::Mode::relay;
}

bool VekStore::viaTailscale() const
{
    const QString second = server2();
    return !viaRelay() && !second.isEmpty() && api.base() == second && server1() != second;
}

namespace {

// A typed address read as far as it goes: the text with its scheme, and the URL it names,
// or the reason it names none.
struct TypedAddress {
    QString text;
    QUrl url;
    std::optional<QString> error;
};

// A character that shows nothing or turns the text around: controls, format characters
// (zero-width ones, direction marks and overrides, the byte order mark), line and
// paragraph separators, private-use, unassigned and lone surrogate code points.
bool hiddenCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

TypedAddress readAddress(const QString &address)
{
    TypedAddress out;
    out.text = address.trimmed();
    if (out.text.isEmpty())
        return out;
    // The address shown is not the address meant: what is kept must be what was seen.
    const QList<uint> points = out.text.toUcs4();
    if (std::any_of(points.cbegin(), points.cend(), [](uint c) { return hiddenCharacter(c); })) {
        out.error = QStringLiteral("в адресе есть невидимые или управляющие символы, набери его заново");
        return out;
    }
    // A scheme is a scheme only with its "://"; "httpbin.local" is a host and
    // "localhost:4777" a host with its port. "file:/x" or "mailto:a@b" name other schemes.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)(://|:(?![0-9]))"));
    if (const QRegularExpressionMatch m = scheme.match(out.text); m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        if ((name != QLatin1String("http") && name != QLatin1String("https")) || m.captured(2) != QLatin1String("://")) {
            out.error = QStringLiteral("можно только адрес http:// или https://");
            return out;
        }
        out.text.replace(0, m.capturedLength(1), name);
    } else {
        out.text.prepend(QLatin1String("http://"));
    }
    out.url = QUrl(out.text, QUrl::StrictMode);
    if (!out.url.isValid() || out.url.host().isEmpty() || out.url.hasQuery() || out.url.hasFragment())
        out.error = QStringLiteral("не получилось разобрать адрес, нужен вид http://имя-компьютера.local:4777");
    else if (!out.url.userInfo().isEmpty() || out.text.section(QLatin1Char('/'), 2, 2).contains(QLatin1Char('@')))
        out.error = QStringLiteral("в адресе не должно быть имени и пароля перед «@»");
    else if (out.url.port() == 0)
        out.error = QStringLiteral("порт 0 не годится, нужен порт от 1 до 65535");
    else if (const QStringList steps = out.url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
             steps.contains(QLatin1String(".")) || steps.contains(QLatin1String("..")))
        out.error = QStringLiteral("в пути адреса не должно быть частей «.» и «..»");
    return out;
}

} // namespace

QString VekStore::_norm(const QString &address)
{
    TypedAddress typed = readAddress(address);
    if (typed.error || typed.text.isEmpty())
        return {};
    // Scheme and host alone (also "[::1]" and "host:" with an empty port) get the port.
    if (typed.url.port() == -1 && typed.url.path().isEmpty()) {
        if (typed.text.endsWith(QLatin1Char(':')))
            typed.text.chop(1);
        typed.text.append(QLatin1String(":4777"));
    }
    return typed.text;
}

std::optional<QString> VekStore::serverError(const QString &address)
{
    return readAddress(address).error;
}

void VekStore::closeRelay()
{
    if (const auto &relay = api.relay())
        relay->close();
}

void VekStore::setLocalTokenSource(LocalTokenSource source)
{
    localTokenSource() = std::move(source);
}

void VekStore::setOfficeLinkSaver(OfficeLinkSaver saver)
{
    officeLinkSaver() = std::move(saver);
}

// ---------------------------------------------------------------------------------------
// The office token

QCoro::Task<> VekStore::loadToken()
{
    QPointer<VekStore> self(this);
    SecretStore *secrets = SecretStore::get();
    std::optional<QString> token = co_await secrets->read(kTokenSecret);
    if (!self)
        co_return;
    // Older versions kept the token in the preferences file, in the clear: move it.
    bool moved = true;
    const std::optional<QString> legacy = prefs.saved(pref::legacyToken);
    if (legacy && (!token || token->isEmpty())) {
        token = legacy;
        moved = co_await secrets->write(kTokenSecret, *legacy);
        if (!self)
            co_return;
    }
    if (legacy && moved) {
        prefs.remove(pref::legacyToken);
        prefs.sync();
    }
    // (A token the secret store would not take stays where it was until the next start.)
    m_token = token.value_or(QString()).trimmed();
    if (api.token() != m_token && api.mode() == VekApi::Mode::direct)
        useApi(VekApi(api.base(), m_token));
}

QCoro::Task<> VekStore::storeToken(QString token)
{
    m_token = token;
    SecretStore *secrets = SecretStore::get();
    if (token.isEmpty())
        co_await secrets->remove(kTokenSecret);
    else
        co_await secrets->write(kTokenSecret, token);
}

// ---------------------------------------------------------------------------------------
// Start-up and one connection attempt

QCoro::Task<> VekStore::boot()
{
    QPointer<VekStore> self(this);
    co_await loadToken();
    if (!self)
        co_return;
    static const QRegularExpression local(QStringLiteral("^https?://(localhost|127\\.0\\.0\\.1):(\\d+)"));
    const QRegularExpressionMatch m = local.match(api.base());
    if (m_token.isEmpty() && m.hasMatch() && localTokenSource()) {
        const QString found = localTokenSource()(m.captured(2).toInt());
        if (!found.isEmpty()) {
            co_await storeToken(found);
            if (!self)
                co_return;
            useApi(VekApi(api.base(), m_token));
        }
    }
    co_await _loadCache();
    if (!self)
        co_return;
    co_await connect();
}

QCoro::Task<> VekStore::start(bool sampleOffice)
{
    if (sampleOffice)
        co_await enterDemo();
    else
        co_await boot();
}

QCoro::Task<> VekStore::connect()
{
    QPointer<VekStore> self(this);
    newGeneration();
    const int g = gen;
    conn = Conn::connecting;
    connError.reset();
    // Messages the disk would not take are offered to it again at every attempt: it may
    // have room by now.
    if (prefs.unsaved(pref::outbox))
        prefs.sync();
    notify();
    std::exception_ptr failure;
    std::shared_ptr<EventFeed> stream;
    try {
        co_await _pickServer(g);
        if (stale(self, g))
            co_return;
        const VekApi client = api;
        Json shown = co_await client.get(QStringLiteral("/api/meta"), {}, kMetaMs);
        if (stale(self, g))
            co_return;
        if (!shown.is_object())
            throw NetError(QStringLiteral("описание офиса не объект"));
        _keepSaving(shown);
        _applyMeta(shown);
        shown = Json(); // the store keeps its own copy
        _outboxToChats();
        _loadIcons();
        _loadStickers();
        // The stream first: whatever happens while the state is on its way is held and
        // applied after it. (A stream that fails at once is taken up by the event loop.)
        stream = co_await _openStream(g);
        if (stale(self, g))
            co_return;
        co_await loadState();
        if (stale(self, g))
            co_return;
        returnFreeMemory(); // both documents read and dropped
        _releaseEvents(*stream);
        loadPerms();
        loadSetup();
        conn = Conn::online;
        retries = 0;
        _saveCache(m_meta, lastState);
        notify();
    } catch (const RecordError &error) {
        documentError = error.message();
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (stale(self, g))
        co_return;
    if (failure) {
        endStream();
        conn = staff.isEmpty() ? Conn::setup : retries >= 2 ? Conn::offline : Conn::connecting;
        connError = failureText(failure);
        notify();
        if (!staff.isEmpty())
            _retryLater(g);
        co_return;
    }
    _flushOutbox();
    if (!isDemo())
        _registerPush();
    linkOfficeToAccount();
    loadVideos();
    loadTrends();
    loadAppStats();
    _listen(g, stream);
    if (viaRelay())
        _relayWatch(g);
}

QCoro::Task<> VekStore::_pickServer(int g)
{
    QPointer<VekStore> self(this);
    recordCurrent(api);
    if (isDemo())
        co_return;
    const std::optional<QString> direct = co_await _directServer();
    if (!self)
        co_return;
    if (direct) {
        if (*direct != api.base() || viaRelay()) {
            closeRelay();
            useApi(VekApi(*direct, m_token));
        }
    } else if (!m_token.isEmpty() && !viaRelay()) {
        auto relay = std::make_shared<Relay>(m_token);
        const bool alive = co_await relay->alive();
        if (!self) {
            relay->close();
            co_return;
        }
        if (alive)
            useApi(VekApi(VekApi::relayBase(), m_token, relay));
        else
            relay->close();
    }
    recordCurrent(api);
}

QCoro::Task<std::optional<QString>> VekStore::_directServer()
{
    QStringList candidates{server1()};
    if (const QString second = server2(); !second.isEmpty() && second != candidates.first())
        candidates.append(second);
    const QString token = m_token;
    const auto ping = [token](QString base) -> QCoro::Task<bool> {
        try {
            co_await VekApi(base, token).get(QStringLiteral("/api/ping"), {}, kPingMs);
            co_return true;
        } catch (...) {
            co_return false;
        }
    };
    // All at once; the first in order that answered wins, however fast the others were.
    std::vector<QCoro::Task<bool>> pings;
    for (const QString &candidate : std::as_const(candidates))
        pings.push_back(ping(candidate));
    for (size_t i = 0; i < pings.size(); ++i)
        if (co_await pings[i]) {
            for (size_t j = i + 1; j < pings.size(); ++j)
                co_await pings[j];
            co_return candidates.at(qsizetype(i));
        }
    co_return std::nullopt;
}

QCoro::Task<> VekStore::_retryLater(int g)
{
    QPointer<VekStore> self(this);
    retries += 1;
    co_await Clock::get()->sleep(qMin<qint64>(3 * retries, 30) * 1000);
    if (stale(self, g))
        co_return;
    co_await connect();
}

QCoro::Task<> VekStore::_relayWatch(int g)
{
    QPointer<VekStore> self(this);
    while (!stale(self, g) && viaRelay()) {
        co_await Clock::get()->sleep(kRelayWatchMs);
        if (stale(self, g) || !viaRelay())
            co_return;
        const std::optional<QString> direct = co_await _directServer();
        if (stale(self, g))
            co_return;
        if (direct) {
            connect();
            co_return;
        }
        try {
            const VekApi client = api;
            co_await client.get(QStringLiteral("/api/ping"));
        } catch (...) {
            // Only keeps the relay warm.
            logPassedOver(lcStore(), "relay ping failed", std::current_exception());
        }
    }
}

// ---------------------------------------------------------------------------------------
// The event loop of one generation

void VekStore::newGeneration()
{
    ++gen;
    endStream();
}

int VekStore::heldEvents() const
{
    return m_feed ? int(m_feed->held.size()) : 0;
}

void VekStore::endStream()
{
    if (const auto stream = std::exchange(m_feed, nullptr))
        stream->control->end();
}

QCoro::Task<std::shared_ptr<VekStore::EventFeed>> VekStore::_openStream(int g)
{
    endStream();
    auto stream = std::make_shared<EventFeed>();
    m_feed = stream;
    _readStream(g, api, stream);
    if (api.mode() == VekApi::Mode::direct)
        _watchStream(g, api, stream);
    co_await stream->control->opened();
    co_return stream;
}

QCoro::Task<> VekStore::_readStream(int g, VekApi client, std::shared_ptr<EventFeed> stream)
{
    QPointer<VekStore> self(this);
    try {
        QCoro::AsyncGenerator<Json> events = client.events(stream->control);
        auto it = co_await events.begin();
        // Leaving the loop drops the generator, which closes the stream.
        while (it != events.end() && !stale(self, g) && !stream->control->ended()) {
            if (stream->holding)
                stream->held.push_back(std::move(*it));
            else
                _handle(*it);
            co_await ++it;
        }
    } catch (...) {
        // The end of the stream and its failures are treated alike: reload, listen again.
        logPassedOver(lcStore(), "event stream failed", std::current_exception());
    }
    stream->control->markOpened(false); // when it failed before opening
    stream->over.resolve();
    stream->wake.resolve(); // the watch sees the stream over and stops
}

void VekStore::_releaseEvents(EventFeed &stream)
{
    stream.holding = false;
    std::vector<Json> held = std::exchange(stream.held, {});
    try {
        for (const Json &event : held)
            _handle(event);
    } catch (...) {
        stream.control->end(); // as when an event fails while listening
    }
}

QCoro::Task<> VekStore::_watchStream(int g, VekApi client, std::shared_ptr<EventFeed> stream)
{
    QPointer<VekStore> self(this);
    Clock *clock = Clock::get();
    // The engine need not send anything on a quiet stream: silence only asks for a ping.
    qint64 provenAt = clock->nowMs();
    while (!stale(self, g) && !stream->over.settled()) {
        const qint64 quietUntil = std::max(provenAt, stream->control->lastBytesMs()) + limits.quietMs;
        if (!stream->checkNow && clock->nowMs() < quietUntil) {
            stream->wake = Latch<>();
            Alarm *alarm = clock->alarm(quietUntil - clock->nowMs());
            Latch<> wake = stream->wake;
            QObject::connect(alarm, &Alarm::rang, alarm, [wake]() mutable { wake.resolve(); });
            co_await wake;
            alarm->letGo();
            continue;
        }
        stream->checkNow = false;
        const QString path = QStringLiteral("/api/ping");
        const Query query;
        const qint64 pingMs = limits.pingMs;
        bool alive = true;
        try {
            co_await client.get(path, query, pingMs);
        } catch (...) {
            alive = false;
        }
        if (stale(self, g) || stream->over.settled())
            co_return;
        if (!alive) {
            stream->control->end(); // lost: the event loop reconnects as for any end
            co_return;
        }
        provenAt = clock->nowMs();
    }
}

void VekStore::_checkLive()
{
    if (!m_feed)
        return;
    m_feed->checkNow = true;
    m_feed->wake.resolve();
}

QCoro::Task<> VekStore::_listen(int g, std::shared_ptr<EventFeed> stream)
{
    QPointer<VekStore> self(this);
    for (;;) {
        co_await stream->over;
        if (stale(self, g))
            co_return;
        conn = Conn::connecting;
        notify();
        co_await Clock::get()->sleep(kStreamPauseMs);
        if (stale(self, g))
            co_return;
        stream = co_await _openStream(g);
        if (stale(self, g))
            co_return;
        const bool reloaded = co_await reloadState(*this);
        if (stale(self, g))
            co_return;
        if (!reloaded) {
            connect();
            co_return;
        }
        _releaseEvents(*stream);
        conn = Conn::online;
        notify();
        _flushOutbox();
    }
}

// ---------------------------------------------------------------------------------------
// Coming back, saving an address, leaving

QCoro::Task<> VekStore::resume()
{
    QPointer<VekStore> self(this);
    if (conn == Conn::setup)
        co_return;
    const int g = gen;
    const bool reloaded = co_await reloadState(*this);
    if (stale(self, g))
        co_return; // a newer connection took over meanwhile
    if (!reloaded) {
        retries = 0;
        connect();
        co_return;
    }
    if (conn == Conn::online) {
        notify();
        loadVideos();
    } else {
        retries = 0;
        co_await connect();
    }
}

QCoro::Task<std::optional<QString>> VekStore::saveServer(QString address, QString token, std::optional<QString> base2)
{
    if (const std::optional<QString> error = serverError(address))
        co_return QStringLiteral("Адрес сервера: ") + *error + QLatin1Char('.');
    if (const std::optional<QString> error = base2 ? serverError(*base2) : std::nullopt)
        co_return QStringLiteral("Адрес вне дома: ") + *error + QLatin1Char('.');
    QPointer<VekStore> self(this);
    const QString base = _norm(address);
    prefs.set(pref::server, base);
    co_await storeToken(token.trimmed());
    if (!self)
        co_return std::nullopt;
    prefs.remove(pref::detached);
    if (base2)
        prefs.set(pref::server2, _norm(*base2));
    prefs.sync();
    closeRelay();
    useApi(VekApi(base, m_token));
    co_await connect();
    co_return std::nullopt;
}

QCoro::Task<> VekStore::detach()
{
    if (isDemo()) {
        co_await leaveDemo();
        co_return;
    }
    QPointer<VekStore> self(this);
    newGeneration();
    closeRelay();
    prefs.remove(pref::server);
    prefs.remove(pref::server2);
    prefs.remove(pref::legacyToken);
    prefs.set(pref::detached, true);
    prefs.sync();
    co_await storeToken(QString());
    if (!self)
        co_return;
    useApi(VekApi(server1(), QString()));
    staff.clear();
    rebuildStaffIndex();
    depts.clear();
    conn = Conn::setup;
    connError.reset();
    notify();
}

QCoro::Task<> VekStore::leaveDemo()
{
    newGeneration();
    useApi(VekApi(server1(), m_token)); // a sample office goes through dropSample
    forgetOffice();
    conn = Conn::setup;
    connError.reset();
    notify();
    co_return;
}

void VekStore::dropSample(DemoOffice &office)
{
    newGeneration();
    office.close();
    forgetOffice();
}

void VekStore::forgetOffice()
{
    staff.clear();
    rebuildStaffIndex();
    depts.clear();
    tasks.clear();
    logs.clear();
    for (auto it = m_logRevisions.begin(); it != m_logRevisions.end(); ++it)
        it.value() = ++m_logSerial;
    feed.clear();
    stickers.clear();
    stickerImages.clear();
    notify();
}

QCoro::Task<> VekStore::enterDemo()
{
    closeRelay();
    useApi(VekApi(server1(), m_token, {}, DemoOffice::make()));
    co_await connect();
}

QCoro::Task<> VekStore::linkOfficeToAccount()
{
    if (isDemo() || conn != Conn::online || !officeLinkSaver())
        co_return;
    QPointer<VekStore> self(this);
    try {
        const VekApi client = api;
        const Json reply = co_await client.get(QStringLiteral("/api/connect"));
        if (!self || !reply.is_object())
            co_return;
        const auto tokenIt = reply.find("token");
        const QString token = tokenIt == reply.end() || tokenIt->is_null() ? QString() : textFormOf(*tokenIt);
        if (token.isEmpty())
            co_return;
        QStringList urls;
        if (const auto list = reply.find("urls"); list != reply.end() && list->is_array())
            for (const Json &url : *list)
                urls.append(textFormOf(url));
        co_await officeLinkSaver()(token, officeName, urls);
    } catch (...) {
        // The link is a convenience; the office works without it.
        logPassedOver(lcStore(), "office link not saved", std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------
// Push registration

void VekStore::_registerPush()
{
    QPointer<VekStore> self(this);
    pushSlot().handler = [self](const QString &token) {
        if (!self)
            return;
        [](VekApi client, QString pushToken) -> QCoro::Task<> {
            try {
                Json body = Json::object();
                body["token"] = toStd(pushToken);
                body["env"] = "sandbox";
                body["name"] = "iPhone";
                co_await client.post(QStringLiteral("/api/push/register"), std::move(body));
            } catch (...) {
                logPassedOver(lcStore(), "push registration failed", std::current_exception());
            }
        }(self->api, token);
    };
    if (pushSlot().token)
        pushSlot().handler(*pushSlot().token);
}

void VekStore::deliverPushToken(const QString &token)
{
    pushSlot().token = token;
    if (pushSlot().handler)
        pushSlot().handler(token);
}

} // namespace vek
