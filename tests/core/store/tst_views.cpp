// Views of the live office: the inbox badge, agents by status, questions in the last done
// task, quick actions, today's work (in a pinned time zone) and visitors.

#include "store_kit.h"

#include <QDateTime>
#include <QHashSeed>
#include <QTimeZone>

#include <ctime>

using namespace vek;
using namespace storetest;

namespace {

// Noon of 10 March 2026 in Moscow.
const QDateTime kNoon(QDate(2026, 3, 10), QTime(12, 0), QTimeZone("Europe/Moscow"));

VekTask task(const char *id, const char *agent, const char *status, const Json &more = Json::object())
{
    Json json{{"id", id}, {"agentId", agent}, {"status", status}};
    json.update(more);
    return VekTask::fromJson(json);
}

struct ViewOffice {
    World world;
    std::unique_ptr<VekStore> store = world.store();

    ViewOffice()
    {
        world.clock.setNow(kNoon.toMSecsSinceEpoch());
        store->_applyMeta(fixture(QStringLiteral("meta.json")));
    }
    void setStatus(const char *id, const char *status) { store->agent(QString::fromUtf8(id)).status = QString::fromUtf8(status); }
};

} // namespace

class TestViews : public QObject {
    Q_OBJECT
    QByteArray m_tz;

private Q_SLOTS:
    void initTestCase()
    {
        m_tz = qgetenv("TZ");
        qputenv("TZ", "Europe/Moscow");
        tzset();
    }
    void cleanupTestCase()
    {
        if (m_tz.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_tz);
        tzset();
    }

    // The staff controls read the live office through the store's own directory.
    void staffDirectoryAnswersFromTheOffice()
    {
        ViewOffice office;
        StaffDirectory &directory = office.store->staffDirectory();
        QVERIFY(directory.dept(QStringLiteral("dev")).has_value());
        QCOMPARE(directory.dept(QStringLiteral("dev"))->id, QStringLiteral("dev"));
        QVERIFY(!directory.dept(QStringLiteral("nope")).has_value());
        office.setStatus("dev1", "working");
        QCOMPARE(directory.statusOf(QStringLiteral("dev1")), QStringLiteral("working"));
        QCOMPARE(directory.statusOf(QStringLiteral("dev1")), office.store->statusOf(QStringLiteral("dev1")));
        QCOMPARE(&directory, &office.store->staffDirectory());
    }

    void firedStaffCountNowhere()
    {
        ViewOffice office;
        VekStore &store = *office.store;
        office.setStatus("dev1", "error");
        QCOMPARE(store.count(QStringLiteral("error")), 1);
        QCOMPARE(store.inboxCount(), 1);
        store.fired.insert(QStringLiteral("dev1"));
        QCOMPARE(store.count(QStringLiteral("error")), 0);
        QCOMPARE(store.inboxCount(), 0);
        QCOMPARE(store.statusOf(QStringLiteral("dev1")), QStringLiteral("idle"));
        QCOMPARE(store.active().toList().size(), 1);
        QCOMPARE(store.withStatus({QStringLiteral("error"), QStringLiteral("idle")}).size(), 1);
        QCOMPARE(store.deptStaff(QStringLiteral("dev")).toList().size(), 1); // fired staff keep their department
    }

    // Lazy views filter over the staff list of the moment they were made.
    void lazyViewsKeepTheirStaffList()
    {
        ViewOffice office;
        VekStore &store = *office.store;
        const StaffView view = store.active();
        store.staff.clear();
        QCOMPARE(view.toList().size(), 2);
        store.fired.insert(QStringLiteral("tavo"));
        QCOMPARE(view.toList().size(), 1);
    }

    void inboxCountsEachThingOnce()
    {
        ViewOffice office;
        VekStore &store = *office.store;
        store.pay = {PayRequest::fromJson(Json{{"id", "p1"}}), PayRequest::fromJson(Json{{"id", "p2"}, {"status", "paid"}})};
        store.trash = {TrashRequest::fromJson(Json{{"id", "d1"}})};
        store.perms = {PermRequest::fromJson(Json{{"id", "q1"}}), PermRequest::fromJson(Json{{"id", "q2"}, {"status", "done"}})};
        store.human = {HumanRequest::fromJson(Json{{"id", "h1"}, {"status", "ready"}}),
                       HumanRequest::fromJson(Json{{"id", "h2"}, {"status", "sent"}})};
        store.partners = {PartnerOffice::fromJson(
            Json{{"id", "o1"}, {"asks", Json::array({Json{{"rid", "r1"}}, Json{{"rid", "r2"}, {"dir", "out"}}})}})};
        QCOMPARE(store.inboxCount(), 1 + 1 + 1 + 1 + 1);

        // A setup request of an agent in "needs" is counted with the agent, not again.
        office.setStatus("dev1", "needs");
        store.setupRequests = {Json{{"id", "s1"}, {"agentId", "dev1"}, {"status", "pending"}}};
        QCOMPARE(store.inboxCount(), 6);
        office.setStatus("dev1", "idle");
        QCOMPARE(store.inboxCount(), 6);
        store.setupRequests.append(Json{{"id", "s2"}, {"status", "done"}});
        QCOMPARE(store.setupPending().size(), 1);
        QCOMPARE(store.inboxCount(), 6);
    }

