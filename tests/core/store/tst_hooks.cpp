#include "store_kit.h"

#include "vek_office/core/store/hooks.h"
#include "vek_office/core/store/video_review.h"

using vek::Json;
using namespace storetest;

namespace {

vek::VekTask doneTask(const QString &id, const QString &result, qint64 finishedAt = 1000)
{
    vek::VekTask t;
    t.id = id;
    t.agentId = QStringLiteral("hooks");
    t.status = QStringLiteral("done");
    t.result = result;
    t.createdAt = 1;
    t.finishedAt = finishedAt;
    return t;
}

QString firstLineStub(const QString &text)
{
    return text.section(u'\n', 0, 0);
}

QList<vek::HookSet> parse(const QString &result)
{
    return vek::parseTaskHooks(doneTask("t1", result), firstLineStub);
}

vek::VideoItem video(const QString &name, std::optional<QString> status, qint64 reviewAt)
{
    vek::VideoItem v;
    v.file = QStringLiteral("ready/clip.mp4");
    v.project = QStringLiteral("cafe");
    v.name = name;
    v.status = status;
    v.reviewAt = reviewAt;
    return v;
}

const QString kTable = QStringLiteral("## Хуки для кофейни\n"
                                      "| № | Фраза | Кадр | Оценка |\n"
                                      "|---|---|---|---|\n"
                                      "| **1.** | Утро начинается | 0:01 | |\n"
                                      "| 2 | **Кофе за 5 минут** | 0:03 | 🔥 |\n"
                                      "| — | Зерно к зерну | | норм |\n");

// A store online to a fake engine that accepts every post unless told otherwise.
struct Studio {
    World world;
    vektest::FakeHttpServer engine;
    std::unique_ptr<vek::VekStore> store = world.store();

    Studio()
    {
        store->api = vek::VekApi(engine.baseUrl(), QString());
        store->conn = vek::Conn::online;
        for (const char *path : {"/api/hooks/pick", "/api/hooks/done", "/api/videos/review", "/api/ask", "/api/trends/refresh"})
            engine.route("POST", path, vektest::Reply::json(R"({"ok":true})"));
    }
    ~Studio()
    {
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Json body(const QByteArray &path, int n = 0) const
    {
        const QByteArray raw = engine.requests(path).at(n).body;
        return Json::parse(raw.constData(), raw.constData() + raw.size());
    }
    QString feedTop() const { return store->feed.isEmpty() ? QString() : store->feed.first().text; }
};

} // namespace

class HooksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesATable()
    {
        const QList<vek::HookSet> sets = parse(kTable);
        QCOMPARE(sets.size(), 1);
        const vek::HookSet &set = sets.first();
        QCOMPARE(set.key, QStringLiteral("t1#0"));
        QCOMPARE(set.agentId, QStringLiteral("hooks"));
        QCOMPARE(set.title, QStringLiteral("Хуки для кофейни"));
        QCOMPARE(set.at, 1000);
        QCOMPARE(set.hooks.size(), 3);
        QCOMPARE(set.hooks[0], (vek::Hook{"1", "Утро начинается", "0:01", "", true})); // bold number
        QCOMPARE(set.hooks[1], (vek::Hook{"2", "Кофе за 5 минут", "0:03", "🔥", true}));
        QCOMPARE(set.hooks[2], (vek::Hook{"—", "Зерно к зерну", "", "норм", false}));
    }

