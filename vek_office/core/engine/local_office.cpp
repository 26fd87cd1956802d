#include "vek_office/core/engine/local_office.h"

#include "vek_office/core/base/log.h"
#include "vek_office/core/base/json_parse.h"
#include "vek_office/core/base/clock.h"
#include "vek_office/core/engine/net_error.h"
#include "vek_office/core/engine/reply_wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>

#ifndef VEK_BUILD_NODE_SITE
#define VEK_BUILD_NODE_SITE ""
#endif
#ifndef VEK_BUILD_NODE_DIGESTS
#define VEK_BUILD_NODE_DIGESTS ""
#endif
#ifndef VEK_BUILD_CLAUDE_INSTALL_URL
#define VEK_BUILD_CLAUDE_INSTALL_URL ""
#endif

namespace vek {

InstallError::InstallError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

const QString MacOffice::nodeVersion = QStringLiteral("22.23.5");

namespace {

const MacOffice::Setup *g_installed = nullptr;

// Where a build that carries the engine keeps it (compiled into the program).
const QString kEngineArchive = QStringLiteral(":/vekmora/engine/engine.tgz");
const QString kEngineVersion = QStringLiteral(":/vekmora/engine/ENGINE_VERSION");
// The label the engine's installer registers its service under.
const QString kServiceLabel = QStringLiteral("app.vekmora.office");

constexpr qint64 kShellLimitMs = 8'000;
constexpr qint64 kVersionLimitMs = 10'000;
constexpr qint64 kHeadLimitMs = 30'000;
constexpr qint64 kQuietLimitMs = 30'000;
constexpr qint64 kPingLimitMs = 2'000;
constexpr qint64 kClaudeLimitMs = 600'000;
constexpr qint64 kMiB = 1'048'576;

const QString kNoEngine =
    QStringLiteral("В этой сборке нет движка офиса. Запусти движок сам и подключись к нему по адресу.");
const QString kNoCheckedNode = QStringLiteral("В этой сборке нет проверенного Node.js для этого компьютера. "
                                              "Поставь Node.js 20 или новее сам и нажми «Поставить офис» ещё раз.");
const QString kNodeOffline = QStringLiteral(
    "Node.js не скачался: похоже, нет интернета. Проверь связь и нажми «Поставить офис» ещё раз.");
const QString kNodeUnusable = QStringLiteral("Node.js скачался, но не запускается на этом компьютере. "
                                             "Возможно, система слишком старая: поставь Node.js вручную.");
const QString kClaudeSlow = QStringLiteral("Claude Code ставится слишком долго. Проверь интернет и попробуй ещё раз.");
const QString kClaudeOffline =
    QStringLiteral("Claude Code не скачался: похоже, нет интернета. Проверь связь и попробуй ещё раз.");
const QString kClaudeFailed =
    QStringLiteral("Claude Code не поставился. Попробуй ещё раз или поставь его вручную.");
const QString kNoClaudeScript =
    QStringLiteral("В этой сборке нет адреса установщика Claude Code. Поставь Claude Code вручную.");

// Exit codes of the download tool for a proxy or host name that does not resolve, a
// refused connection, a time-out, a failed TLS handshake and a failure while receiving.
bool offlineCode(int code)
{
    return code == 5 || code == 6 || code == 7 || code == 28 || code == 35 || code == 56;
}

// "x64=<hex>,arm64=<hex>": only well-formed digests count.
QMap<QString, QString> parseDigests(const QString &table)
{
    QMap<QString, QString> digests;
    static const QRegularExpression entry(QStringLiteral("^([A-Za-z0-9_]+)=([0-9a-f]{64})$"));
    for (const QString &part : table.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        const auto m = entry.match(part);
        if (m.hasMatch())
            digests.insert(m.captured(1), m.captured(2));
    }
    return digests;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A download address the app accepts: https, or plain http to this computer (tests).
bool fetchable(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && MacOffice::isHere(address);
}

// "<home>/config.json" as an object, or none.
std::optional<Json> readConfig(const QString &home)
{
    QFile file(home + QStringLiteral("/config.json"));
    if (home.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Json config = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!config.is_object())
        return std::nullopt;
    return config;
}

// The configured port: the default when the key is missing, none when it is no integer.
std::optional<qint64> configuredPort(const Json &config, int defaultPort)
{
    const Json port = config.value("port", Json(defaultPort));
    if (!port.is_number_integer())
        return std::nullopt;
    return port.get<qint64>();
}

bool answeredOk(const Json &answer)
{
    return answer.is_object() && answer.value("ok", Json(false)) == Json(true);
}

Json failure(const QString &error, bool needNode = false)
{
    Json answer = Json::object();
    answer["ok"] = false;
    answer["error"] = toStd(error);
    if (needNode)
        answer["needNode"] = true;
    return answer;
}

// The last non-empty trimmed line of text.
QString lastLine(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

// A private temporary folder (mode 0700) for files that another local user must not be
// able to swap between writing and use.
std::unique_ptr<QTemporaryDir> privateFolder()
{
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vekmora-XXXXXX"));
    if (!folder->isValid())
        throw InstallError(QStringLiteral("не получилось создать временную папку: ") + folder->errorString());
    return folder;
}

// Copies a file (the engine archive may live among the program's resources) in pieces.
void copyFile(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw InstallError(QStringLiteral("не получилось прочитать движок офиса: ") + in.errorString());
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw InstallError(QStringLiteral("не получилось записать ") + to + QStringLiteral(": ") + out.errorString());
    while (!in.atEnd()) {
        const QByteArray piece = in.read(1 << 20);
        if (piece.isEmpty() && in.error() != QFileDevice::NoError)
            throw InstallError(QStringLiteral("не получилось прочитать движок офиса: ") + in.errorString());
        if (out.write(piece) != piece.size())
            throw InstallError(QStringLiteral("не получилось записать ") + to + QStringLiteral(": ") + out.errorString());
    }
    if (!out.flush())
        throw InstallError(QStringLiteral("не получилось записать ") + to + QStringLiteral(": ") + out.errorString());
}

QString tarOf(const MacOffice::Setup &s)
{
    return s.tar.isEmpty() ? QStringLiteral("tar") : s.tar;
}

// Removes a folder when the scope ends, however it ends.
struct RemoveLater {
    QString path;
    ~RemoveLater()
    {
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
};

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The folder of the last login script, replaced by the next one.
QString &lastLoginFolder()
{
    static QString folder;
    return folder;
}

} // namespace

// ===== Setup ===========================================================================

MacOffice::Setup MacOffice::Setup::fromBuild()
{
    Setup s;
    s.user = qEnvironmentVariable("HOME");
    s.home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    s.nodePlaces = {QStringLiteral("/usr/bin/node"), QStringLiteral("/usr/local/bin/node")};
    s.claudePlaces = {QStringLiteral("/usr/local/bin/claude")};
    const QString shell = qEnvironmentVariable("SHELL");
    s.shell = QDir::isAbsolutePath(shell) ? shell : QStringLiteral("/bin/sh");
    s.tar = QStandardPaths::findExecutable(QStringLiteral("tar"));
    s.bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (s.bash.isEmpty())
        s.bash = QStringLiteral("/bin/bash");
    const QString debianTerminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    const QString ownTerminal = qEnvironmentVariable("TERMINAL");
    if (!debianTerminal.isEmpty())
        s.terminal = {debianTerminal, QStringLiteral("-e")};
    else if (!ownTerminal.isEmpty())
        s.terminal = {ownTerminal, QStringLiteral("-e")};
    s.machine = QSysInfo::currentCpuArchitecture();
    s.nodeSite = QStringLiteral(VEK_BUILD_NODE_SITE);
    s.nodeDigests = parseDigests(QStringLiteral(VEK_BUILD_NODE_DIGESTS));
    if (QFile::exists(kEngineArchive)) {
        s.engineArchive = kEngineArchive;
        s.engineVersion = readText(kEngineVersion).trimmed();
    }
    s.claudeScript = QStringLiteral(VEK_BUILD_CLAUDE_INSTALL_URL);
    s.runner = ProcessRunner::system();
    return s;
}

MacOffice::Setup MacOffice::setup()
{
    return g_installed ? *g_installed : Setup::fromBuild();
}

void MacOffice::useSetup(const Setup *setup)
{
    g_installed = setup;
}

// ===== Node.js =========================================================================

QString MacOffice::home()
{
    return setup().home;
}

QString MacOffice::nodeDir()
{
    return home() + QStringLiteral("/node");
}

QString MacOffice::_user()
{
    return setup().user;
}

QCoro::Task<QString> MacOffice::_shell(QString command)
{
    const Setup s = setup();
    try {
        const QStringList args{QStringLiteral("-lic"), command};
        const ProcessOutcome done = co_await s.runner.run(s.shell, args, kShellLimitMs, true);
        if (done.timedOut)
            co_return QString();
        co_return QString::fromUtf8(done.out).trimmed().split(QLatin1Char('\n')).constLast().trimmed();
    } catch (...) {
        co_return QString();
    }
}

QCoro::Task<std::optional<MacOffice::NodeFound>> MacOffice::check(QString path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        co_return std::nullopt;
    const Setup s = setup();
    try {
        const QStringList args{QStringLiteral("--version")};
        const ProcessOutcome done = co_await s.runner.run(path, args, kVersionLimitMs, true);
        if (done.timedOut || done.exitCode != 0)
            co_return std::nullopt;
        // The first line only: whatever a wrapper prints after it is no part of the version.
        QString version = QString::fromUtf8(done.out).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
        if (const qsizetype v = version.indexOf(QLatin1Char('v')); v >= 0)
            version.remove(v, 1);
        if (version.section(QLatin1Char('.'), 0, 0).toInt() < 20)
            co_return std::nullopt;
        co_return NodeFound{path, version};
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<MacOffice::NodeFound>> MacOffice::node()
{
    const Setup s = setup();
    QStringList candidates = s.nodePlaces;
    if (!s.user.isEmpty()) {
        candidates << s.user + QStringLiteral("/.volta/bin/node");
        const QString nvm = s.user + QStringLiteral("/.nvm/versions/node");
        QStringList versions;
        for (const QString &name : QDir(nvm).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            versions << nvm + QLatin1Char('/') + name;
        std::sort(versions.begin(), versions.end(), std::greater<>());
        for (const QString &folder : std::as_const(versions))
            candidates << folder + QStringLiteral("/bin/node");
    }
    if (!s.home.isEmpty())
        candidates << s.home + QStringLiteral("/node/bin/node");
    for (const QString &candidate : std::as_const(candidates)) {
        if (auto found = co_await check(candidate))
            co_return found;
    }
    const QString lookup = QStringLiteral("command -v node");
    const QString fromShell = co_await _shell(lookup);
    if (!fromShell.isEmpty())
        co_return co_await check(fromShell);
    co_return std::nullopt;
}

QString MacOffice::_cpu()
{
    const QString machine = setup().machine;
    if (machine == QLatin1String("x86_64") || machine == QLatin1String("amd64"))
        return QStringLiteral("x64");
    if (machine == QLatin1String("arm64") || machine == QLatin1String("aarch64"))
        return QStringLiteral("arm64");
    return machine;
}

QCoro::Task<int> MacOffice::download(QString address, QString file, std::function<void(qint64, qint64)> progress,
                                     QCryptographicHash *hash, qint64 cap)
{
    // The reader resumes this download inside the reply's own signals, so a download that
    // ends there must not delete the reply at once: the manager and its reply go later.
    const auto later = [](QNetworkAccessManager *net) { net->deleteLater(); };
    const std::unique_ptr<QNetworkAccessManager, decltype(later)> net(new QNetworkAccessManager, later);
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("accept-encoding", "identity");
    QNetworkReply *reply = net->get(request);
    ReplyReader reader(reply);
    const int status = co_await reader.head(kHeadLimitMs);
    if (status != 200) {
        reply->abort();
        co_return status;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = length.isValid() ? length.toLongLong() : -1;
    const DownloadError tooLarge(DownloadError::Kind::tooLarge, QStringLiteral("файл больше ожидаемого"));
    if (cap > 0 && total > cap) {
        reply->abort();
        throw tooLarge;
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        reply->abort();
        throw InstallError(QStringLiteral("не получилось записать ") + file + QStringLiteral(": ") + out.errorString());
    }
    qint64 received = 0;
    const DownloadError cutShort(DownloadError::Kind::cutShort, QStringLiteral("файл скачался не целиком"));
    for (;;) {
        std::optional<QByteArray> piece;
        try {
            piece = co_await reader.next(kQuietLimitMs);
        } catch (const NetError &) {
            throw cutShort; // the answer had begun: it broke off on its way
        }
        if (!piece)
            break;
        if (cap > 0 && received + piece->size() > cap) {
            reply->abort();
            throw tooLarge;
        }
        if (out.write(*piece) != piece->size()) {
            reply->abort();
            throw InstallError(QStringLiteral("не получилось записать ") + file + QStringLiteral(": ") + out.errorString());
        }
        if (hash)
            hash->addData(*piece);
        received += piece->size();
        if (progress)
            progress(received, total);
    }
    if (!out.flush())
        throw InstallError(QStringLiteral("не получилось записать ") + file + QStringLiteral(": ") + out.errorString());
    if (total >= 1 && total != received)
        throw cutShort;
    co_return 200;
}

QCoro::Task<std::optional<QString>> MacOffice::installNode(Step step)
{
    const auto report = [&step](const QString &text) {
        if (step)
            step(text);
    };
    const Setup s = setup();
    const QString cpu = _cpu();
    const QString digest = s.nodeDigests.value(cpu);
    if (digest.isEmpty() || !fetchable(s.nodeSite) || s.home.isEmpty())
        co_return kNoCheckedNode;
    const QString site = QUrl(s.nodeSite).host();
    const QString release = QStringLiteral("node-v") + nodeVersion + QStringLiteral("-linux-") + cpu;
    const QString own = s.home + QStringLiteral("/node");
    const QString stamp = QString::number(Clock::get()->nowMs());
    const RemoveLater staging{own + QStringLiteral(".new-") + stamp};
    try {
        // The download stays in a private folder from its first byte to its unpacking.
        const auto folder = privateFolder();
        const QString archive = folder->filePath(release + QStringLiteral(".tar.gz"));

        report(QStringLiteral("скачиваю Node.js"));
        qint64 shown = -1;
        // Each mebibyte once, also those one large piece of the download brought at once.
        const std::function<void(qint64, qint64)> progress = [&](qint64 received, qint64 total) {
            for (const qint64 mib = received / kMiB; shown < mib;) {
                ++shown;
                report(total < 1 ? QStringLiteral("скачиваю Node.js, %1 МБ").arg(shown)
                                 : QStringLiteral("скачиваю Node.js, %1 из %2 МБ").arg(shown).arg(total / kMiB));
            }
        };
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QString base = s.nodeSite;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        const QString address =
            base + QStringLiteral("/dist/v") + nodeVersion + QLatin1Char('/') + release + QStringLiteral(".tar.gz");
        const int status = co_await download(address, archive, progress, &hash, s.nodeArchiveCap);
        if (status != 200)
            co_return QStringLiteral("Node.js не скачался: сайт %1 ответил ошибкой %2. Попробуй позже.").arg(site).arg(status);

        report(QStringLiteral("проверяю Node.js"));
        if (QString::fromLatin1(hash.result().toHex()) != digest)
            co_return QStringLiteral("Скачанный Node.js не прошёл проверку: файл не совпал с тем, что выпустил %1. "
                                     "Попробуй ещё раз.")
                .arg(site);

        report(QStringLiteral("распаковываю Node.js"));
        if (!QDir().mkpath(staging.path))
            throw InstallError(QStringLiteral("не получилось создать папку ") + staging.path);
        const QStringList args{QStringLiteral("-xzf"), archive, QStringLiteral("-C"), staging.path,
                               QStringLiteral("--strip-components"), QStringLiteral("1")};
        const QString tarPath = tarOf(s);
        const ProcessOutcome tar = co_await s.runner.run(tarPath, args, -1, true);
        if (tar.exitCode != 0)
            co_return QStringLiteral("Node.js не распаковался: ") + QString::fromUtf8(tar.err).trimmed();
        if (!QFileInfo::exists(staging.path + QStringLiteral("/bin/node")))
            co_return QStringLiteral("Node.js не распаковался: в архиве нет bin/node");

        // The old copy goes aside first and comes back when the new one cannot take its place.
        const QString aside = own + QStringLiteral(".old-") + stamp;
        const bool hadOwn = QFileInfo::exists(own);
        if (hadOwn && !QDir().rename(own, aside))
            throw InstallError(QStringLiteral("не получилось убрать старую копию ") + own);
        if (!QDir().rename(staging.path, own)) {
            if (hadOwn)
                QDir().rename(aside, own);
            throw InstallError(QStringLiteral("не получилось положить Node.js в ") + own);
        }
        if (hadOwn)
            QDir(aside).removeRecursively();
        co_return std::nullopt;
    } catch (const InstallError &e) {
        co_return QStringLiteral("Node.js не получилось сохранить на диск: ") + e.message();
    } catch (const TimeoutError &) {
        co_return kNodeOffline;
    } catch (const DownloadError &e) {
        if (e.kind == DownloadError::Kind::tooLarge)
            co_return QStringLiteral("Node.js не скачался: сайт %1 прислал файл больше ожидаемого, "
                                     "скачивание остановлено. Попробуй позже.")
                .arg(site);
        co_return QStringLiteral("Node.js скачался не целиком: сайт %1 оборвал передачу. "
                                 "Нажми «Поставить офис» ещё раз.")
            .arg(site);
    } catch (const NetError &) {
        co_return kNodeOffline;
    }
}

// ===== The engine ======================================================================

bool MacOffice::hasEngine()
{
    const QString archive = setup().engineArchive;
    return !archive.isEmpty() && QFileInfo::exists(archive);
}

QString MacOffice::localToken(int port)
{
    const Setup s = setup();
    const std::optional<Json> config = readConfig(s.home);
    if (!config || configuredPort(*config, s.defaultPort) != port)
        return {};
    const auto token = config->find("token");
    return token == config->end() ? QString() : textFormOf(*token);
}

QCoro::Task<std::optional<int>> MacOffice::runningPort()
{
    const Setup s = setup();
    QList<int> ports{s.defaultPort};
    if (const std::optional<Json> config = readConfig(s.home)) {
        const std::optional<qint64> port = configuredPort(*config, s.defaultPort);
        if (port && *port > 0 && *port < 65536 && !ports.contains(int(*port)))
            ports << int(*port);
    }
    for (const int port : std::as_const(ports)) {
        try {
            QNetworkAccessManager net;
            QNetworkReply *reply =
                net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/ping").arg(port))));
            ReplyReader reader(reply);
            const int status = co_await reader.head(kPingLimitMs);
            for (;;) {
                const std::optional<QByteArray> piece = co_await reader.next(kPingLimitMs);
                if (!piece)
                    break;
            }
            if (status == 200)
                co_return port;
        } catch (...) {
            // Any failure on a port moves on to the next one.
            logPassedOver(lcEngine(), "no engine answered the ping", std::current_exception());
        }
    }
    co_return std::nullopt;
}

bool MacOffice::isHere(const QString &url)
{
    const QString host = QUrl(url).host();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

QCoro::Task<bool> MacOffice::updateIfStale()
{
    try {
        const Setup s = setup();
        if (!hasEngine() || s.home.isEmpty())
            co_return false;
        if (!QFileInfo::exists(s.home + QStringLiteral("/engine/server.mjs"))
            || !QFileInfo::exists(s.home + QStringLiteral("/config.json")))
            co_return false;
        const QString shipped = s.engineVersion.trimmed();
        const QString installed = readText(s.home + QStringLiteral("/engine/ENGINE_VERSION")).trimmed();
        if (shipped.isEmpty() || shipped == installed)
            co_return false;
        const Step quiet;
        co_return answeredOk(co_await install(quiet));
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<Json> MacOffice::install(Step step)
{
    const auto report = [&step](const QString &text) {
        if (step)
            step(text);
    };
    const Setup s = setup();
    if (!hasEngine())
        co_return failure(kNoEngine);
    if (s.home.isEmpty())
        throw InstallError(QStringLiteral("у приложения нет папки для данных"));

    report(QStringLiteral("ищу Node.js"));
    std::optional<NodeFound> found = co_await node();
    if (!found) {
        if (const std::optional<QString> error = co_await installNode(step))
            co_return failure(*error, true);
        found = co_await node();
        if (!found)
            co_return failure(kNodeUnusable, true);
    }

    report(QStringLiteral("распаковываю офис"));
    const QString engine = s.home + QStringLiteral("/engine");
    if (!QDir().mkpath(engine))
        throw InstallError(QStringLiteral("не получилось создать папку ") + engine);
    {
        const auto folder = privateFolder();
        const QString copy = folder->filePath(QStringLiteral("engine.tgz"));
        copyFile(s.engineArchive, copy);
        const QStringList args{QStringLiteral("-xzf"), copy, QStringLiteral("-C"), engine};
        const QString tarPath = tarOf(s);
        const ProcessOutcome tar = co_await s.runner.run(tarPath, args, -1, true);
        if (tar.exitCode != 0)
            co_return failure(QStringLiteral("офис не распаковался: ") + QString::fromUtf8(tar.err));
    }

    report(QStringLiteral("запускаю офис"));
    const QStringList args{engine + QStringLiteral("/install.mjs"), QStringLiteral("--home"), s.home,
                           QStringLiteral("--label"), kServiceLabel};
    const ProcessOutcome installer = co_await s.runner.run(found->path, args, -1, true);
    const QStringList lines = QString::fromUtf8(installer.out).trimmed().split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.startsWith(QLatin1Char('{')))
            continue;
        const QByteArray utf8 = line.toUtf8();
        Json answer = parseJson(utf8.cbegin(), utf8.cend());
        if (!answer.is_object())
            co_return failure(QStringLiteral("непонятный ответ установщика"));
        co_return answer;
    }
    co_return failure(QStringLiteral("установщик ничего не ответил: ") + QString::fromUtf8(installer.err).trimmed());
}

// ===== The AI coding tool ==============================================================

QCoro::Task<std::optional<QString>> MacOffice::claude()
{
    const Setup s = setup();
    QStringList places;
    if (!s.user.isEmpty())
        places << s.user + QStringLiteral("/.local/bin/claude") << s.user + QStringLiteral("/.claude/local/claude");
    places << s.claudePlaces;
    for (const QString &place : std::as_const(places)) {
        const QFileInfo info(place);
        if (info.exists() && !info.isDir())
            co_return place;
    }
    const QString lookup = QStringLiteral("command -v claude");
    const QString fromShell = co_await _shell(lookup);
    if (fromShell.isEmpty())
        co_return std::nullopt;
    co_return fromShell;
}

int MacOffice::cmp(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i) {
        const int x = left[i].toInt();
        const int y = right[i].toInt();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

bool MacOffice::canInstallClaude()
{
    return fetchable(setup().claudeScript);
}

QCoro::Task<std::optional<QString>> MacOffice::installClaude()
{
    const Setup s = setup();
    if (!fetchable(s.claudeScript))
        co_return kNoClaudeScript;
    std::unique_ptr<QTemporaryDir> folder;
    QString failedLine;
    bool offline = false;
    ProcessOutcome done;
    try {
        // The script arrives whole before anything runs: a cut connection runs nothing.
        folder = privateFolder();
        const QString script = folder->filePath(QStringLiteral("install.sh"));
        int status = 0;
        try {
            const std::function<void(qint64, qint64)> noProgress;
            status = co_await download(s.claudeScript, script, noProgress, nullptr);
        } catch (const TimeoutError &) {
            offline = true;
        } catch (const NetError &) {
            offline = true;
        }
        if (!offline && status != 200) {
            failedLine = QStringLiteral("сайт установщика ответил ошибкой %1").arg(status);
        } else if (!offline) {
            const QStringList args{script};
            done = co_await s.runner.run(s.bash, args, kClaudeLimitMs, false);
            if (done.timedOut)
                co_return kClaudeSlow;
        }
    } catch (const std::exception &e) {
        co_return QStringLiteral("Claude Code не поставился: ") + QString::fromUtf8(e.what());
    }
    if (co_await claude())
        co_return std::nullopt;
    if (offline || offlineCode(done.exitCode))
        co_return kClaudeOffline;
    if (failedLine.isEmpty())
        failedLine = lastLine(QString::fromUtf8(done.out) + QLatin1Char('\n') + QString::fromUtf8(done.err));
    if (failedLine.isEmpty())
        co_return kClaudeFailed;
    co_return kClaudeFailed + QStringLiteral(" (") + failedLine.left(160) + QLatin1Char(')');
}

QString MacOffice::loginScript(const QString &path)
{
    const QString quoted = shellQuoted(path);
    return QStringLiteral("#!/bin/sh\n"
                          "clear\n"
                          "echo \"Vekmora: вход в Claude. Сейчас откроется браузер — войди в свой аккаунт Claude.\"\n"
                          "echo\n")
        + quoted + QStringLiteral(" auth login || ") + quoted
        + QStringLiteral("\n"
                         "echo\n"
                         "echo \"Готово. Вернись в Vekmora, это окно можно закрыть.\"\n");
}

QCoro::Task<bool> MacOffice::openClaudeLogin()
{
    const std::optional<QString> path = co_await claude();
    if (!path)
        co_return false;
    const Setup s = setup();
    if (s.terminal.isEmpty())
        co_return false;
    // A fresh private folder each time; the one before goes.
    if (!lastLoginFolder().isEmpty())
        QDir(lastLoginFolder()).removeRecursively();
    lastLoginFolder().clear();
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vekmora-login-XXXXXX"));
    if (!folder.isValid())
        co_return false;
    folder.setAutoRemove(false);
    lastLoginFolder() = folder.path();
    const QString script = folder.filePath(QStringLiteral("claude-login.sh"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(loginScript(*path).toUtf8()) < 0
        || !file.flush())
        co_return false;
    file.close();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        co_return false;
    co_return s.runner.launch(s.terminal.first(), s.terminal.mid(1) << script);
}

QCoro::Task<bool> MacOffice::restartIfOurs(QString url)
{
    try {
        if (!isHere(url))
            co_return false;
        const Setup s = setup();
        if (s.home.isEmpty() || !QFileInfo::exists(s.home + QStringLiteral("/engine/server.mjs")))
            co_return false;
        const std::optional<Json> config = readConfig(s.home);
        if (!config)
            co_return false;
        const QUrl address(url);
        const int schemePort = address.scheme() == QLatin1String("https") ? 443 : 80;
        if (configuredPort(*config, s.defaultPort) != address.port(schemePort))
            co_return false;
        const Step quiet;
        co_return answeredOk(co_await install(quiet));
    } catch (...) {
        co_return false;
    }
}

} // namespace vek
