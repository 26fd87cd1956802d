// The owner's commands against a fake engine: the bodies they post, their result forms,
// and the feed lines of the fire-and-forget ones.

#include "store_kit.h"

#include <QLoggingCategory>

using namespace vek;
using namespace storetest;

namespace {

const QString kTimeout = QString::fromUtf8(kTimeoutText);

vektest::Reply refusal(const char *message = "Сломалось", int status = 500)
{
    return vektest::Reply::json(QByteArray(R"({"error":")") + message + R"("})", status);
}

struct CommandOffice {
    World world;
    FakeEngine engine;
    std::unique_ptr<VekStore> store;

    CommandOffice()
    {
        store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
    }

    QByteArray lastBody(const QByteArray &path) const { return engine.http.requests(path).last().body; }
    QString firstFeed() const { return store->feed.isEmpty() ? QString() : store->feed.first().text; }
};

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<CommandOffice> m_wordsOffice;
private Q_SLOTS:
    void fireAndForgetBodies()
    {
        CommandOffice office;
        VekStore &store = *office.store;
        for (const char *path : {"/api/stop", "/api/hire", "/api/fire", "/api/errors/clear", "/api/reset"})
            office.engine.http.route("POST", path, vektest::Reply::json(R"({"ok":true})"));
        QCoro::waitFor(store.stop(QStringLiteral("dev1")));
        QCOMPARE(office.lastBody("/api/stop"), QByteArray(R"({"agentId":"dev1"})"));
        QCoro::waitFor(store.hire(QStringLiteral("dev1")));
        QCOMPARE(office.lastBody("/api/hire"), QByteArray(R"({"id":"dev1"})"));
        QCoro::waitFor(store.fire(QStringLiteral("dev1")));
        QCOMPARE(office.lastBody("/api/fire"), QByteArray(R"({"id":"dev1"})"));
        QCoro::waitFor(store.clearErrors());
        QCOMPARE(office.lastBody("/api/errors/clear"), QByteArray("{}"));
        QCoro::waitFor(store.clearErrors(QStringLiteral("dev1"), true));
        QCOMPARE(office.lastBody("/api/errors/clear"), QByteArray(R"({"agentId":"dev1","needs":1})"));
        QCOMPARE(office.engine.http.count("/api/state"), 3); // each clear reloads the office
        QVERIFY(store.feed.isEmpty());
    }

    void fireAndForgetFailuresGoToTheFeed_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("stop") << "stop" << QByteArray("/api/stop");
        QTest::newRow("hire") << "hire" << QByteArray("/api/hire");
        QTest::newRow("fire") << "fire" << QByteArray("/api/fire");
        QTest::newRow("resetSession") << "resetSession" << QByteArray("/api/reset");
        QTest::newRow("clearErrors") << "clearErrors" << QByteArray("/api/errors/clear");
        QTest::newRow("removePerson") << "removePerson" << QByteArray("/api/people/remove");
    }