    void agentIsCreatedWithDefaults()
    {
        ViewOffice office;
        VekStore &store = *office.store;
        QVERIFY(!store.agents.contains(QStringLiteral("new")));
        QCOMPARE(store.statusOf(QStringLiteral("new")), QStringLiteral("idle"));
        const AgentState &state = store.agent(QStringLiteral("new"));
        QCOMPARE(state.status, QStringLiteral("idle"));
        QCOMPARE(state.provider, QStringLiteral("claude"));
        QVERIFY(store.agents.contains(QStringLiteral("new")));
    }

    void needTextReadsTheNewestDoneTask()
    {
        ViewOffice office;
        VekStore &store = *office.store;
        const QString result = QStringLiteral("Сделал.\nНУЖНО ДА: **Опубликовать пост** (черновик d1a2b3c)\n"
                                              "нужно да оплатить хостинг");
        store.tasks = {task("t3", "dev1", "error"), task("t2", "dev1", "done", {{"result", toStd(result)}}),
                       task("t1", "dev1", "done", {{"result", "НУЖНО ДА: старое"}})};
        QCOMPARE(store.lastTask(QStringLiteral("dev1"), {QStringLiteral("done")})->id, QStringLiteral("t2"));
        const NeedText need = store.needText(QStringLiteral("dev1"));
        QCOMPARE(need.questions, (QStringList{QStringLiteral("Опубликовать пост"), QStringLiteral("оплатить хостинг")}));
        QCOMPARE(need.task->id, QStringLiteral("t2"));
        QVERIFY(store.needText(QStringLiteral("tavo")).questions.isEmpty());
        QVERIFY(!store.needText(QStringLiteral("tavo")).task);
    }

