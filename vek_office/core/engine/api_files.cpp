#include "vek_office/core/engine/api_ops.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/json_read.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace vek {

namespace {

Json objectOrFail(Json value)
{
    if (!value.is_object())
        throw NetError(QStringLiteral("ответ не того вида"));
    return value;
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
// Files, media and frames

void VekApi::Ops::refuseInSample(const VekApi &api)
{
    if (api.isDemo())
        throw VekApiError(DemoUnavailable::text(), 403);
}

QCoro::Task<Json> VekApi::Ops::upload(VekApi api, QString path, QByteArray bytes, QString contentType)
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

QCoro::Task<QString> VekApi::Ops::uploadIcon(VekApi api, QByteArray png)
{
    const Json reply = co_await upload(api, QStringLiteral("/api/icon"), std::move(png), QStringLiteral("image/png"));
    // The name becomes a furniture value and a path on the engine: only a real name counts.
    const auto icon = reply.find("icon");
    if (icon == reply.end() || !icon->is_string() || icon->get<std::string>().empty())
        throw VekApiError(QStringLiteral("Офис не назвал загруженную картинку"));
    co_return toQString(icon->get<std::string>());
}

QCoro::Task<Json> VekApi::Ops::uploadFile(VekApi api, QString localPath, QString name, qint64 size, Progress progress)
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

void VekApi::Ops::refuseStatus(int status, const QByteArray &body)
{
    decodeBody(status, body); // throws for 400 and more, and for a body that is not JSON
    throw NetError(QStringLiteral("ответ без файла (%1)").arg(status));
}

QCoro::Task<QString> VekApi::Ops::download(VekApi api, QString enginePath, QString name, Progress progress,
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

QCoro::Task<QString> VekApi::Ops::liteVideo(VekApi api, Query query, StillWanted stillWanted, LiteStatus status,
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

QCoro::Task<> VekApi::Ops::reveal(VekApi api, QString path, bool open)
{
    Json body = Json::object();
    body["path"] = toStd(path);
    body["open"] = open;
    co_await api.post(QStringLiteral("/api/file/reveal"), std::move(body));
}

QCoro::Task<Json> VekApi::Ops::fileInfo(VekApi api, QString path)
{
    const Query query{{QStringLiteral("path"), path}};
    Json info = co_await api.get(QStringLiteral("/api/file/info"), query);
    co_return objectOrFail(std::move(info));
}

QCoro::Task<std::optional<BrowserFrame>> VekApi::Ops::browserFrame(VekApi api, QString tab, qint64 after)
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

QCoro::Task<QByteArray> VekApi::Ops::picture(VekApi api, QString url)
{
    std::optional<QByteArray> got = co_await bytes(api, url, bytesRelayTimeoutMs, bytesRelayTimeoutMs);
    if (!got)
        throw VekApiError(QStringLiteral("картинка не пришла"));
    co_return std::move(*got);
}

// ---------------------------------------------------------------------------------------
// The public operations hand a copy of the handle to their coroutine.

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
