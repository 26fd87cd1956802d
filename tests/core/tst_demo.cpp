#include "async_wait.h"
#include "fake_http.h"
#include "manual_clock.h"
#include "test_registry.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/engine/demo.h"
#include "vek_office/core/engine/sample_mode.h"
#include "vek_office/core/records/models.h"
#include "vek_office/core/records/partner_models.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace vektest;
using vek::DemoOffice;
using vek::DemoUnavailable;
using vek::Json;

#define JSON_COMPARE(actual, expected) \
    QCOMPARE(QString::fromStdString(Json(actual).dump()), QString::fromStdString(Json(expected).dump()))

namespace {

QUrl at(const char *pathAndQuery)
{
    return QUrl(QStringLiteral("http://sample.invalid") + QString::fromUtf8(pathAndQuery));
}

// A small office in a temporary folder, for the rules that the shipped asset does not pin.
struct SmallOffice {
    QTemporaryDir dir;
    explicit SmallOffice(const QByteArray &officeJson)
    {
        QFile file(dir.filePath(QStringLiteral("office.json")));
        file.open(QIODevice::WriteOnly);
        file.write(officeJson);
    }
    QString root() const { return dir.path(); }
};

const QByteArray smallOffice = R"({
  "meta": {"name": "Лавка", "staff": [{"id": "ann", "name": "Анна"}, {"id": "bob"}]},
  "state": {
    "tasks": [{"id": "t1", "agentId": "ann", "createdAt": -3600000, "startedAt": -60000, "finishedAt": "soon"}],
    "agents": {"ann": {"status": "working", "activity": "Пишет"}, "bob": {"status": "needs", "activity": "Ждёт"},
               "cat": {"status": "error", "activity": "Упал"}}
  },
  "logs": {"ann": [{"kind": "in", "text": "Привет", "at": -5000}]}
})";

// Events of the sample office with the manual clock's time at which each arrived.
struct Recorder {
    QList<QPair<qint64, Json>> events;
    Recorder(DemoOffice &office, const ManualClock &clock)
    {
        QObject::connect(&office, &DemoOffice::sent, &office,
                         [this, &clock](const Json &e) { events.append(qMakePair(clock.nowMs(), e)); });
    }
    QStringList kinds() const
    {
        QStringList out;
        for (const auto &[time, e] : events) {
            QString kind = vek::toQString(e.value("type", ""));
            if (e.contains("task"))
                kind += QLatin1Char(':') + vek::toQString(e["task"].value("status", ""));
            if (e.contains("entry"))
                kind += QLatin1Char(':') + vek::toQString(e["entry"].value("kind", ""));
            if (kind == QLatin1String("status"))
                kind += QLatin1Char(':') + vek::toQString(e.value("status", ""));
            out.append(kind);
        }
        return out;
    }
};

} // namespace

class DemoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadTurnsOffsetsIntoTimes()
    {
        ManualClock clock(1'750'000'000'000);
        ClockScope scope(&clock);
        SmallOffice files(smallOffice);
        DemoOffice office(files.root());
        clock.advance(1000); // the load time counts, not the construction time
        const Json state = office.get(at("/api/state"));
        const Json &task = state["tasks"][0];
        QCOMPARE(task.value("createdAt", qint64(0)), 1'750'000'001'000 - 3'600'000);
        QCOMPARE(task.value("startedAt", qint64(0)), 1'750'000'001'000 - 60'000);
        JSON_COMPARE(task["finishedAt"], "soon");
        QCOMPARE(office.get(at("/api/log?id=ann"))[0].value("at", qint64(0)), 1'750'000'001'000 - 5'000);
        // Loaded once: later requests see the same times.
        clock.advance(50'000);
        QCOMPARE(office.get(at("/api/state"))["tasks"][0].value("createdAt", qint64(0)), 1'750'000'001'000 - 3'600'000);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("ping") << QByteArray("/api/ping") << QByteArray(R"({"ok":true,"name":"Лавка"})");
        QTest::newRow("log of nobody") << QByteArray("/api/log?id=zed") << QByteArray("[]");
        QTest::newRow("videos") << QByteArray("/api/videos") << QByteArray("[]");
        QTest::newRow("perms") << QByteArray("/api/perms")
                               << QByteArray(R"({"requests":[],"agents":{},"staff":[],"director":[],"deny":[]})");
        QTest::newRow("setup with a query") << QByteArray("/api/setup?fresh=1") << QByteArray(R"({"requests":[],"guides":[]})");
        QTest::newRow("appstats") << QByteArray("/api/appstats") << QByteArray("{}");
        QTest::newRow("trends") << QByteArray("/api/trends") << QByteArray("{}");
        QTest::newRow("money") << QByteArray("/api/money?refresh=1") << QByteArray(R"({"months":[]})");
        QTest::newRow("payments") << QByteArray("/api/pay") << QByteArray(R"({"items":[],"settings":{}})");
        QTest::newRow("partners") << QByteArray("/api/partner") << QByteArray(R"({"cloud":true,"list":[],"visitors":[]})");
    }
    void answers()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, answer);
        SmallOffice files(smallOffice);
        DemoOffice office(files.root());
        QCOMPARE(QByteArray::fromStdString(office.get(at(url.constData())).dump()), answer);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("unknown get") << QByteArray("GET") << QByteArray("/api/kits");
        QTest::newRow("path must match exactly") << QByteArray("GET") << QByteArray("/api/state/");
        QTest::newRow("file") << QByteArray("GET") << QByteArray("/api/file?path=/etc/passwd");
        QTest::newRow("unknown post") << QByteArray("POST") << QByteArray("/api/hire");
        QTest::newRow("upload") << QByteArray("POST") << QByteArray("/api/upload");
    }
    void refusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, url);
        DemoOffice office;
        try {
            if (method == "GET")
                office.get(at(url.constData()));
            else
                office.post(at(url.constData()), Json::object());
            QFAIL("not refused");
        } catch (const DemoUnavailable &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("В примере офиса это недоступно. Подключи свой офис."));
        }
    }

    void brokenAssetFailsWithItsOwnError_data()
    {
        QTest::addColumn<QByteArray>("asset");
        QTest::newRow("not json") << QByteArray("{meta");
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("tasks not a list") << QByteArray(R"({"meta":{},"state":{"tasks":{}}})");
        QTest::newRow("a log not a list") << QByteArray(R"({"meta":{},"state":{},"logs":{"a":{}}})");
    }
    void brokenAssetFailsWithItsOwnError()
    {
        QFETCH(QByteArray, asset);
        SmallOffice files(asset);
        DemoOffice office(files.root());
        QVERIFY_THROWS_EXCEPTION(vek::RecordError, office.get(at("/api/ping")));
        // Pictures never fail.
        QVERIFY(!office.bytes(at("/avatars/ann.png")));
    }

    void askPlaysItsEventsInOrder()
    {
        ManualClock clock(1'750'000'000'000);
        ClockScope scope(&clock);
        DemoOffice office;
        Recorder rec(office, clock);
        StreamReader<Json> events(office.events());

        JSON_COMPARE(office.post(at("/api/ask"), Json{{"agentId", "dmitry"}, {"text", "Сколько стоит латте?"}}),
                     (Json{{"ok", true}}));
        QCOMPARE(rec.kinds(), (QStringList{"task:queued", "log:in"}));
        clock.advance(599);
        QCOMPARE(rec.events.size(), 2);
        clock.advance(1);
        clock.advance(2600);
        QCOMPARE(rec.kinds(), (QStringList{"task:queued", "log:in", "task:running", "status:working", "log:out",
                                           "task:done", "status:idle"}));
        const qint64 t0 = 1'750'000'000'000;
        QCOMPARE(rec.events[2].first, t0 + 600);
        QCOMPARE(rec.events[4].first, t0 + 3200);
        JSON_COMPARE(rec.events[3].second["activity"], "Разбирается с задачей");

        const Json &done = rec.events[5].second["task"];
        JSON_COMPARE(done["id"], "demo-ask-1");
        JSON_COMPARE(done["agentId"], "dmitry");
        JSON_COMPARE(done["outcome"], "result");
        QCOMPARE(done.value("createdAt", qint64(0)), t0);
        QCOMPARE(done.value("startedAt", qint64(0)), t0 + 600);
        QCOMPARE(done.value("finishedAt", qint64(0)), t0 + 3200);
        const QString reply = vek::toQString(done.value("result", ""));
        QVERIFY(reply.startsWith(QStringLiteral("Задача принята. В настоящем офисе Дмитрий сделает её на компьютере с офисом")));
        QVERIFY(reply.endsWith(QStringLiteral("\n\nЭто пример офиса. Подключи свой офис, чтобы задачи выполнялись по-настоящему.")));

        // The listener got the same events, in the same order.
        for (const auto &[time, event] : rec.events)
            JSON_COMPARE(*settle(events.next()), event);

        // The state and the log now hold the ask.
        const Json state = office.get(at("/api/state"));
        JSON_COMPARE(state["tasks"][0]["status"], "done");
        JSON_COMPARE(state["agents"]["dmitry"]["status"], "idle");
        const Json log = office.get(at("/api/log?id=dmitry"));
        JSON_COMPARE(log[log.size() - 2]["text"], "Сколько стоит латте?");
        JSON_COMPARE(log[log.size() - 1]["kind"], "out");
    }

    void asksGetTheirOwnNumbers()
    {
        ManualClock clock;
        ClockScope scope(&clock);
        SmallOffice files(smallOffice);
        DemoOffice office(files.root());
        Recorder rec(office, clock);
        office.post(at("/api/ask"), Json{{"agentId", "zed"}, {"text", "раз"}});
        clock.advance(100);
        office.post(at("/api/ask"), Json{{"agentId", "bob"}, {"text", "два"}});
        QCOMPARE(office.asks(), 2);
        clock.advance(5000);
        const Json tasks = office.get(at("/api/state"))["tasks"];
        JSON_COMPARE(tasks[0]["id"], "demo-ask-2");
        JSON_COMPARE(tasks[1]["id"], "demo-ask-1");
        // Nobody named "zed" works here, and bob has no name: both still answer.
        for (const Json &task : {tasks[0], tasks[1]})
            QVERIFY(vek::toQString(task.value("result", "")).contains(QStringLiteral("офисе Сотрудник сделает")));
        // zed has no agent entry but still gets its status events; its log starts with the ask.
        int zedStatus = 0;
        for (const auto &[time, e] : rec.events)
            zedStatus += e.value("type", "") == "status" && e.value("agentId", "") == "zed";
        QCOMPARE(zedStatus, 2);
        QCOMPARE(office.get(at("/api/log?id=zed")).size(), size_t(2));
        QVERIFY(!office.get(at("/api/state"))["agents"].contains("zed"));
    }

    void commandsMakeAgentsIdle_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("idle");
        QTest::newRow("stop all") << QByteArray("/api/stop") << QByteArray("{}") << QStringList{"ann", "bob", "cat"};
        QTest::newRow("stop with null") << QByteArray("/api/stop") << QByteArray(R"({"agentId":null})")
                                        << QStringList{"ann", "bob", "cat"};
        QTest::newRow("reset one") << QByteArray("/api/reset") << QByteArray(R"({"agentId":"bob"})") << QStringList{"bob"};
        QTest::newRow("clear errors") << QByteArray("/api/errors/clear") << QByteArray("{}") << QStringList{"bob", "cat"};
    }
    void commandsMakeAgentsIdle()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, idle);
        ManualClock clock;
        ClockScope scope(&clock);
        SmallOffice files(smallOffice);
        DemoOffice office(files.root());
        Recorder rec(office, clock);
        office.post(at(url.constData()), Json::parse(body.toStdString()));
        const Json agents = office.get(at("/api/state"))["agents"];
        QStringList nowIdle, told;
        for (const auto &[id, agent] : agents.items())
            if (agent["status"] == "idle" && agent["activity"] == "")
                nowIdle.append(vek::toQString(id));
        for (const auto &[time, e] : rec.events)
            told.append(vek::toQString(e.value("agentId", "")));
        QCOMPARE(nowIdle, idle);
        QCOMPARE(told, idle);
        JSON_COMPARE(office.post(at("/api/push/register"), Json{{"token", "x"}}), (Json{{"ok", true}}));
    }

    void avatars_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<bool>("found");
        QTest::newRow("avatar") << QByteArray("/avatars/vera.png") << true;
        QTest::newRow("avatar with version") << QByteArray("/avatars/vera.png?v=1") << true;
        QTest::newRow("upper case") << QByteArray("/avatars/Vera.png") << false;
        QTest::newRow("climbing out") << QByteArray("/avatars/../office.json") << false;
        QTest::newRow("escaped slash") << QByteArray("/avatars/x%2F..%2Fvera.png") << false;
        QTest::newRow("something before") << QByteArray("/x/avatars/vera.png") << false;
        QTest::newRow("not a png") << QByteArray("/avatars/vera.jpg") << false;
        QTest::newRow("nobody") << QByteArray("/avatars/nobody.png") << false;
        QTest::newRow("icon") << QByteArray("/icons/kavo.svg") << false;
    }
    void avatars()
    {
        QFETCH(QByteArray, url);
        QFETCH(bool, found);
        DemoOffice office;
        const std::optional<QByteArray> bytes = office.bytes(at(url.constData()));
        QCOMPARE(bool(bytes), found);
        if (found)
            QVERIFY(bytes->startsWith("\x89PNG"));
    }

    void closeEndsTheEventStream()
    {
        DemoOffice office;
        StreamReader<Json> events(office.events());
        auto next = events.next();
        office.post(at("/api/stop"), Json{{"agentId", "vera"}});
        QCOMPARE(settle(std::move(next))->value("agentId", ""), std::string("vera"));
        office.close();
        QVERIFY(!settle(events.next()));
        // A stream asked for after the close ends at once; events are not sent any more.
        StreamReader<Json> late(office.events());
        office.post(at("/api/stop"), Json::object());
        QVERIFY(!settle(late.next()));
    }

    // A sample-mode client answers from the sample office and never touches the network,
    // even with a reachable address saved.
    void sampleClientStaysOffTheNetwork()
    {
        ManualClock clock;
        ClockScope scope(&clock);
        FakeHttpServer server;
        const vek::VekApi api = vek::makeSampleApi(server.baseUrl(), QStringLiteral("tok"));
        QVERIFY(api.isDemo());

        JSON_COMPARE(settle(api.get(QStringLiteral("/api/ping")))["name"], "Кофейня «Зерно»");
        StreamReader<Json> events(api.events());
        auto first = events.next(); // listening from here on
        JSON_COMPARE(settle(api.post(QStringLiteral("/api/ask"), Json{{"agentId", "olga"}, {"text", "Пост"}})),
                     (Json{{"ok", true}}));
        JSON_COMPARE(settle(std::move(first))->value("type", ""), "task");
        clock.advance(3200);
        QVERIFY(settle(api.bytes(api.uri(QStringLiteral("/avatars/olga.png"), {{QStringLiteral("v"), QStringLiteral("1")}})
                                     .toString())));
        QVERIFY(!settle(api.bytes(api.fileUrl(QStringLiteral("/etc/hosts")))));

        try {
            settle(api.get(QStringLiteral("/api/kits")));
            QFAIL("not refused");
        } catch (const vek::VekApiError &e) {
            QCOMPARE(e.message(), QStringLiteral("В примере офиса это недоступно. Подключи свой офис."));
            QCOMPARE(e.status(), std::optional<int>(403));
        }
        QVERIFY_THROWS_EXCEPTION(vek::VekApiError, settle(api.upload("x", QStringLiteral("text/plain"))));
        QCOMPARE(server.requests().size(), 0);

        // Without a saved address the sample still has a base to build URLs on.
        QVERIFY(!vek::makeSampleApi({}, {}).base().isEmpty());
    }

    // The shipped coffee shop reads as the engine's records and gives every screen
    // something to show.
    void shippedOfficeIsComplete()
    {
        DemoOffice office;
        const Json meta = office.get(at("/api/meta"));
        const Json state = office.get(at("/api/state"));
        JSON_COMPARE(office.get(at("/api/ping"))["name"], "Кофейня «Зерно»");
        // Money, payments and statistics to show: figures by month, the card, the ledger and
        // a journal, and the analyst's key figures, with their times made recent.
        const Json money = office.get(at("/api/money"));
        QVERIFY(money["months"].size() >= 2 && money.contains("all") && money.value("updated", qint64(0)) > 0);
        const Json payments = office.get(at("/api/pay"));
        QVERIFY(payments["settings"].contains("card") && payments["ledger"]["subs"].size() > 0);
        QSet<QString> payStatuses;
        for (const Json &item : payments["items"])
            payStatuses.insert(vek::PayRequest::fromJson(item).status);
        QVERIFY(payStatuses.contains("pending") && payStatuses.contains("paid") && payStatuses.contains("approved"));
        const Json stats = office.get(at("/api/appstats"));
        QVERIFY(stats["kpi"].size() > 0 && stats.value("mtime", qint64(0)) > 0);
        // One currency, the ledger's tenge, in every sum the office shows.
        QList<QByteArray> shown{"/api/meta", "/api/money", "/api/pay", "/api/state"};
        for (const auto &[id, agent] : office.get(at("/api/state"))["agents"].items())
            shown << "/api/log?id=" + QByteArray::fromStdString(id);
        for (const QByteArray &path : shown)
            QVERIFY2(!vek::toQString(office.get(at(path.constData())).dump()).contains(QStringLiteral("₽")), path);

        QSet<QString> depts;
        for (const auto &[id, dept] : meta["depts"].items())
            depts.insert(vek::Dept::fromJson(vek::toQString(id), dept).id);
        QVERIFY(depts.size() >= 3);
        QList<vek::Staff> staff;
        for (const Json &s : meta["staff"])
            staff.append(vek::Staff::fromJson(s));
        QVERIFY(staff.size() >= 5 && staff.size() <= 8);
        QSet<QString> hairStyles;
        for (const vek::Staff &s : std::as_const(staff)) {
            QVERIFY2(depts.contains(s.dept), qPrintable(s.id));
            hairStyles.insert(s.look.style);
            QVERIFY2(meta["avatars"].contains(vek::toStd(s.id)), qPrintable(s.id));
            vek::Sticker::fromJson(meta["avatars"][vek::toStd(s.id)]);
            QVERIFY2(office.bytes(at(qPrintable(QStringLiteral("/avatars/%1.png").arg(s.id)))), qPrintable(s.id));
            for (const Json &a : meta["actions"].value(vek::toStd(s.id), Json::array()))
                vek::QuickAction::fromJson(a);
            QVERIFY(state["agents"].contains(vek::toStd(s.id)));
        }
        QVERIFY(hairStyles.size() >= 4);
        QVERIFY(meta["staff"].size() > 0 && meta.value("director", "") == "vera");

        QSet<QString> taskStatuses, agentStatuses;
        bool question = false;
        for (const Json &t : state["tasks"]) {
            const vek::VekTask task = vek::VekTask::fromJson(t);
            taskStatuses.insert(task.status);
            question |= task.result && task.result->contains(QStringLiteral("НУЖНО ДА"));
        }
        QCOMPARE(taskStatuses, (QSet<QString>{"queued", "running", "done", "error", "interrupted"}));
        QVERIFY(question);
        for (const auto &[id, agent] : state["agents"].items())
            agentStatuses.insert(vek::toQString(agent.value("status", "")));
        QCOMPARE(agentStatuses, (QSet<QString>{"idle", "working", "needs", "queued", "error"}));

        bool steps = false;
        for (const vek::Staff &s : std::as_const(staff)) {
            for (const Json &line : office.get(at(qPrintable(QStringLiteral("/api/log?id=") + s.id)))) {
                const vek::LogEntry entry = vek::LogEntry::fromJson(line);
                steps |= entry.kind == QLatin1String("tool");
                QVERIFY(entry.at > 0);
            }
        }
        QVERIFY(steps);
        for (const Json &r : state["trash"])
            QVERIFY(vek::TrashRequest::fromJson(r).at > 0);
        // The payments: every one with its time; among the pending ones one the agent could
        // not pay, and the journal's other statuses beside them.
        bool payNeedsYou = false;
        for (const Json &r : state["pay"]) {
            const vek::PayRequest request = vek::PayRequest::fromJson(r);
            QVERIFY(request.at > 0);
            payNeedsYou |= request.status == QLatin1String("pending") && request.needsYou;
        }
        QVERIFY(payNeedsYou);
        for (const Json &r : state["human"])
            QVERIFY(vek::HumanRequest::fromJson(r).needsYou());
        for (const Json &r : state["people"])
            vek::Person::fromJson(r);
        for (const char *channel : {"wa", "tg"})
            for (const Json &v : state[channel]["visitors"])
                QVERIFY(!vek::Visitor::fromJson(v).gone(QDateTime::currentMSecsSinceEpoch()));
    }
};

VEK_TEST(DemoTest)
#include "tst_demo.moc"