    // Both spellings of a draft's note go, with the spaces before them; anything else in
    // brackets stays.
    void needLinesDropTheDraftNote_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("line");
        QTest::newRow("d and six digits") << "НУЖНО ДА: Пост (черновик d1a2b3c)" << "Пост";
        QTest::newRow("six digits") << "НУЖНО ДА: **Опубликовать меню на сайте** (черновик a1b2c3)"
                                    << "Опубликовать меню на сайте";
        QTest::newRow("in the middle") << "НУЖНО ДА: Пост  (черновик 0f9e8d) сегодня" << "Пост сегодня";
        QTest::newRow("five digits stay") << "НУЖНО ДА: Пост (черновик a1b2c)" << "Пост (черновик a1b2c)";
        QTest::newRow("a word stays") << "НУЖНО ДА: Пост (черновик готов)" << "Пост (черновик готов)";
    }
    void needLinesDropTheDraftNote()
    {
        QFETCH(QString, result);
        QFETCH(QString, line);
        QCOMPARE(VekStore::needLines(result), QStringList{line});
    }

    void optionsForRankByUse()
    {
        ViewOffice office;
        VekStore &store = *office.store;
        store.actions.insert(QStringLiteral("dev1"), {QuickAction(QStringLiteral("Отчёт"), QStringLiteral("Сделай отчёт")),
                                                      QuickAction(QStringLiteral("Письмо"), QStringLiteral("Напиши письмо"))});
        AgentState &state = store.agent(QStringLiteral("dev1"));
        state.usage = {{QStringLiteral("Письмо"), 5}, {QStringLiteral("Старое"), 2}};
        state.next = {QuickAction(QStringLiteral("Дальше"), QStringLiteral("Продолжай"), QStringLiteral("next")),
                      QuickAction(QStringLiteral("Отчёт"), QStringLiteral("Отчёт сейчас"), QStringLiteral("next"))};
        state.recent = {QuickAction(QStringLiteral("Письмо"), QStringLiteral("Напиши письмо"), QStringLiteral("recent")),
                        QuickAction(QStringLiteral("Старое"), QStringLiteral("Старое дело"), QStringLiteral("recent"))};
        const QList<QuickAction> options = store.optionsFor(QStringLiteral("dev1"));
        QStringList shown;
        for (const QuickAction &a : options)
            shown.append(a.label + QLatin1Char(':') + a.kind + QLatin1Char(':') + QString::number(a.count));
        QCOMPARE(shown, (QStringList{"Дальше:next:0", "Отчёт:next:0", "Письмо:action:5", "Старое:recent:2"}));

        // An agent without actions of its own gets the office's defaults.
        QCOMPARE(store.optionsFor(QStringLiteral("tavo")).first().label, QStringLiteral("Статус"));
    }

    void doneTodayInLocalTime()
    {
        ViewOffice office;
        VekStore &store = *office.store;
        const qint64 lateYesterday = QDateTime(QDate(2026, 3, 9), QTime(23, 59), QTimeZone("Europe/Moscow")).toMSecsSinceEpoch();
        const qint64 earlyToday = QDateTime(QDate(2026, 3, 10), QTime(0, 1), QTimeZone("Europe/Moscow")).toMSecsSinceEpoch();
        store.tasks = {
            task("yesterday", "dev1", "done", {{"finishedAt", lateYesterday}, {"createdAt", earlyToday}, {"outcome", "result"}}),
            task("created", "dev1", "done", {{"createdAt", earlyToday}, {"outcome", "result"}, {"result", "Отчёт готов"}}),
            task("failed", "dev1", "done", {{"finishedAt", earlyToday}, {"outcome", "result"}, {"result", "*Не удалось отправить письмо*"}}),
            task("fine", "dev1", "done", {{"finishedAt", earlyToday}, {"outcome", "result"}, {"result", "*Письмо не заблокировано*"}}),
            task("quiet", "dev1", "done", {{"finishedAt", earlyToday}, {"result", "Сделано без ответа"}}),
            task("running", "dev1", "running", {{"createdAt", earlyToday}}),
        };
        QStringList all;
        for (const VekTask &t : store.doneAllToday())
            all.append(t.id);
        QCOMPARE(all, (QStringList{"created", "failed", "fine", "quiet"}));
        QStringList good;
        for (const VekTask &t : store.doneToday())
            good.append(t.id);
        QCOMPARE(good, (QStringList{"created", "fine"}));
    }

    void failurePattern_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("failed");
        QTest::newRow("blocked") << "Сайт заблокировал вход" << true;
        QTest::newRow("not blocked") << "Доступ не заблокирован" << false;
        QTest::newRow("capital") << "НЕ ПОЛУЧИЛОСЬ открыть" << true;
        QTest::newRow("no data") << "Данных нет за март" << true;
        QTest::newRow("fine") << "Всё отправлено" << false;
    }

    void failurePattern()
    {
        QFETCH(QString, line);
        QFETCH(bool, failed);
        QCOMPARE(VekStore::readsAsFailure(line), failed);
    }

    void visitorsStillThereOldestFirst()
    {
        ViewOffice office;
        VekStore &store = *office.store;
        const qint64 now = office.world.clock.nowMs();
        store.visitors.insert(QStringLiteral("wa"), {Visitor::fromJson(Json{{"id", "late"}, {"agent", "dev1"}, {"at", now - 60000}}),
                                                     Visitor::fromJson(Json{{"id", "gone"}, {"agent", "dev1"}, {"at", now - 31 * 60000}})});
        store.visitors.insert(QStringLiteral("tg"), {Visitor::fromJson(Json{{"id", "early"}, {"agent", "dev1"}, {"state", "talking"},
                                                                           {"at", now - 31 * 60000}}),
                                                     Visitor::fromJson(Json{{"id", "other"}, {"agent", "tavo"}, {"at", now}})});
        QStringList ids;
        for (const Visitor &v : store.visitorsOf(QStringLiteral("dev1")))
            ids.append(v.id);
        QCOMPARE(ids, (QStringList{"early", "late"}));
    }

    // Visitors of the same millisecond come channel by channel in one fixed order (the
    // known channels first, others by name), whatever order this run's hashes have.
    void sameMillisecondVisitorsKeepOneOrder_data()
    {
        QTest::addColumn<QStringList>("added"); // channels, in the order they are filled
        QTest::newRow("known order") << QStringList{"wa", "tg", "partner"};
        QTest::newRow("reversed") << QStringList{"partner", "tg", "wa"};
        QTest::newRow("with other channels") << QStringList{"mail", "tg", "chat", "partner", "wa"};
    }
    void sameMillisecondVisitorsKeepOneOrder()
    {
        QFETCH(QStringList, added);
        QStringList expected{"wa", "tg", "partner", "chat", "mail"};
        expected.removeIf([&](const QString &ch) { return !added.contains(ch); });
        for (int run = 0; run < 8; ++run) {
            QHashSeed::resetRandomGlobalSeed(); // as a new process would have
            ViewOffice office;
            VekStore &store = *office.store;
            const qint64 now = office.world.clock.nowMs();
            store.visitors.clear();
            for (const QString &ch : added)
                store.visitors.insert(ch, {Visitor::fromJson(Json{{"id", toStd(ch)}, {"agent", "dev1"}, {"at", now}})});
            QStringList ids;
            for (const Visitor &v : store.visitorsOf(QStringLiteral("dev1")))
                ids.append(v.id);
            QCOMPARE(ids, expected);
        }
    }
};

VEK_TEST(TestViews)
#include "tst_views.moc"
