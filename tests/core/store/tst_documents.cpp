// Applying the office meta and state, the office cache, icons, stickers, statistics.

#include "store_kit.h"

#include "vek_office/core/engine/relay.h"
#include "vek_office/core/account/img_cache.h"

using namespace vek;
using namespace storetest;

namespace {

Picture fakeDecode(const QByteArray &bytes, int width)
{
    if (bytes.startsWith("broken"))
        return {};
    return QVariant(QStringLiteral("%1@%2").arg(QString::fromUtf8(bytes)).arg(width));
}

Json taskResult(const QString &status, const QString &result)
{
    Json task = {{"id", "t"}, {"agentId", "dev1"}, {"status", toStd(status)}};
    if (!result.isNull())
        task["result"] = toStd(result);
    return task;
}

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Relay::setDatabaseUrl(QStringLiteral("http://127.0.0.1:9"));
        installPictureDecoder(fakeDecode);
    }
    void cleanupTestCase() { installPictureDecoder({}); }

    void metaAndStateFillTheStore()
    {
        World world;
        auto store = world.store();
        store->_applyMeta(fixture(QStringLiteral("meta.json")));
        store->_applyState(fixture(QStringLiteral("state.json")));

        QCOMPARE(store->depts.keys(), (QList<QString>{"dir", "dev"}));
        QCOMPARE(store->staff.size(), 2); // "ghost" has no department
        QCOMPARE(store->staffById(QStringLiteral("dev1"))->name, QStringLiteral("Лена"));
        QVERIFY(!store->staffById(QStringLiteral("ghost")));
        QCOMPARE(store->officeName, QStringLiteral("Кофейня Зерно"));
        QCOMPARE(store->shortName, QStringLiteral("Зерно"));
        QCOMPARE(store->directorName(), QStringLiteral("Таво"));
        QCOMPARE(store->features, (QSet<QString>{"feed", "studio"}));
        QVERIFY(store->hasStudio());
        QCOMPARE(store->appstatsAgent.value_or(QString()), QStringLiteral("stats"));
        QVERIFY(store->starter);
        QCOMPARE(store->size, QSizeF(50, 30));
        QCOMPARE(store->iconFiles, (QStringList{"laptop", "chart"}));
        QCOMPARE(store->levels.value(QStringLiteral("dev")), (DeptLevel{5, 2, 8}));
        QCOMPARE(store->levels.value(QStringLiteral("dir")), (DeptLevel{0, 1, std::nullopt}));
        QCOMPARE(store->actions.value(QStringLiteral("dev1")).first().label, QStringLiteral("Отчёт"));
        QCOMPARE(store->defaultActions.size(), 1);
        QCOMPARE(store->stickers.find(QStringLiteral("dev1"))->v, 3);
        QVERIFY(!store->artStyle());
        QCOMPARE(int(store->style()->at("art").size()), 2);
        QCOMPARE(Staff::directorId(), QStringLiteral("tavo"));

        QCOMPARE(store->tasks.size(), 2);
        QCOMPARE(store->tasks.first().id, QStringLiteral("t2"));
        const AgentState &tavo = *store->agents.find(QStringLiteral("tavo"));
        QCOMPARE(tavo.status, QStringLiteral("working"));
        QCOMPARE(tavo.activity, plainStep(QStringLiteral("Читает файл")));
        QCOMPARE(tavo.model, QStringLiteral("opus"));
        QCOMPARE(tavo.provider, QStringLiteral("claude"));
        QCOMPARE(tavo.ctx, 1200);
        QCOMPARE(tavo.usage.value(QStringLiteral("Отчёт")), 4);
        QCOMPARE(tavo.recent.first().kind, QStringLiteral("recent"));
        QVERIFY(store->agents.contains(QStringLiteral("dev1")));
        QCOMPARE(store->models.size(), 2);
        QCOMPARE(store->models.at(1).note, QString());
        QCOMPARE(store->defaultModel, QStringLiteral("sonnet"));
        QVERIFY(store->chatgpt);
        QVERIFY(!store->cloud);
        QCOMPARE(store->visitors.value(QStringLiteral("wa")).size(), 1);
        QVERIFY(store->hookPicks.find(QStringLiteral("t1#0"))->at("phrase") == "Кофе");
        QCOMPARE(store->limitResets, QStringLiteral("5pm"));
    }

    void metaWithoutDirectorHasEveryFeature()
    {
        World world;
        auto store = world.store();
        Json meta = fixture(QStringLiteral("meta.json"));
        meta.erase("director");
        meta.erase("size");
        store->_applyMeta(meta);
        QCOMPARE(store->features, (QSet<QString>{"studio", "trends", "feed", "appstats"}));
        QCOMPARE(store->appstatsAgent.value_or(QString()), QStringLiteral("appana"));
        QCOMPARE(store->director, QStringLiteral("tavo"));
        QCOMPARE(store->size, QSizeF(41, 29)); // no "size": the size stays
    }

    // A document with a bad record is refused whole: the previous office stays intact.
    void badRecordLeavesPreviousOfficeIntact_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("staff without id") << "staff";
        QTest::newRow("department without zone") << "dept";
        QTest::newRow("sticker without anchor") << "sticker";
        QTest::newRow("no actions") << "actions";
    }
    void badRecordLeavesPreviousOfficeIntact()
    {
        QFETCH(QString, what);
        World world;
        auto store = world.store();
        const Json good = fixture(QStringLiteral("meta.json"));
        store->_applyMeta(good);
        const quint64 version = store->metaVersion();

        Json bad = good;
        bad["depts"]["ops"] = {{"name", "Новый"}, {"zone", {0, 10, 10, 10}}};
        bad["staff"].push_back({{"name", "Новенький"}, {"dept", "ops"}});
        if (what == QLatin1String("staff")) {
            bad["staff"][0].erase("id");
        } else if (what == QLatin1String("dept")) {
            bad["depts"]["dev"].erase("zone");
        } else if (what == QLatin1String("sticker")) {
            bad["avatars"]["tavo"] = {{"ppu", 2}};
        } else {
            bad.erase("actions");
        }
        QVERIFY_THROWS_EXCEPTION(RecordError, store->_applyMeta(bad));

        QVERIFY(store->meta() == good);
        QCOMPARE(store->metaVersion(), version);
        QCOMPARE(store->depts.keys(), (QList<QString>{"dir", "dev"}));
        QCOMPARE(store->staff.size(), 2);
        QVERIFY(store->staffById(QStringLiteral("tavo")));
        QVERIFY(store->staffById(QStringLiteral("dev1")));
    }

    void badStateLeavesPreviousStateIntact()
    {
        World world;
        auto store = world.store();
        store->_applyMeta(fixture(QStringLiteral("meta.json")));
        store->_applyState(fixture(QStringLiteral("state.json")));
        Json bad = fixture(QStringLiteral("state.json"));
        bad["runner"] = "app";
        bad["fired"] = {"dev1"};
        bad["tasks"].push_back("not a task");
        bad["agents"]["tavo"]["status"] = "idle";
        QVERIFY_THROWS_EXCEPTION(RecordError, store->_applyState(bad));
        QCOMPARE(store->runner, QStringLiteral("cli"));
        QVERIFY(store->fired.isEmpty());
        QCOMPARE(store->tasks.size(), 2);
        QCOMPARE(store->agents.find(QStringLiteral("tavo"))->status, QStringLiteral("working"));

        Json badSession = fixture(QStringLiteral("state.json"));
        badSession["agents"]["tavo"]["sessionId"] = 5;
        QVERIFY_THROWS_EXCEPTION(RecordError, store->_applyState(badSession));
    }

    // A state nested deeper than documents go is refused at the reading: the error says
    // so, the good office and the waiting messages stay, and nothing deep is cached.
    void deepStateKeepsTheOffice_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("65 levels") << 65;
        QTest::newRow("20000 levels") << 20'000;
    }
    void deepStateKeepsTheOffice()
    {
        QFETCH(int, depth);
        World world;
        FakeEngine engine;
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QCOMPARE(store->conn, Conn::online);
        store->conn = Conn::offline;
        QCoro::waitFor(store->ask(QStringLiteral("dev1"), QStringLiteral("Привет")));
        QCOMPARE(store->outboxCount(), 1);

        QByteArray deep = dump(fixture(QStringLiteral("state.json")));
        deep.chop(1); // the closing brace: one more key follows
        deep += ",\"extra\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
        engine.http.route("GET", "/api/state", vektest::Reply::json(deep));
        QCoro::waitFor(store->connect());
        QCOMPARE(store->connError.value_or(QString()),
                 QStringLiteral("Сервер ответил непонятно (200): вложенность глубже 64 уровней"));
        QCOMPARE(store->conn, Conn::connecting);
        QCOMPARE(store->staff.size(), 2);
        QCOMPARE(store->tasks.size(), 2);
        QVERIFY(store->lastState && !store->lastState->contains("extra"));
        QCOMPARE(store->outboxCount(), 1);
    }

    void activityFollowsStatus()
    {
        World world;
        auto store = world.store();
        store->_applyMeta(fixture(QStringLiteral("meta.json")));
        const auto stateWith = [](const Json &agent) { return Json{{"agents", {{"tavo", agent}}}}; };
        store->_applyState(stateWith({{"status", "working"}, {"activity", "Пишет письмо"}}));
        const QString step = store->agents.find(QStringLiteral("tavo"))->activity;
        QVERIFY(!step.isEmpty());
        store->_applyState(stateWith({{"status", "working"}}));
        QCOMPARE(store->agents.find(QStringLiteral("tavo"))->activity, step);
        store->_applyState(stateWith({{"status", "idle"}}));
        QCOMPARE(store->agents.find(QStringLiteral("tavo"))->activity, QString());
        QCOMPARE(store->agents.find(QStringLiteral("tavo"))->status, QStringLiteral("idle"));
    }

    void usageLimitNote_data()
    {
        QTest::addColumn<QString>("runner");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("note"); // null: none
        QTest::newRow("resets") << "cli" << "error" << "Usage limit reached · resets 5pm (Europe/Berlin)" << "5pm";
        QTest::newRow("limit, no time") << "cli" << "error" << "You hit the LIMIT" << "скоро";
        QTest::newRow("app runner") << "app" << "error" << "Usage limit reached · resets 5pm" << QString();
        QTest::newRow("newest is done") << "cli" << "done" << "limit resets 5pm" << QString();
        QTest::newRow("other error") << "cli" << "error" << "Сеть недоступна" << QString();
    }
    void usageLimitNote()
    {
        QFETCH(QString, runner);
        QFETCH(QString, status);
        QFETCH(QString, result);
        QFETCH(QString, note);
        World world;
        auto store = world.store();
        store->_applyState({{"runner", toStd(runner)},
                           {"tasks", {{{"id", "q"}, {"status", "queued"}}, taskResult(status, result)}}});
        QCOMPARE(store->limitResets.value_or(QString()), note);
        QCOMPARE(store->limitResets.has_value(), !note.isNull());
    }

    // A new sticker version drops the old picture; the next load fetches the new one.
    void stickerVersionChangeFetchesAgain()
    {
        World world;
        FakeEngine engine;
        engine.http.route("GET", "/avatars/dev1.png", vektest::Reply::text("v4-face"));
        auto store = world.store();
        store->api = VekApi(engine.base(), QString());
        Json meta = fixture(QStringLiteral("meta.json"));
        store->_applyMeta(meta);
        store->stickerImages.insert(QStringLiteral("dev1"), QVariant(QStringLiteral("v3")));
        store->_applyMeta(meta); // same version: the picture stays
        QVERIFY(store->stickerImages.contains(QStringLiteral("dev1")));

        meta["avatars"]["dev1"]["v"] = 4;
        store->_applyMeta(meta);
        QVERIFY(!store->stickerImages.contains(QStringLiteral("dev1")));
        QCoro::waitFor(store->_loadStickers());
        QCOMPARE(store->stickerImages.value(QStringLiteral("dev1")).toString(), QStringLiteral("v4-face@%1").arg(kStickerSide));
        const auto fetched = engine.http.requests("/avatars/dev1.png");
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(fetched.first().rawQuery, QByteArray("v=4"));
        QCOMPARE(ImgCache::read(QStringLiteral("avatar:dev1:4")).value_or(QByteArray()), QByteArray("v4-face"));
    }

    void iconsLoadOnceAndSkipBuiltIns()
    {
        World world;
        FakeEngine engine;
        engine.http.route("GET", "/icons/laptop.png", vektest::Reply::text("laptop"));
        engine.http.route("GET", "/icons/chart.png", vektest::Reply::text("chart"));
        auto store = world.store();
        store->api = VekApi(engine.base(), QString());
        store->_applyMeta(fixture(QStringLiteral("meta.json")));
        QCoro::waitFor(store->_loadIcons());
        QCOMPARE(store->icons.value(QStringLiteral("laptop")).toString(), QStringLiteral("laptop@128"));
        QCOMPARE(store->icons.value(QStringLiteral("chart")).toString(), QStringLiteral("chart@128"));
        QCOMPARE(engine.http.count("/icons/kavo.svg"), 0);
        QCOMPARE(engine.http.count("/icons/laptop.png"), 1); // fetched, so not refreshed again
        QVERIFY(store->iconsLoading.isEmpty());
    }

    // The cached office belongs to the token that wrote it.
    void cachedOfficeOnlyForSameOwner_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("detached");
        QTest::addColumn<bool>("shown");
        QTest::newRow("same owner") << "tok-1" << false << true;
        QTest::newRow("other owner") << "tok-2" << false << false;
        QTest::newRow("detached") << "tok-1" << true << false;
    }
    void cachedOfficeOnlyForSameOwner()
    {
        QFETCH(QString, token);
        QFETCH(bool, detached);
        QFETCH(bool, shown);
        World world;
        vektest::FakeHttpServer dead;
        dead.stop();
        world.prefs->set(pref::server, dead.baseUrl());
        QCoro::waitFor(world.secrets.write(QStringLiteral("office-token"), QStringLiteral("tok-1")));
        {
            auto writer = world.store();
            QCoro::waitFor(writer->boot());
            writer->_saveCache(fixture(QStringLiteral("meta.json")), fixture(QStringLiteral("state.json")));
        }
        QCoro::waitFor(world.secrets.write(QStringLiteral("office-token"), token));
        world.prefs->set(pref::detached, detached);
        auto store = world.store();
        QCoro::waitFor(store->boot());
        QCOMPARE(store->staff.size(), shown ? 2 : 0);
        QCOMPARE(store->tasks.size(), shown ? 2 : 0);
        // A cached office keeps the store retrying; without one the connect page shows.
        QCOMPARE(store->conn, shown ? Conn::connecting : Conn::setup);
        QCOMPARE(store->connError.value_or(QString()), QString::fromUtf8(kNoLinkText));
    }

    void statisticsSeen()
    {
        World world;
        FakeEngine engine;
        auto store = world.store();
        store->api = VekApi(engine.base(), QString());
        QVERIFY(!store->newStats());
        QCoro::waitFor(store->loadAppStats());
        QVERIFY(store->newStats());
        store->markStatsSeen();
        QVERIFY(!store->newStats());
        QCOMPARE(world.prefs->get(pref::statsSeen), 5);
    }

    void permsFailureIsReported()
    {
        World world;
        FakeEngine engine;
        engine.http.route("GET", "/api/perms", vektest::Reply::json(R"({"error":"нельзя"})", 500));
        auto store = world.store();
        store->api = VekApi(engine.base(), QString());
        QCoro::waitFor(store->loadPerms());
        QCOMPARE(store->permsError.value_or(QString()), QStringLiteral("нельзя"));
        engine.http.route("GET", "/api/perms",
                          vektest::Reply::json(R"x({"requests":[],"agents":{"dev1":["Bash(ls)",3]},"staff":["dev1"],"deny":[],"autoAllow":true})x"));
        QCoro::waitFor(store->loadPerms());
        QVERIFY(!store->permsError);
        QCOMPARE(store->permAgents.value(QStringLiteral("dev1")), (QStringList{"Bash(ls)", "3"}));
        QVERIFY(store->autoAllow);
    }

    // Furnishing edits go to the meta's own node and the record follows at once.
    void editsReachMetaAndRecords()
    {
        World world;
        auto store = world.store();
        store->_applyMeta(fixture(QStringLiteral("meta.json")));
        const quint64 version = store->metaVersion();
        QVERIFY(store->editStaffEntry(QStringLiteral("dev1"), [](Json &entry) {
            entry["furniture"]["seat"] = {{"x", 2.5}, {"z", 3}};
        }));
        QVERIFY(store->staffById(QStringLiteral("dev1"))->furniture.at("seat").at("x") == 2.5);
        QVERIFY(store->staffEntry(QStringLiteral("dev1"))->at("furniture") == store->staffById(QStringLiteral("dev1"))->furniture);
        QVERIFY(store->editDeptStyle(QStringLiteral("dev"), [](Json &style) { style["items"][0]["x"] = 4; }));
        QVERIFY(store->depts.find(QStringLiteral("dev"))->style.at("items")[0].at("x") == 4);
        QVERIFY(store->meta().at("depts").at("dev").at("style") == store->depts.find(QStringLiteral("dev"))->style);
        QCOMPARE(store->metaVersion(), version + 2);
        QVERIFY(!store->editStaffEntry(QStringLiteral("nobody"), [](Json &) {}));
    }
};

VEK_TEST(TestDocuments)
#include "tst_documents.moc"
