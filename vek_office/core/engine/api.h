#pragma once

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/base/latch.h"
#include "vek_office/core/engine/net_error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <qcoroasyncgenerator.h>
#include <qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace vek {

class Relay;
class DemoOffice;

// Failures. Every operation of VekApi either completes or throws one of three kinds,
// which callers tell apart:
//   refusal   VekApiError: the engine or the client refused; the message is for the owner;
//   timeout   TimeoutError (net_error.h): one of our own time limits ran out;
//   other     NetError (net_error.h), or anything else: no connection, a transport or
//             relay failure, a reply of the wrong shape.
// Messages never carry a URL or a token.
class VekApiError : public std::runtime_error {
public:
    explicit VekApiError(const QString &message, std::optional<int> status = std::nullopt);
    // What the owner sees; also the error's text form.
    QString message() const { return QString::fromUtf8(what()); }
    // The HTTP status of the reply (or of the relay's response record); none for
    // refusals made on this side.
    std::optional<int> status() const { return m_status; }

private:
    std::optional<int> m_status;
};

enum class FailureKind { refusal, timeout, other };

FailureKind failureKind(const std::exception_ptr &failure);
// The owner's text for whatever an operation threw: the message of a refusal, else the
// fixed text of a silent office or of a lost connection. One place for every screen:
// `catch (...) { return failureText(std::current_exception()); }`.
QString failureText(const std::exception_ptr &failure);

// The fixed texts that callers show for the two silent kinds.
inline constexpr const char *kTimeoutText = "Сервер не отвечает. Проверь, что компьютер с офисом включён и офис запущен.";
inline constexpr const char *kNoLinkText = "Нет связи с офисом. Проверь, что компьютер с офисом включён и подключён к интернету.";
inline constexpr const char *kSampleText = "В примере офиса это недоступно. Подключи свой офис.";

// The outside handle of one event stream (VekApi::events): whether it opened, when bytes
// last came on it, and a way to end it at once from outside, so that whoever moves on to
// a new stream never keeps the old one open.
class StreamControl {
public:
    // Ends the stream now: a direct request is closed at once, and the stream finishes
    // normally at its reader's next step (never inside this call). Later calls do nothing.
    void end();
    bool ended() const { return m_ended; }
    // Settles true once the stream is open (the engine's response head arrived; at once
    // for the sample office and the relay), false when it failed or ended first.
    const Latch<bool> &opened() const { return m_opened; }
    // The clock's time of the last bytes that came on the stream; 0 before any.
    qint64 lastBytesMs() const { return m_lastBytesMs; }

    // -- for the stream that is read
    void markOpened(bool open) { m_opened.resolve(open); }
    void markBytes();
    // What end() does to the stream being read; an empty function when it is over.
    void onEnd(std::function<void()> fn) { m_onEnd = std::move(fn); }

private:
    bool m_ended = false;
    Latch<bool> m_opened;
    qint64 m_lastBytesMs = 0;
    std::function<void()> m_onEnd;
};

// ---------------------------------------------------------------------------------------
// Query parameters in the order given (text to text).
using Query = QList<std::pair<QString, QString>>;

// Form-encodes query keys and values in UTF-8: unreserved characters stay, a space
// becomes "+", everything else is a percent escape with upper-case hex digits.
QByteArray encodeQueryPart(const QString &text);
QByteArray encodeQuery(const Query &query);

// One frame of a remote browser tab.
struct BrowserFrame {
    QByteArray picture;
    qint64 seq = 0;
};

// The texts of a light video copy (VekApi::liteVideo): the first status, the status after
// the sixth reply that is not ready, and the failure after the last poll. Screens may
// pass their own.
struct LiteTexts {
    QString preparing = QStringLiteral("Готовлю ролик для просмотра…");
    QString longWait = QStringLiteral("Готовлю ролик для просмотра. Длинное видео занимает пару минут…");
    QString tooLong = QStringLiteral("Компьютер не успел подготовить ролик");
};

// The engine client. A VekApi is a cheap handle to an immutable connection: copies share
// it, and an operation in flight keeps its connection alive even after the store has
// replaced its own handle. Bound at construction to one of three back-ends:
//   direct  plain HTTP to the engine at base(),
//   relay   each request travels as a record through the cloud relay,
//   sample  the built-in sample office answers from its own data.
// All operations run on the UI thread; any number may be in flight at once.
class VekApi {
public:
    enum class Mode { direct, relay, sample };

    // Default time limits, in milliseconds.
    static constexpr qint64 getTimeoutMs = 12'000;
    static constexpr qint64 postTimeoutMs = 15'000;
    static constexpr qint64 relayExtraMs = 8'000;      // added to each relayed wait
    static constexpr qint64 bytesTimeoutMs = 12'000;   // bytes(), direct
    static constexpr qint64 bytesRelayTimeoutMs = 30'000;
    static constexpr qint64 eventsHeadTimeoutMs = 10'000;
    static constexpr qint64 relayUploadLimit = 6'291'456; // 6 MiB

