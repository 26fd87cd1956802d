#include "test_registry.h"

#include "api_kit.h"
#include "fake_http.h"
#include "manual_clock.h"
#include "temp_env.h"
#include "vek_office/core/engine/api.h"
#include "vek_office/core/engine/demo.h"
#include "vek_office/core/engine/relay.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrlQuery>

#include <atomic>

using namespace apitest;
using vektest::settle;
using vek::FailureKind;
using vek::Json;
using vek::VekApi;
using vektest::FakeHttpServer;
using vektest::Recorded;
using vektest::Reply;

namespace {

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) & 0xFF);
    return bytes;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under a folder, as paths relative to it.
QStringList filesUnder(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(root).relativeFilePath(it.next()));
    out.sort();
    return out;
}

QString queryItem(const Recorded &request, const QString &key)
{
    return QUrlQuery(QString::fromLatin1(request.rawQuery).replace(QLatin1Char('+'), QLatin1Char(' ')))
        .queryItemValue(key, QUrl::FullyDecoded);
}

bool isRising(const QList<double> &values)
{
    for (qsizetype i = 1; i < values.size(); ++i)
        if (values[i] <= values[i - 1])
            return false;
    return true;
}

// What liteVideo reported through its status callback.
struct LiteLog {
    QStringList texts;
    QList<std::optional<double>> fractions;
    VekApi::LiteStatus callback()
    {
        return [this](const QString &text, std::optional<double> fraction) {
            texts.append(text);
            fractions.append(fraction);
        };
    }
};

const VekApi::LiteStatus ignoreStatus = [](const QString &, std::optional<double>) {};

const QString kPreparing = QStringLiteral("Готовлю ролик для просмотра…");
const QString kPreparingLong = QStringLiteral("Готовлю ролик для просмотра. Длинное видео занимает пару минут…");
const QString kLoading = QStringLiteral("Загружаю ролик");

} // namespace

class TestApiFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<vektest::TempEnv> m_env;
    std::unique_ptr<FakeHttpServer> m_server;

    VekApi api() const { return VekApi(m_server->baseUrl(), QStringLiteral("tok")); }
    QString filesRoot() const { return VekApi::privateTempDir() + QStringLiteral("/vek-files"); }

    // The engine's light copy: ready after readyAfter polls, cut in parts of a fixed
    // pattern; failures[n] tries of part n fail before it answers.
    void serveLite(int readyAfter, const QByteArray &video, int parts, const QByteArray &idJson,
                   std::shared_ptr<QList<int>> failures = {})
    {
        auto polls = std::make_shared<std::atomic<int>>(0);
        auto fails = failures ? failures : std::make_shared<QList<int>>(QList<int>(parts, 0));
        auto tries = std::make_shared<std::vector<std::atomic<int>>>(size_t(parts));
        const qsizetype partSize = (video.size() + parts - 1) / parts;
        m_server->route("GET", "/api/lite", [=](const Recorded &request) {
            const QString part = queryItem(request, QStringLiteral("part"));
            if (part.isEmpty()) {
                if (++*polls <= readyAfter)
                    return Reply::json(R"({"ready":false})");
                QByteArray ready = R"({"ready":true,"parts":)" + QByteArray::number(parts)
                    + R"(,"size":)" + QByteArray::number(video.size());
                if (!idJson.isEmpty())
                    ready += R"(,"id":)" + idJson;
                return Reply::json(ready + "}");
            }
            const int n = part.toInt();
            if ((*tries)[n]++ < fails->value(n))
                return Reply::json(R"({"error":"later"})", 503);
            Reply reply = Reply::json(video.mid(n * partSize, partSize));
            reply.contentType = "video/mp4";
            return reply;
        });
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<vektest::TempEnv>();
        m_server = std::make_unique<FakeHttpServer>();
    }
    void cleanup()
    {
        dropClosedClients();
        m_server.reset();
        m_env.reset();
    }

    void uploadFileStreamsWithRisingProgress()
    {
        m_server->route("POST", "/api/upload", Reply::json(R"({"path":"/up/x.bin"})"));
        const QByteArray content = pattern(3 * 1024 * 1024 + 17);
        const QString path = writeFile(m_env->tempDir() + "/x.bin", content);
        QList<double> progress;
        const Json reply = settle(api().uploadFile(path, QStringLiteral("мой файл.bin"), content.size(),
                                                   [&](double f) { progress.append(f); }));
        QCOMPARE(reply.value("path", ""), std::string("/up/x.bin"));
        QVERIFY(!progress.isEmpty());
        QVERIFY(isRising(progress));
        QCOMPARE(progress.last(), 1.0);
        const Recorded sent = m_server->requests("/api/upload").value(0);
        QVERIFY(sent.body == content);
        QCOMPARE(sent.header("content-length"), QByteArray::number(content.size()));
        QCOMPARE(sent.header("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(queryItem(sent, "name"), QStringLiteral("мой файл.bin"));

        // An empty file goes up without a single progress report.
        progress.clear();
        const QString empty = writeFile(m_env->tempDir() + "/empty.bin", {});
        settle(api().uploadFile(empty, "empty.bin", 0, [&](double f) { progress.append(f); }));
        QVERIFY(progress.isEmpty());

        // A file whose length is not the one announced is refused before sending.
        const auto refusal = refusalIn(failureOf(api().uploadFile(path, "x.bin", 10, {})));
        QVERIFY(refusal);
        QCOMPARE(refusal->status(), std::nullopt);
        QCOMPARE(m_server->count("/api/upload"), 2);
    }

    void uploadAndIcon()
    {
        m_server->route("POST", "/api/upload", Reply::json(R"({"path":"/up/p.jpg"})"));
        m_server->route("POST", "/api/icon", Reply::json(R"({"icon":"custom-1"})"));
        const Json stored = settle(api().upload("JPEG", "image/jpeg"));
        QCOMPARE(stored.value("path", ""), std::string("/up/p.jpg"));
        QCOMPARE(m_server->requests("/api/upload").value(0).header("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(settle(api().uploadIcon("PNG")), QStringLiteral("custom-1"));
        QCOMPARE(m_server->requests("/api/icon").value(0).header("content-type"), QByteArray("image/png"));

        m_server->route("POST", "/api/upload", Reply::json(R"(["not", "an object"])"));
        QCOMPARE(vek::failureKind(failureOf(api().upload("x", "text/plain"))), FailureKind::other);
    }

    void relayRefusesLargeFilesBeforeSending()
    {
        const VekApi relayApi(VekApi::relayBase(), "tok", std::make_shared<vek::Relay>("tok"));
        const QString big = writeFile(m_env->tempDir() + "/big.bin", pattern(VekApi::relayUploadLimit + 1));
        const auto refusal = refusalIn(failureOf(relayApi.uploadFile(big, "big.bin", VekApi::relayUploadLimit + 1, {})));
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("Файл больше 6 МБ: через облако не пройдёт. Отправь, когда телефон "
                                                    "в одной сети с компьютером, где работает офис."));
        QCOMPARE(refusal->status(), std::nullopt);
    }

    void sampleHasNoFiles()
    {
        const VekApi sample(QStringLiteral("http://localhost:4777"), "tok", {}, std::make_shared<vek::DemoOffice>());
        const QString path = writeFile(m_env->tempDir() + "/a.bin", "a");
        for (const std::exception_ptr &failure :
             {failureOf(sample.upload("x", "text/plain")), failureOf(sample.uploadIcon("x")),
              failureOf(sample.uploadFile(path, "a.bin", 1, {})), failureOf(sample.download("/a", "a.bin"))}) {
            const auto refusal = refusalIn(failure);
            QVERIFY(refusal);
            QCOMPARE(refusal->message(), QString::fromUtf8(vek::kSampleText));
            QCOMPARE(refusal->status(), std::optional<int>(403));
        }
        QCOMPARE(settle(sample.browserFrame("t1", 0)).has_value(), false);
    }

    void downloadNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kept"); // empty: refused
        QTest::newRow("plain") << "отчёт.pdf" << "отчёт.pdf";
        QTest::newRow("climbing") << "../../../.bashrc" << ".bashrc";
        QTest::newRow("absolute") << "/etc/passwd" << "passwd";
        QTest::newRow("backslashes") << "..\\..\\evil.txt" << "evil.txt";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("dot") << "." << "";
        QTest::newRow("dot dot") << "a/.." << "";
        QTest::newRow("folder") << "dir/" << "";
        QTest::newRow("new line") << "a\nb.txt" << "";
        QTest::newRow("control") << QStringLiteral("a\x01.txt") << "";
        QTest::newRow("right-to-left override") << QStringLiteral("invoice\u202Efdp.exe") << "";
        QTest::newRow("zero-width space") << QStringLiteral("a\u200B.txt") << "";
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFFa.txt") << "";
        QTest::newRow("language tag") << (QStringLiteral("a") + QString::fromUcs4(U"\U000E0001") + QStringLiteral(".txt")) << "";
        QTest::newRow("line separator") << QStringLiteral("a\u2028b.txt") << "";
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b.txt") << "";
        QTest::newRow("right-to-left letters") << QStringLiteral("\u05D0\u05D1.txt") << QStringLiteral("\u05D0\u05D1.txt");
        // Look-alikes: blanks fold into one space, a name of blanks and marks alone is none.
        QTest::newRow("60 spaces before .exe") << (QStringLiteral("отчёт.pdf") + QString(60, u' ') + QStringLiteral(".exe"))
                                               << QStringLiteral("отчёт.pdf .exe");
        QTest::newRow("Hangul fillers before .exe")
            << (QStringLiteral("отчёт.pdf") + QString(40, QChar(0x3164)) + QStringLiteral(".exe")) << QStringLiteral("отчёт.pdf .exe");
        QTest::newRow("Braille blanks before .exe")
            << (QStringLiteral("photo.jpg") + QString(40, QChar(0x2800)) + QStringLiteral(".scr")) << QStringLiteral("photo.jpg .scr");
        QTest::newRow("other blanks") << QStringLiteral("a\u00A0\u3000\u2003b.txt") << QStringLiteral("a b.txt");
        QTest::newRow("blanks at both ends") << QStringLiteral("  \u3164отчёт  .pdf \u2800") << QStringLiteral("отчёт .pdf");
        QTest::newRow("only Hangul fillers") << QString(20, QChar(0x3164)) << "";
        QTest::newRow("only Braille blanks") << QString(20, QChar(0x2800)) << "";
        QTest::newRow("a lone space") << " " << "";
        QTest::newRow("50 combining marks") << QString(50, QChar(0x0301)) << "";
        QTest::newRow("marks on a space") << (QStringLiteral(" ") + QString(10, QChar(0x0301))) << "";
        QTest::newRow("a letter under 50 marks") << (QStringLiteral("a") + QString(50, QChar(0x0301)) + QStringLiteral(".txt"))
                                                 << (QStringLiteral("a") + QString(4, QChar(0x0301)) + QStringLiteral(".txt"));
        QTest::newRow("private use") << QStringLiteral("a\uE000.txt") << "";
        QTest::newRow("private use beyond the first plane") << (QString::fromUcs4(U"\U000F0000") + QStringLiteral(".txt")) << "";
        QTest::newRow("unassigned") << QStringLiteral("a\u0378.txt") << "";
        QTest::newRow("joiner between Latin letters") << QStringLiteral("pay\u200Dpal.html") << "";
        QTest::newRow("non-joiner between Cyrillic letters") << QStringLiteral("сбер\u200Cбанк.html") << "";
        QTest::newRow("a joiner at the end") << QStringLiteral("\U0001F468\u200D.png") << "";
        // Ordinary names in any script stay as they are.
        const QStringList ordinary{
            QStringLiteral("Отчёт за март 2024.docx"),
            QStringLiteral("会议纪要.pdf"),
            QStringLiteral("見積書 第2版.xlsx"),
            QStringLiteral("보고서.hwp"),
            QStringLiteral("تقرير المبيعات.pdf"),
            QStringLiteral("می\u200Cخواهم.txt"),            // Persian, a non-joiner inside a word
            QStringLiteral("रिपोर्ट.pdf"),
            QStringLiteral("\u0915\u094D\u200D\u0937.txt"), // Devanagari, a joiner after a virama
            QStringLiteral("Tie\u0302\u0301ng Vie\u0323\u0302t.txt"),
            QStringLiteral("\U0001F389 праздник.png"),
            QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467.jpg"),
            QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308.png"),
            QStringLiteral("\u2764\uFE0F.txt"),
            QStringLiteral("Ελληνικά-αρχεία_v2 (1).tar.gz"),
        };
        for (const QString &name : ordinary)
            QTest::newRow(qPrintable(QStringLiteral("ordinary: ") + name)) << name << name;
    }
    // A name from outside never leads the file out of its own fresh folder.
    void downloadNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, kept);
        m_server->route("GET", "/api/file", Reply::text("content"));
        QCoro::Task<QString> task = api().download("/Users/me/x", name);
        if (kept.isEmpty()) {
            const auto refusal = refusalIn(failureOf(std::move(task)));
            QVERIFY(refusal);
            QCOMPARE(refusal->message(), QStringLiteral("Недопустимое имя файла"));
            QCOMPARE(m_server->count("/api/file"), 0);
            return;
        }
        const QString local = settle(std::move(task));
        QCOMPARE(QFileInfo(local).fileName(), kept);
        QCOMPARE(QFileInfo(QFileInfo(local).absolutePath()).absolutePath(), QFileInfo(filesRoot()).absoluteFilePath());
        QCOMPARE(readFile(local), QByteArray("content"));
        QCOMPARE(filesUnder(m_env->root()).filter(QStringLiteral(".part")), QStringList());
        QCOMPARE(queryItem(m_server->requests("/api/file").value(0), "path"), QStringLiteral("/Users/me/x"));
        for (const QString &dir : {VekApi::privateTempDir(), filesRoot()})
            QVERIFY(QFileInfo(dir).permissions()
                    == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                        | QFile::ExeUser));
    }

    void downloadProgress()
    {
        const QByteArray content = pattern(2 * 1024 * 1024);
        Reply file = Reply::json(content);
        file.contentType = "application/octet-stream";
        m_server->route("GET", "/api/file", file);
        QList<double> progress;
        const QString first = settle(api().download("/a", "a.bin", [&](double f) { progress.append(f); }));
        QVERIFY(readFile(first) == content);
        QVERIFY(!progress.isEmpty());
        QVERIFY(isRising(progress));
        QCOMPARE(progress.last(), 1.0);

        // Without a length the file is written all the same, without progress; a second
        // download of the same name gets a folder of its own.
        Reply chunked = file;
        chunked.framing = Reply::Framing::chunked;
        m_server->route("GET", "/api/file", chunked);
        progress.clear();
        const QString second = settle(api().download("/a", "a.bin", [&](double f) { progress.append(f); }));
        QVERIFY(readFile(second) == content);
        QVERIFY(progress.isEmpty());
        QVERIFY(first != second);
    }

    void downloadFailures()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        m_server->route("GET", "/api/file", Reply::json(R"({"error":"Нет такого файла"})", 404));
        const auto refusal = refusalIn(failureOf(api().download("/a", "a.bin")));
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("Нет такого файла"));
        QCOMPARE(refusal->status(), std::optional<int>(404));

        Reply late = Reply::text("x");
        late.gate = std::make_shared<vektest::ReplyGate>(); // never answered
        m_server->route("GET", "/api/file", late);
        QCoro::Task<QString> task = api().download("/a", "b.bin");
        QVERIFY(m_server->waitForRequests("/api/file", 2));
        clock.advance(15'000);
        QCOMPARE(vek::failureKind(failureOf(std::move(task))), FailureKind::timeout);

        Reply cut = Reply::text(pattern(100'000));
        cut.dropAfterHead = true;
        m_server->route("GET", "/api/file", cut);
        QCOMPARE(vek::failureKind(failureOf(api().download("/a", "c.bin"))), FailureKind::other);
        // Nothing half written is left behind, under any name.
        QCOMPARE(filesUnder(filesRoot()), QStringList());
    }

    void liteVideoPollsRetriesAndReuses()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        const QByteArray video = pattern(3000);
        auto failures = std::make_shared<QList<int>>(QList<int>{0, 2, 0}); // the second piece fails twice
        serveLite(7, video, 3, R"("../../etc/evil id")", failures);
        const vek::Query query{{"f", "/v/ролик.mp4"}};
        LiteLog log;
        QCoro::Task<QString> task = api().liteVideo(query, [] { return true; }, log.callback());
        QVERIFY(drive(task, clock, 3'000));
        const QString local = settle(std::move(task));

        QVERIFY(readFile(local) == video);
        QCOMPARE(QFileInfo(local).absolutePath(), QFileInfo(VekApi::privateTempDir()).absoluteFilePath());
        QVERIFY(QFileInfo(local).fileName().startsWith("vek-lite-"));
        QVERIFY(QFileInfo(local).fileName().endsWith("-3000.mp4"));
        QVERIFY(!local.contains("evil"));
        QCOMPARE(log.texts, (QStringList{kPreparing, kPreparingLong, kLoading, kLoading, kLoading}));
        QCOMPARE(log.fractions, (QList<std::optional<double>>{std::nullopt, std::nullopt, 0.0, 1.0 / 3, 2.0 / 3}));
        QCOMPARE(m_server->count("/api/lite"), 8 + 3 + 2);
        QCOMPARE(filesUnder(VekApi::privateTempDir()), QStringList{QFileInfo(local).fileName()});

        // Opened again: the finished copy is used as it stands.
        m_server->clearLog();
        QCoro::Task<QString> again = api().liteVideo(query, [] { return true; }, ignoreStatus);
        QVERIFY(drive(again, clock, 3'000));
        QCOMPARE(settle(std::move(again)), local);
        QCOMPARE(m_server->count("/api/lite"), 1);
    }

    // Without an id the copy is named after the query, so it is found again; a copy of
    // the wrong length is fetched anew.
    void liteVideoWithoutId()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        const QByteArray video = pattern(1000);
        serveLite(0, video, 2, {});
        const vek::Query query{{"f", "/v/a.mp4"}};
        QCoro::Task<QString> first = api().liteVideo(query, [] { return true; }, ignoreStatus);
        QVERIFY(drive(first, clock, 3'000));
        const QString local = settle(std::move(first));
        writeFile(local, "short");

        QCoro::Task<QString> second = api().liteVideo(query, [] { return true; }, ignoreStatus);
        QVERIFY(drive(second, clock, 3'000));
        QCOMPARE(settle(std::move(second)), local);
        QVERIFY(readFile(local) == video);
        QCOMPARE(m_server->count("/api/lite"), 2 * (1 + 2));
    }

    void liteVideoFailures()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        const vek::Query query{{"f", "/v/a.mp4"}};
        const auto refusalOfRun = [&](std::function<bool()> wanted) {
            QCoro::Task<QString> task = api().liteVideo(query, wanted, ignoreStatus);
            if (!drive(task, clock, 3'000))
                return std::optional<vek::VekApiError>();
            return refusalIn(failureOf(std::move(task)));
        };

        // A part that fails three times ends the copy.
        serveLite(0, pattern(900), 3, R"("v1")", std::make_shared<QList<int>>(QList<int>{0, 3, 0}));
        auto refusal = refusalOfRun([] { return true; });
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("Связь оборвалась на загрузке"));
        QCOMPARE(refusal->status(), std::nullopt);

        // No longer wanted between parts: cancelled, and nothing is renamed into place.
        serveLite(0, pattern(900), 3, R"("v2")");
        int asked = 0;
        refusal = refusalOfRun([&] { return ++asked < 4; });
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("отменено"));

        // No longer wanted while the engine prepares: the copy was not made in time.
        serveLite(1'000, pattern(900), 3, R"("v3")");
        asked = 0;
        refusal = refusalOfRun([&] { return ++asked < 3; });
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("Компьютер не успел подготовить ролик"));
        QCOMPARE(refusal->status(), std::nullopt);

        QCOMPARE(filesUnder(VekApi::privateTempDir()), QStringList());
    }

    void browserFrames()
    {
        Reply frame = Reply::text("JPEG");
        frame.contentType = "image/jpeg";
        frame.headers = {{"x-seq", "41"}};
        m_server->route("GET", "/api/browser/frame", frame);
        const auto got = settle(api().browserFrame("tab 1", 40));
        QVERIFY(got);
        QCOMPARE(got->picture, QByteArray("JPEG"));
        QCOMPARE(got->seq, 41);
        const Recorded sent = m_server->requests("/api/browser/frame").value(0);
        QCOMPARE(sent.rawQuery, QByteArray("tab=tab+1&after=40&wait=4000"));

        frame.headers = {{"x-seq", "soon"}};
        m_server->route("GET", "/api/browser/frame", frame);
        QCOMPARE(settle(api().browserFrame("t", 0))->seq, 0);

        m_server->route("GET", "/api/browser/frame", Reply::json("{}", 204));
        QCOMPARE(settle(api().browserFrame("t", 0)).has_value(), false);

        m_server->route("GET", "/api/browser/frame", Reply::json("{}", 410));
        const auto refusal = refusalIn(failureOf(api().browserFrame("t", 0)));
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("вкладка закрыта"));
        QCOMPARE(refusal->status(), std::optional<int>(410));
    }

    void revealAndInfo()
    {
        m_server->route("POST", "/api/file/reveal", Reply::json(R"({"ok":true})"));
        m_server->route("GET", "/api/file/info", Reply::json(R"({"size":5})"));
        settle(api().reveal("/a b", true));
        QCOMPARE(m_server->requests("/api/file/reveal").value(0).body, QByteArray(R"({"path":"/a b","open":true})"));
        QCOMPARE(settle(api().fileInfo("/a b")).value("size", 0), 5);
        QCOMPARE(m_server->requests("/api/file/info").value(0).rawQuery, QByteArray("path=%2Fa+b"));
    }

    void pictures()
    {
        m_server->route("GET", "/icons/a.png", Reply::text("PNG"));
        QCOMPARE(settle(api().picture(api().iconUrl("a"))), QByteArray("PNG"));
        const auto refusal = refusalIn(failureOf(api().picture(api().iconUrl("none"))));
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("картинка не пришла"));
        QCOMPARE(refusal->status(), std::nullopt);
    }
};

VEK_TEST(TestApiFiles)
#include "tst_api_files.moc"