    void tableRules_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("sets");
        QTest::addColumn<int>("hooks");
        const QString rows = QStringLiteral("| 1 | a |\n| 2 | b |\n| 3 | c |\n");
        QTest::newRow("# and хук qualify") << "| # | Хук |\n|--|--|\n" + rows << 1 << 3;
        QTest::newRow("n column") << "| N | Фраза дня |\n| :-- | --- |\n" + rows << 1 << 3;
        QTest::newRow("Номер is no number column") << "| Номер | Фраза |\n|---|---|\n" + rows << 0 << 0;
        QTest::newRow("no phrase column") << "| № | Текст |\n|---|---|\n" + rows << 0 << 0;
        QTest::newRow("two rows give none") << "| № | Фраза |\n|---|---|\n| 1 | a |\n| 2 | b |\n" << 0 << 0;
        QTest::newRow("no separator row") << "| № | Фраза |\n" + rows << 0 << 0;
        QTest::newRow("short rows are skipped")
            << "| № | Фраза |\n|---|---|\n| 1 | a |\n| 2 |\n| 3 | c |\n" << 1 << 2;
        QTest::newRow("indented table, CR LF")
            << "  | № | Фраза |\r\n  |---|---|\r\n  | 1 | a |\r\n  | 2 | b |\r\n  | 3 | c |\r\n" << 1 << 3;
        QTest::newRow("a line ends the table")
            << "| № | Фраза |\n|---|---|\n| 1 | a |\n| 2 | b |\ntext\n| 3 | c |\n" << 0 << 0;
    }
    void tableRules()
    {
        QFETCH(QString, result);
        QFETCH(int, sets);
        QFETCH(int, hooks);
        const QList<vek::HookSet> got = parse(result);
        QCOMPARE(got.size(), sets);
        if (sets)
            QCOMPARE(got.first().hooks.size(), hooks);
    }

    void titlesAndKeys()
    {
        const QString rows = QStringLiteral("|---|---|\n| 1 | a |\n| 2 | b |\n| 3 | c |\n");
        // Two tables under one heading share it; a later heading takes over.
        const QList<vek::HookSet> sets = parse("### Набор **A**\n| № | Хук |\n" + rows + "\n| № | Хук |\n" + rows
                                               + "# `B`\n| № | Хук |\n" + rows);
        QCOMPARE(sets.size(), 3);
        QCOMPARE(sets[0].key, QStringLiteral("t1#0"));
        QCOMPARE(sets[1].key, QStringLiteral("t1#1"));
        QCOMPARE(sets[2].key, QStringLiteral("t1#2"));
        QCOMPARE(sets[0].title, QStringLiteral("Набор A"));
        QCOMPARE(sets[1].title, QStringLiteral("Набор A"));
        QCOMPARE(sets[2].title, QStringLiteral("B"));

        // Without a heading the title is the first meaningful line, cut to 70.
        const QString longLine(100, u'x');
        const QList<vek::HookSet> untitled = parse(longLine + "\n| № | Хук |\n" + rows);
        QCOMPARE(untitled.first().title, QString(70, u'x'));
    }

    void onlyDoneTasksNewestFirst()
    {
        vek::VekTask running = doneTask("run", kTable);
        running.status = QStringLiteral("running");
        vek::VekTask old = doneTask("old", kTable, 10);
        vek::VekTask created = doneTask("new", kTable, 0);
        created.finishedAt.reset();
        created.createdAt = 50;
        const QList<vek::HookSet> sets = vek::parseHooks({old, running, created}, firstLineStub);
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0].key, QStringLiteral("new#0"));
        QCOMPARE(sets[0].at, 50);
        QCOMPARE(sets[1].key, QStringLiteral("old#0"));
    }

    void matchWords()
    {
        QCOMPARE(vek::hookWords("Итоги: 5 привычек, 1 000 000 просмотров"),
                 (QSet<QString>{"привы", "10000", "просм"}));
        QCOMPARE(vek::hkNorm("Ёж 2.500 и 1,5 и 1 0000"), QStringLiteral("еж 2500 и 1,5 и 1 0000"));
        QCOMPARE(vek::hookWords("Ролик: 42 хуки daris"), (QSet<QString>{"42"}));
    }

    void matchesApprovedVideos()
    {
        vek::HookSet set;
        set.title = QStringLiteral("Привычки и просмотры");
        set.at = 5000;
        const QList<vek::VideoItem> before{video("Просмотры и привычки", "approved", 4999)};
        QVERIFY(!vek::hookVideo(set, before));
        const QList<vek::VideoItem> videos{video("Просмотры и привычки", "rework", 6000),
                                           video("Привычки богачей", "approved", 6000),
                                           video("Просмотры и привычки", "approved", 5000)};
        QCOMPARE(vek::hookVideo(set, videos), &videos[2]);
        // A one-word title needs one shared word.
        set.title = QStringLiteral("Привычки");
        QCOMPARE(vek::hookVideo(set, videos), &videos[1]);
        set.title = QStringLiteral("итоги");
        QVERIFY(!vek::hookVideo(set, videos));
    }

    void closingReasons_data()
    {
        QTest::addColumn<QString>("done");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("why");
        const qint64 old = vek::kHookSetLifeMs + 1;
        QTest::newRow("waiting") << "" << false << false << qint64(0) << "";
        QTest::newRow("reopened beats everything") << R"({"open":true})" << true << true << old << "";
        QTest::newRow("closed by hand") << R"({"done":true})" << true << true << old << "закрыт вручную";
        QTest::newRow("closed with a reason") << R"({"done":true,"why":"дубль"})" << false << false << qint64(0) << "дубль";
        QTest::newRow("marked in the table") << "" << true << true << old << "хук №2 уже выбран в чате";
        QTest::newRow("approved video") << "" << false << true << old << "ролик утверждён: Кофе за минуту";
        QTest::newRow("exactly 72 hours still waits") << "" << false << false << vek::kHookSetLifeMs << "";
        QTest::newRow("older than 72 hours") << "" << false << false << old << "старше 3 суток";
    }
    void closingReasons()
    {
        QFETCH(QString, done);
        QFETCH(bool, picked);
        QFETCH(bool, approved);
        QFETCH(qint64, age);
        QFETCH(QString, why);
        vek::HookSet set;
        set.title = QStringLiteral("Кофе за минуту");
        set.at = 1'000'000;
        set.hooks = {vek::Hook{"1", "a", "", "", false}, vek::Hook{"2", "b", "", picked ? "выбран автором" : "", false}};
        QList<vek::VideoItem> videos;
        if (approved)
            videos.append(video("Кофе за минуту", "approved", 2'000'000));
        const Json entry = done.isEmpty() ? Json() : Json::parse(done.toStdString());
        const auto got = vek::hookClosedWhy(set, done.isEmpty() ? nullptr : &entry, videos, set.at + age);
        QCOMPARE(got.value_or(QString()), why);
    }

    void openSetsInTheStore()
    {
        Studio s;
        const qint64 now = vek::Clock::get()->nowMs();
        const QString rows = QStringLiteral("| № | Хук |\n|---|---|\n| 1 | a |\n| 2 | b |\n| 3 | c |\n");
        s.store->tasks = {doneTask("new", QString(100, u'x') + "\n" + rows, now - 1000),
                          doneTask("old", "# Старый\n" + rows, now - vek::kHookSetLifeMs - 1)};
        const QList<vek::HookSet> sets = s.store->hookSets();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0].title, QString(70, u'x'));
        QCOMPARE(s.store->openHookSets(), 1); // the old one is stale

        QCoro::waitFor(s.store->setHookDone(sets[0], true));
        QCOMPARE(s.store->openHookSets(), 0);
        QCOMPARE(s.store->hookClosedWhy(sets[0]).value_or(QString()), QStringLiteral("закрыт вручную"));
        QVERIFY(s.body("/api/hooks/done") == Json::parse(R"({"key":"new#0","done":true})"));
        // Reopened by hand: waits again, however old.
        QCoro::waitFor(s.store->setHookDone(sets[1], false));
        QCOMPARE(s.store->openHookSets(), 1);
    }

    void pickingAHook()
    {
        Studio s;
        vek::HookSet set;
        set.key = QStringLiteral("t9#0");
        set.agentId = QStringLiteral("hooks");
        set.title = QStringLiteral("Кофе");
        const vek::Hook hook{"2", "Утро с кофе", "", "", false};
        QCoro::waitFor(s.store->pickHook(set, hook));
        QVERIFY(s.body("/api/hooks/pick") == Json::parse(R"({"key":"t9#0","n":"2","phrase":"Утро с кофе"})"));
        QVERIFY(*s.store->hookPicks.find("t9#0") == Json::parse(R"({"n":"2","phrase":"Утро с кофе"})"));
        const Json ask = s.body("/api/ask");
        QVERIFY(ask["agentId"] == "hooks");
        QVERIFY(ask["label"] == "Выбран хук");
        QCOMPARE(vek::toQString(ask["text"].get<std::string>()),
                 QStringLiteral("Выбираю хук №2 (Кофе): «Утро с кофе». Работаем с ним дальше; передай "
                                "сценаристу/монтажёру, кому он нужен."));
    }

    void reviewingVideos()
    {
        Studio s;
        s.store->videos = {video("Утро", std::nullopt, 0)};
        QCoro::waitFor(s.store->reviewVideo(s.store->videos.first(), "rework", ""));
        QVERIFY(s.body("/api/videos/review") == Json::parse(R"({"f":"ready/clip.mp4","status":"rework","note":""})"));
        QCOMPARE(s.store->videos.first().status, QStringLiteral("rework"));
        QVERIFY(s.body("/api/ask")["agentId"] == "editor");
        QVERIFY(vek::toQString(s.body("/api/ask")["text"].get<std::string>()).contains("без комментария — уточни у автора"));
        QCOMPARE(s.feedTop(), QStringLiteral("На доработку: Утро → Марку"));
        QCOMPARE(s.store->feed.first().agentId, QStringLiteral("editor"));

        // The quick approval: the review is sent, only a feed line follows.
        QCoro::waitFor(s.store->reviewVideo(s.store->videos.first(), "approved", "", false));
        QCOMPARE(s.engine.requests("/api/videos/review").size(), 2);
        QCOMPARE(s.engine.requests("/api/ask").size(), 1);
        QCOMPARE(s.feedTop(), QStringLiteral("Утверждён без публикации: Утро"));
        QCOMPARE(s.store->videos.first().status, QStringLiteral("approved"));

        // A refused review post gives its error, puts the mark back, asks nobody, and the
        // failure becomes a feed line.
        s.engine.route("POST", "/api/videos/review", vektest::Reply::json(R"({"error":"занято"})", 409));
        QCOMPARE(QCoro::waitFor(s.store->reviewVideo(s.store->videos.first(), "new", "")), QStringLiteral("занято"));
        QCOMPARE(s.store->videos.first().status, QStringLiteral("approved"));
        QCOMPARE(s.feedTop(), QStringLiteral("Не получилось: занято"));
        QCoro::waitFor(s.store->reviewVideo(s.store->videos.first(), "rework", "звук"));
        QCOMPARE(s.store->videos.first().status, QStringLiteral("approved"));
        QCOMPARE(s.engine.requests("/api/ask").size(), 1);
    }

    void loadingVideosAndTrends()
    {
        Studio s;
        s.engine.route("GET", "/api/videos", vektest::Reply::json(R"([{"f":"a.mp4","name":"A"},{"f":"b.mp4"}])"));
        s.engine.route("GET", "/api/trends", vektest::Reply::json(R"({"running":true,"latest":{"at":5}})"));
        QCoro::waitFor(s.store->loadVideos());
        QCOMPARE(s.store->videos.size(), 2);
        s.engine.route("GET", "/api/videos", vektest::Reply::json(R"([{"f":"c.mp4"},{"name":"no file"}])"));
        QCoro::waitFor(s.store->loadVideos());
        QCOMPARE(s.store->videos.size(), 2); // a bad item keeps the old list
        s.engine.route("GET", "/api/videos", vektest::Reply::json(R"({"list":[]})"));
        QCoro::waitFor(s.store->loadVideos());
        QCOMPARE(s.store->videos.size(), 2);

        QCoro::waitFor(s.store->loadTrends());
        QVERIFY(s.store->trendsRunning);
        QVERIFY(s.store->trendsLatest && (*s.store->trendsLatest)["at"] == 5);

        s.engine.route("POST", "/api/trends/refresh", vektest::Reply::json(R"({"error":"уже идёт"})", 409));
        s.store->trendsRunning = false;
        QCoro::waitFor(s.store->refreshTrends());
        QVERIFY(s.store->trendsRunning);
        QCOMPARE(s.feedTop(), QStringLiteral("Не получилось: уже идёт"));
    }

    void reviewTexts()
    {
        const vek::VideoItem v = video("Утро", std::nullopt, 0);
        const QString path = QStringLiteral("`~/Developer/studio/ready/clip.mp4`");

        const auto quiet = vek::reviewHandOff(v, "approved", "", false);
        QVERIFY(quiet && quiet->askAgent.isEmpty());
        QCOMPARE(quiet->feedText, QStringLiteral("Утверждён без публикации: Утро"));
        QVERIFY(!quiet->feedAgent);

        const auto publish = vek::reviewHandOff(v, "approved", "короче", true);
        QCOMPARE(publish->askAgent, QStringLiteral("publish"));
        QCOMPARE(publish->askLabel, QStringLiteral("Утверждён ролик"));
        QVERIFY(publish->askText.startsWith("Автор утвердил ролик к публикации (кнопка «Утверждаю» в кинозале офиса): "
                                            "«Утро», проект cafe, файл " + path + ". Пожелание автора: «короче». "
                                            "Опубликуй по правилам студии:"));
        QCOMPARE(publish->feedText, QStringLiteral("Утверждён: Утро → Нике на публикацию"));
        QCOMPARE(publish->feedAgent, QStringLiteral("publish"));
        QVERIFY(!vek::reviewHandOff(v, "approved", "", true)->askText.contains("Пожелание"));

        const auto rework = vek::reviewHandOff(v, "rework", "", true);
        QCOMPARE(rework->askAgent, QStringLiteral("editor"));
        QCOMPARE(rework->askLabel, QStringLiteral("Доработка ролика"));
        QCOMPARE(rework->askText,
                 "Автор вернул ролик на доработку (кинозал офиса): «Утро», проект cafe, файл " + path
                     + ". Что поправить, слова автора: «без комментария — уточни у автора». Поправь, пересобери, "
                       "положи новую версию в «готовые» и сообщи. Не публикуй.");
        QCOMPARE(rework->feedText, QStringLiteral("На доработку: Утро → Марку"));

        QVERIFY(!vek::reviewHandOff(v, "new", "", true));
    }
};

VEK_TEST(HooksTest)
#include "tst_hooks.moc"