    void fireAndForgetFailuresGoToTheFeed()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, path);
        CommandOffice office;
        VekStore &store = *office.store;
        office.engine.http.route("POST", path, refusal("Агент не найден", 404));
        const QString id = QStringLiteral("dev1");
        const QHash<QString, std::function<QCoro::Task<>()>> commands{
            {QStringLiteral("stop"), [&] { return store.stop(id); }},
            {QStringLiteral("hire"), [&] { return store.hire(id); }},
            {QStringLiteral("fire"), [&] { return store.fire(id); }},
            {QStringLiteral("resetSession"), [&] { return store.resetSession(id); }},
            {QStringLiteral("clearErrors"), [&] { return store.clearErrors(id); }},
            {QStringLiteral("removePerson"), [&] { return store.removePerson(id); }},
        };
        QCoro::waitFor(commands.value(command)());
        QCOMPARE(store.feed.size(), 1);
        QCOMPARE(office.firstFeed(), QStringLiteral("Не получилось: Агент не найден"));
        QVERIFY(!store.feed.first().agentId);
    }

    // A failure the store passes over on purpose is a debug line of its category: quiet
    // unless that category's debug lines are asked for.
    void passedOverFailuresAreQuietDebugLines()
    {
        CommandOffice office;
        VekStore &store = *office.store;
        office.engine.http.route("POST", "/api/errors/clear", vektest::Reply::json(R"({"ok":true})"));
        office.engine.http.route("GET", "/api/state", refusal("Нет состояния"));
        static QStringList lines;
        lines.clear();
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &text) {
                if (context.category && QByteArray(context.category) == "vek.store")
                    lines << text;
            });
        QCoro::waitFor(store.clearErrors());
        QVERIFY(lines.isEmpty());
        QLoggingCategory::setFilterRules(QStringLiteral("vek.store.debug=true"));
        QCoro::waitFor(store.clearErrors());
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(before);
        // Other debug lines of the store (a poll of its own passed over meanwhile) may come
        // in between on a busy machine: this failure's is the one line about the clearing.
        QCOMPARE(lines.filter(QStringLiteral("clearing errors")),
                 QStringList{QStringLiteral("reload after clearing errors failed: Нет состояния")});
        QVERIFY(store.feed.isEmpty()); // the clearing itself went through
    }

    void resetAllResults()
    {
        CommandOffice office;
        VekStore &store = *office.store;
        office.engine.http.route("POST", "/api/reset-all", vektest::Reply::json(R"({"now":["a","b","c"],"later":[]})"));
        QCOMPARE(QCoro::waitFor(store.resetAll()), QStringLiteral("Очищено: 3"));
        QCOMPARE(office.lastBody("/api/reset-all"), QByteArray("{}"));
        office.engine.http.route("POST", "/api/reset-all", vektest::Reply::json(R"({"now":["a"],"later":["x","y"]})"));
        QCOMPARE(QCoro::waitFor(store.resetAll()), QStringLiteral("Очищено: 1, ещё 2 — после текущей задачи"));

        // Cleared at the engine; only the reload after it failed: still reported as done.
        office.engine.http.route("GET", "/api/state", refusal());
        QCOMPARE(QCoro::waitFor(store.resetAll()), QStringLiteral("Очищено: 1, ещё 2 — после текущей задачи"));

        office.engine.http.route("POST", "/api/reset-all", refusal("Занято"));
        QCOMPARE(QCoro::waitFor(store.resetAll()), QStringLiteral("Не получилось: Занято"));
    }

    void permissionsAndDeletions()
    {
        CommandOffice office;
        VekStore &store = *office.store;
        const PermRequest perm = PermRequest::fromJson(Json{{"id", "q1"}});
        office.engine.http.route("POST", "/api/perms/decide", vektest::Reply::json(R"({"ok":true})"));
        QVERIFY(office.engine.http.waitForRequests("/api/perms", 1));
        const int permLoads = office.engine.http.count("/api/perms");
        QCOMPARE(QCoro::waitFor(store.decidePerm(perm, PermScope::always)), std::nullopt);
        QCOMPARE(office.lastBody("/api/perms/decide"), QByteArray(R"({"id":"q1","scope":"always"})"));
        QCOMPARE(office.engine.http.count("/api/perms"), permLoads + 1);

        // A time-out gives the fixed text; whether the engine took the decision is not known,
        // so the permissions are reloaded before the request can be decided again.
        vektest::Reply slow = vektest::Reply::json(R"({"ok":true})");
        slow.gate = std::make_shared<vektest::ReplyGate>(); // unanswered until the engine stops
        office.engine.http.route("POST", "/api/perms/decide", slow);
        auto deciding = store.decidePerm(perm, PermScope::deny);
        QVERIFY(office.engine.http.waitForRequests("/api/perms/decide", 2));
        office.world.clock.advance(VekApi::postTimeoutMs);
        QCOMPARE(QCoro::waitFor(deciding), kTimeout);
        QCOMPARE(office.engine.http.count("/api/perms"), permLoads + 2);

        office.engine.http.route("POST", "/api/perms/rule", vektest::Reply::json(R"({"ok":true})"));
        QCOMPARE(QCoro::waitFor(store.editRule(QStringLiteral("dev1"), QStringLiteral("Bash:git"), false)), std::nullopt);
        QCOMPARE(office.lastBody("/api/perms/rule"), QByteArray(R"({"agentId":"dev1","rule":"Bash:git","op":"remove"})"));

        const TrashRequest trash = TrashRequest::fromJson(Json{{"id", "d1"}});
        office.engine.http.route("POST", "/api/trash/decide", vektest::Reply::json(R"({"status":"failed"})"));
        QCOMPARE(QCoro::waitFor(store.decideTrash(trash, true)), QStringLiteral("Не удалось: "));
        QCOMPARE(office.lastBody("/api/trash/decide"), QByteArray(R"({"id":"d1","yes":true})"));
        office.engine.http.route("POST", "/api/trash/decide", vektest::Reply::json(R"({"status":"done"})"));
        QCOMPARE(QCoro::waitFor(store.decideTrash(trash, false)), std::nullopt);
    }

    void peopleAndHumanRequests()
    {
        CommandOffice office;
        VekStore &store = *office.store;
        office.engine.http.route("POST", "/api/people/revoke",
                                 vektest::Reply::json("{\"cloud\":false,\"link\":\"https://x/p\",\"people\":[{\"id\":\"a\"}]}"));
        const CommandResult<QString> revoked = QCoro::waitFor(store.invitePerson(QStringLiteral("a"), true));
        QCOMPARE(revoked.value, QStringLiteral("https://x/p"));
        QVERIFY(revoked.ok());

        office.engine.http.route("POST", "/api/people/invite",
                                 vektest::Reply::json("{\"cloud\":false,\"link\":\"https://x/p\",\"people\":[{\"id\":\"a\"},{\"id\":\"b\"}]}"));
        const CommandResult<QString> invited = QCoro::waitFor(store.invitePerson(QStringLiteral("b")));
        QVERIFY(!invited.value);
        QCOMPARE(invited.error, QStringLiteral("Связь через облако выключена в настройках офиса: кабинет не заработает"));
        QCOMPARE(store.people.size(), 2);

        office.engine.http.route("POST", "/api/people/save", vektest::Reply::json(R"({"people":[{"id":"a"},"b"]})"));
        QCOMPARE(QCoro::waitFor(store.savePerson(Json{{"name", "Оля"}})), kNoLink);
        QCOMPARE(store.people.size(), 2);

        office.engine.http.route("POST", "/api/human/read", vektest::Reply::json(R"({"ok":true})"));
        const CommandResult<HumanRequest> nothing = QCoro::waitFor(store.humanDo(HumanOp::read, Json{{"id", "h1"}}));
        QVERIFY(!nothing.value && nothing.ok());
        office.engine.http.route("POST", "/api/human/accept", vektest::Reply::json(R"({"item":{"id":"h1","status":"accepted"}})"));
        const CommandResult<HumanRequest> accepted = QCoro::waitFor(store.humanDo(HumanOp::accept, Json{{"id", "h1"}}));
        QCOMPARE(accepted.value->status, QStringLiteral("accepted"));
        QCOMPARE(store.human.first().id, QStringLiteral("h1"));
    }

    // A step index goes as a number, a step word as text.
    void setupActBody_data()
    {
        QTest::addColumn<QVariant>("step"); // an index (int) or a word (text)
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("first index") << QVariant(0) << QByteArray(R"({"guide":"mail","step":0})");
        QTest::newRow("later index") << QVariant(3) << QByteArray(R"({"guide":"mail","step":3})");
        QTest::newRow("word") << QVariant(QStringLiteral("helper")) << QByteArray(R"({"guide":"mail","step":"helper"})");
        QTest::newRow("digits as a word") << QVariant(QStringLiteral("2")) << QByteArray(R"({"guide":"mail","step":"2"})");
    }
    void setupActBody()
    {
        QFETCH(QVariant, step);
        QFETCH(QByteArray, body);
        CommandOffice office;
        office.engine.http.route("POST", "/api/setup/act", vektest::Reply::json(R"({})"));
        const SetupStep sent = step.typeId() == QMetaType::Int ? SetupStep(step.toInt()) : SetupStep(step.toString());
        QCOMPARE(QCoro::waitFor(office.store->setupAct(QStringLiteral("mail"), sent)), QStringLiteral("Готово"));
        QCOMPARE(office.lastBody("/api/setup/act"), body);
    }

    void setupAndProviders()
    {
        CommandOffice office;
        VekStore &store = *office.store;
        office.engine.http.route("POST", "/api/setup/act", vektest::Reply::json(R"({"message":"Ключ сохранён"})"));
        QCOMPARE(QCoro::waitFor(store.setupAct(QStringLiteral("mail"), QStringLiteral("key"), QStringLiteral("r1"))),
                 QStringLiteral("Ключ сохранён"));
        QCOMPARE(office.lastBody("/api/setup/act"), QByteArray(R"({"guide":"mail","step":"key","request":"r1"})"));
        office.engine.http.route("POST", "/api/setup/act", vektest::Reply::json(R"({})"));
        QCOMPARE(QCoro::waitFor(store.setupAct(QStringLiteral("mail"), QStringLiteral("key"))), QStringLiteral("Готово"));
        office.engine.http.route("POST", "/api/setup/act", refusal("Нет ключа", 400));
        QCOMPARE(QCoro::waitFor(store.setupAct(QStringLiteral("mail"), QStringLiteral("key"))), QStringLiteral("Нет ключа"));

        office.engine.http.route("POST", "/api/setup/check", vektest::Reply::json(R"({"ok":true})"));
        QCoro::waitFor(store.setupCheck(QStringLiteral("mail"), true));
        QCOMPARE(office.lastBody("/api/setup/check"), QByteArray(R"({"guide":"mail","force":true})"));
        office.engine.http.route("POST", "/api/setup/check", refusal("Не вышло"));
        QVERIFY(QCoro::waitFor(store.setupCheck(QStringLiteral("mail"), false)) == (Json{{"error", "Не вышло"}}));

        office.engine.http.route("POST", "/api/agent/provider", vektest::Reply::json(R"("ok")"));
        QCOMPARE(QCoro::waitFor(store.setProvider(QStringLiteral("dev1"), QStringLiteral("chatgpt"))), std::nullopt);
        QCOMPARE(store.agent(QStringLiteral("dev1")).provider, QStringLiteral("chatgpt"));
        QCOMPARE(store.modelLabel(QStringLiteral("dev1")), QStringLiteral("ChatGPT"));
        office.engine.http.route("POST", "/api/agent/provider", vektest::Reply::json(R"({"provider":"claude"})"));
        QCoro::waitFor(store.setProvider(QStringLiteral("dev1"), QStringLiteral("codex")));
        QCOMPARE(store.agent(QStringLiteral("dev1")).provider, QStringLiteral("claude"));
        office.engine.http.route("POST", "/api/agent/model", vektest::Reply::json(R"({"ok":true})"));
        QCOMPARE(QCoro::waitFor(store.setModel(QStringLiteral("newbie"), QStringLiteral("opus"))), std::nullopt);
        QCOMPARE(store.agent(QStringLiteral("newbie")).model, QStringLiteral("opus"));
    }

    // Every operation the code names goes to the engine as the word the engine knows.
    void operationWords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        const auto row = [](const char *kind, int operation, const char *path, const char *body) {
            QTest::addRow("%s %s", kind, path) << QString::fromLatin1(kind) << operation << QByteArray(path)
                                               << QByteArray(body);
        };
        const char *human[] = {"draft", "update", "pack",   "sent", "cancel", "reveal",
                               "zip",   "accept", "rework", "paid", "say",    "read"};
        for (int i = 0; i < int(std::size(human)); ++i)
            row("human", i, qPrintable(QStringLiteral("/api/human/") + QLatin1String(human[i])), "{}");
        const char *pay[] = {"add", "sub", "remove"};
        for (int i = 0; i < int(std::size(pay)); ++i)
            row("pay", i, qPrintable(QStringLiteral("/api/pay/") + QLatin1String(pay[i])), "{}");
        const char *partner[] = {"invite", "accept", "remove", "ask", "decide", "settings"};
        for (int i = 0; i < int(std::size(partner)); ++i)
            row("partner", i, qPrintable(QStringLiteral("/api/partner/") + QLatin1String(partner[i])), "{}");
        row("payAction", int(PayAction::approve), "/api/pay/decide", R"({"id":"p1","action":"approve"})");
        row("payAction", int(PayAction::decline), "/api/pay/decide", R"({"id":"p1","action":"decline"})");
        row("payAction", int(PayAction::paid), "/api/pay/decide", R"({"id":"p1","action":"paid"})");
        row("scope", int(PermScope::always), "/api/perms/decide", R"({"id":"q1","scope":"always"})");
        row("scope", int(PermScope::agent), "/api/perms/decide", R"({"id":"q1","scope":"agent"})");
        row("scope", int(PermScope::all), "/api/perms/decide", R"({"id":"q1","scope":"all"})");
        row("scope", int(PermScope::deny), "/api/perms/decide", R"({"id":"q1","scope":"deny"})");
        row("scope", int(PermScope::close), "/api/perms/decide", R"({"id":"q1","scope":"close"})");
        row("office", int(OfficeOp::openspace), "/api/office", R"({"op":"openspace"})");
        row("office", int(OfficeOp::tidy), "/api/office", R"({"op":"tidy"})");
        row("office", int(OfficeOp::undo), "/api/office", R"({"op":"undo"})");
        row("office", int(OfficeOp::swap), "/api/office", R"({"op":"swap"})");
        row("office", int(OfficeOp::zone), "/api/office", R"({"op":"zone"})");
    }
    void operationWords()
    {
        QFETCH(QString, kind);
        QFETCH(int, operation);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        if (!m_wordsOffice) // one office for every row: connecting is the slow part
            m_wordsOffice = std::make_unique<CommandOffice>();
        CommandOffice &office = *m_wordsOffice;
        VekStore &store = *office.store;
        const int before = office.engine.http.count(path);
        office.engine.http.route("POST", path, vektest::Reply::json("{}"));
        if (kind == QLatin1String("human"))
            QCoro::waitFor(store.humanDo(HumanOp(operation), Json::object()));
        else if (kind == QLatin1String("pay"))
            QCoro::waitFor(store.payAct(PayOp(operation), Json::object()));
        else if (kind == QLatin1String("partner"))
            QCoro::waitFor(store.partnerCall(PartnerOp(operation), Json::object()));
        else if (kind == QLatin1String("payAction"))
            QCoro::waitFor(store.decidePay(PayRequest::fromJson(Json{{"id", "p1"}}), PayAction(operation)));
        else if (kind == QLatin1String("scope"))
            QCoro::waitFor(store.decidePerm(PermRequest::fromJson(Json{{"id", "q1"}}), PermScope(operation)));
        else
            QCoro::waitFor(store.officeOp(officeOperation(OfficeOp(operation))));
        QCOMPARE(office.engine.http.count(path), before + 1);
        QCOMPARE(office.lastBody(path), body);
    }

    void paymentsAndMoney()
    {
        CommandOffice office;
        VekStore &store = *office.store;
        store.pay = {PayRequest::fromJson(Json{{"id", "p1"}})};
        office.engine.http.route("POST", "/api/pay/decide", vektest::Reply::json(R"({"item":{"id":"p1","status":"approved"}})"));
        QCOMPARE(QCoro::waitFor(store.decidePay(store.pay.first(), PayAction::approve)), std::nullopt);
        QCOMPARE(store.pay.first().status, QStringLiteral("approved"));
        office.engine.http.route("POST", "/api/pay/decide", vektest::Reply::json(R"({"ok":true})"));
        QCOMPARE(QCoro::waitFor(store.decidePay(store.pay.first(), PayAction::paid)), kNoLink);

        office.engine.http.route("POST", "/api/pay/add", vektest::Reply::json(R"({"items":[{"id":"p2"},{"id":"p3"}]})"));
        const CommandResult<Json> added = QCoro::waitFor(store.payAct(PayOp::add, Json{{"what", "хостинг"}}));
        QVERIFY(added.ok() && added.value);
        QCOMPARE(store.pay.size(), 2);
        office.engine.http.route("GET", "/api/pay", vektest::Reply::json(R"({"limit":100})"));
        QVERIFY(QCoro::waitFor(store.payData()).ok());
        QVERIFY(store.pay.isEmpty());

        office.engine.http.route("GET", "/api/money", vektest::Reply::json(R"({"income":5})"));
        QVERIFY(QCoro::waitFor(store.moneyData(true)).value == (Json{{"income", 5}}));
        QCOMPARE(office.engine.http.requests("/api/money").last().rawQuery, QByteArray("refresh=1"));
        office.engine.http.route("GET", "/api/money", refusal("Считаю"));
        QCOMPARE(QCoro::waitFor(store.moneyData(false)).error, QStringLiteral("Считаю"));
    }

    void namesDepartmentsAndFloor()
    {
        CommandOffice office;
        VekStore &store = *office.store;
        office.engine.http.route("POST", "/api/workspace/rename", vektest::Reply::json(R"({"ok":true})"));
        const int metaLoads = office.engine.http.count("/api/meta");
        QCOMPARE(QCoro::waitFor(store.renameWorkspace(QStringLiteral("Новое"), std::nullopt, std::nullopt,
                                                      Json{{"dev1", "Аня"}})),
                 std::nullopt);
        QCOMPARE(office.lastBody("/api/workspace/rename"), QByteArray(R"({"name":"Новое","staff":{"dev1":"Аня"}})"));
        QCOMPARE(office.engine.http.count("/api/meta"), metaLoads + 1);

        office.engine.http.route("POST", "/api/dept/remove", refusal("Отдел не пуст", 409));
        QCOMPARE(QCoro::waitFor(store.removeDept(QStringLiteral("dev"))), QStringLiteral("Отдел не пуст"));
        office.engine.http.route("POST", "/api/office", vektest::Reply::json(R"({"ok":true})"));
        QCOMPARE(QCoro::waitFor(store.officeOp(officeOperation(OfficeOp::swap, {{"a", "dir"}, {"b", "dev"}}))), std::nullopt);

        office.engine.http.stop();
        QCOMPARE(QCoro::waitFor(store.removeDept(QStringLiteral("dev"))), kNoLink);
    }

    void sampleOfficeMovesNoRooms()
    {
        World world;
        auto store = world.store();
        QCoro::waitFor(store->enterDemo());
        QCOMPARE(QCoro::waitFor(store->officeOp(officeOperation(OfficeOp::swap))), QStringLiteral("В демо-офисе комнаты не двигаются"));
        QCoro::waitFor(store->leaveDemo());
    }

    void modelNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("listed option") << "sonnet" << "Sonnet";
        QTest::newRow("versioned") << "claude-sonnet-4-5" << "Sonnet 4.5";
        QTest::newRow("bare") << "opus-x" << "Opus x";
        QTest::newRow("only the prefix") << "claude-" << "";
        QTest::newRow("leading hyphen") << "-4-5" << "4.5";
    }

    void modelNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        World world;
        auto store = world.store();
        store->models = {ModelOption{QStringLiteral("sonnet"), QStringLiteral("Sonnet"), QString()}};
        QCOMPARE(store->modelName(id), name);
    }

    void modelLabels()
    {
        World world;
        auto store = world.store();
        QCOMPARE(store->modelLabel(QStringLiteral("a")), QString());
        store->agent(QStringLiteral("a")).realModel = QStringLiteral("claude-haiku-4-5");
        QCOMPARE(store->modelLabel(QStringLiteral("a")), QStringLiteral("Haiku 4.5"));
        store->defaultModel = QStringLiteral("claude-opus-4-1");
        QCOMPARE(store->modelLabel(QStringLiteral("a")), QStringLiteral("Opus 4.1"));
        store->agent(QStringLiteral("a")).model = QStringLiteral("claude-sonnet-4-5");
        QCOMPARE(store->modelLabel(QStringLiteral("a")), QStringLiteral("Sonnet 4.5"));
    }
};

VEK_TEST(TestCommands)
#include "tst_commands.moc"