    // The base URL of relay mode: never contacted, only a carrier of paths and queries.
    static QString relayBase();

    // A direct client, or a relay one when relay is given, or a sample one when demo is
    // given (sample wins). The relay belongs to the store, which closes it.
    VekApi(QString base, QString token, std::shared_ptr<Relay> relay = {}, std::shared_ptr<DemoOffice> demo = {});

    Mode mode() const;
    bool isDemo() const { return mode() == Mode::sample; }
    const QString &base() const;
    const QString &token() const;
    const std::shared_ptr<Relay> &relay() const;
    const std::shared_ptr<DemoOffice> &demo() const;
    // Tells offices apart (mode, base and a digest of the token) without revealing the
    // token: for cache keys of things fetched through this client.
    QString officeKey() const;
    // Ends, soon after, every request this client (and its copies) still has running:
    // for the owner of an office that is closing, whose answers nobody awaits any more.
    void abortRunning() const;

    // {"authorization": "Bearer <token>"} when there is a token, else nothing.
    QList<std::pair<QByteArray, QByteArray>> headers() const;
    // The base without one trailing "/", its path replaced by path, query as given.
    QUrl uri(const QString &path, const Query &query = {}) const;
    // Path, then "?" and the encoded query when there is one.
    static QString pq(const QUrl &url);

    // The decoded JSON answer.
    QCoro::Task<Json> get(QString path, Query query = {}, qint64 timeoutMs = getTimeoutMs) const;
    QCoro::Task<Json> post(QString path, Json body, qint64 timeoutMs = postTimeoutMs) const;

    // Decodes a reply: 401 refuses the token; the body must be strict UTF-8 JSON; below
    // 400 the value is the answer; else the engine's "error" or "Ошибка <status>".
    static Json decodeBody(int status, const QByteArray &body);

    // The engine's events, one JSON object each, until the engine ends the stream or the
    // control ends it. A refused stream throws VekApiError "Нет потока событий (<status>)";
    // destroying the generator closes the request. Single use: ask again to listen again.
    QCoro::AsyncGenerator<Json> events(std::shared_ptr<StreamControl> control = {}) const;

    // The body of a GET of a full URL (as the URL builders give), or none on any failure.
    // Never throws.
    QCoro::Task<std::optional<QByteArray>> bytes(QString url, qint64 relayTimeoutMs = bytesRelayTimeoutMs) const;

    // URL builders: absolute URL texts on the base.
    QString iconUrl(const QString &name) const;
    QString mediaUrl(const QString &file) const;
    QString fileUrl(const QString &path) const;
    QString imageUrl(const QString &path, int width) const;
    QString thumbUrl(const QString &file) const;

    // -- files, media and frames

    using Progress = std::function<void(double)>;
    using StillWanted = std::function<bool()>;
    using LiteStatus = std::function<void(const QString &, std::optional<double>)>;

    // Stores bytes on the engine; the reply object (its "path" names the stored file).
    QCoro::Task<Json> upload(QByteArray bytes, QString contentType) const;
    // Stores a PNG icon; the stored icon's name.
    QCoro::Task<QString> uploadIcon(QByteArray png) const;
    // Streams a local file up (direct) or sends it whole (relay, at most 6 MiB), calling
    // progress with rising fractions in direct mode. The reply object.
    QCoro::Task<Json> uploadFile(QString localPath, QString name, qint64 size, Progress progress = {}) const;
    // Fetches an engine file into a fresh private folder; the local path of the file.
    // The name is reduced to its last component and refused when unsafe. While stillWanted
    // answers false the fetch stops and throws VekApiError "отменено". A download that
    // fails or is cancelled leaves neither the file nor its folder behind.
    QCoro::Task<QString> download(QString enginePath, QString name, Progress progress = {},
                                  StillWanted stillWanted = {}) const;
    // Shows the file on the Mac, or opens it when open is true.
    QCoro::Task<> reveal(QString enginePath, bool open) const;
    QCoro::Task<Json> fileInfo(QString enginePath) const;
    // A light copy of a video, prepared by the engine and fetched in parts; the local
    // path. A finished copy is reused. A copy whose length differs from the announced
    // size is never kept ("Связь оборвалась на загрузке"); a cancel throws "отменено".
    QCoro::Task<QString> liteVideo(Query query, StillWanted stillWanted, LiteStatus status,
                                   LiteTexts texts = LiteTexts()) const;
    // A frame of a browser tab newer than `after`, or none.
    QCoro::Task<std::optional<BrowserFrame>> browserFrame(QString tab, qint64 after) const;
    // The bytes of a picture for an image view; throws VekApiError "картинка не пришла"
    // when none arrive. (The Gui side decodes them: see api_image.h.)
    QCoro::Task<QByteArray> picture(QString url) const;

    // Where this app keeps its temporary files: a private folder of this user (0700).
    static QString privateTempDir();

private:
    struct Shared;
    struct Ops;
    friend struct Ops;

    std::shared_ptr<const Shared> d;
};

} // namespace vek
