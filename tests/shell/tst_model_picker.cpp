// The model picker, its chip and the department removal, over a store whose engine client
// talks to a fake engine.

#include "test_registry.h"

#include "dialogs_kit.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/dialogs/model_picker.h"

#include <QLabel>
#include <QPushButton>

using namespace vek;
using namespace dialogkit;

namespace {

const QString kAnn = QStringLiteral("ann");

QList<ModelOption> offeredModels()
{
    return {{QStringLiteral("sonnet"), QStringLiteral("Sonnet 4.5"), QStringLiteral("быстрая и толковая")},
            {QStringLiteral("opus"), QStringLiteral("Opus 4.1"), QStringLiteral("для сложных задач")}};
}

struct PickerDesk : Desk {
    PickerDesk()
    {
        store().models = offeredModels();
        changed();
        engine.route("POST", "/api/agent/provider", vektest::Reply::json(R"({"ok":true})"));
        engine.route("POST", "/api/agent/model", vektest::Reply::json(R"({"ok":true})"));
    }

    ModelPicker *open(const QString &agentId = kAnn)
    {
        showModelPicker(&window, store(), agentId);
        BottomSheet *open = sheet();
        return open ? qobject_cast<ModelPicker *>(open->content()) : nullptr;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const vektest::Recorded &r : engine.requests())
            out << QString::fromLatin1(r.path);
        return out;
    }
};

QStringList titles(const QList<ModelRow *> &rows)
{
    QStringList out;
    for (const ModelRow *row : rows)
        out << row->title();
    return out;
}

int tickedIndex(const QList<ModelRow *> &rows)
{
    int found = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i)->ticked()) {
            if (found >= 0)
                return -2; // more than one
            found = i;
        }
    }
    return found;
}

} // namespace

class TestModelPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsAndTicks_data()
    {
        QTest::addColumn<QString>("defaultModel");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("realModel");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("chatgpt");
        QTest::addColumn<QString>("defaultTitle");
        QTest::addColumn<int>("ticked");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("gptTicked");
        QTest::addColumn<bool>("gptUsable");

        const QString plainNote = QStringLiteral("Новая модель — со следующей задачи.");
        QTest::newRow("office default, own model empty")
            << "opus" << "" << "" << "claude" << true << "По умолчанию (Opus 4.1)" << 0 << plainNote << false << true;
        QTest::newRow("no default, nothing run yet")
            << "" << "" << "" << "claude" << true << "По умолчанию" << 0 << plainNote << false << true;
        QTest::newRow("no default, the model it runs on")
            << "" << "" << "claude-sonnet-4-5" << "claude" << true << "По умолчанию (Sonnet 4.5)" << 0
            << "Сейчас работает на Sonnet 4.5. Новая модель — со следующей задачи." << false << true;
        QTest::newRow("own model chosen")
            << "opus" << "sonnet" << "" << "claude" << true << "По умолчанию (Opus 4.1)" << 1 << plainNote << false << true;
        QTest::newRow("on ChatGPT, not connected")
            << "" << "sonnet" << "claude-sonnet-4-5" << "chatgpt" << false << "По умолчанию" << -1
            << "Сейчас работает на ChatGPT. Новый выбор — со следующей задачи." << true << true;
        QTest::newRow("ChatGPT not connected")
            << "" << "" << "" << "claude" << false << "По умолчанию" << 0 << plainNote << false << false;
    }
    void rowsAndTicks()
    {
        QFETCH(QString, defaultModel);
        QFETCH(QString, model);
        QFETCH(QString, realModel);
        QFETCH(QString, provider);
        QFETCH(bool, chatgpt);
        PickerDesk desk;
        VekStore &store = desk.store();
        store.defaultModel = defaultModel;
        store.chatgpt = chatgpt;
        AgentState &ann = store.agent(kAnn);
        ann.model = model;
        ann.realModel = realModel;
        ann.provider = provider;
        desk.changed();

        ModelPicker *picker = desk.open();
        QVERIFY(picker);
        QCOMPARE(desk.sheet()->title(), QStringLiteral("Модель — Аня"));
        const QList<ModelRow *> rows = picker->claudeRows();
        QCOMPARE(rows.size(), 3);
        QFETCH(QString, defaultTitle);
        QCOMPARE(rows.first()->title(), defaultTitle);
        QCOMPARE(rows.first()->subtitle(), QStringLiteral("как у всего офиса"));
        QCOMPARE(rows.at(1)->title(), QStringLiteral("Sonnet 4.5"));
        QCOMPARE(rows.at(1)->subtitle(), QStringLiteral("быстрая и толковая"));
        QFETCH(int, ticked);
        QCOMPARE(tickedIndex(rows), ticked);
        QFETCH(QString, note);
        QCOMPARE(picker->note(), note);
        QFETCH(bool, gptTicked);
        QFETCH(bool, gptUsable);
        ModelRow *gpt = picker->chatgptRow();
        QCOMPARE(gpt->ticked(), gptTicked);
        QCOMPARE(gpt->isEnabled(), gptUsable);
        QCOMPARE(gpt->subtitle(), gptUsable ? QStringLiteral("только этому сотруднику, остальные остаются на Claude")
                                            : QStringLiteral("сначала подключи ChatGPT: Настройки → Подключения"));
    }

    void claudeFromChatgptPostsProviderThenModel()
    {
        PickerDesk desk;
        desk.store().agent(kAnn).provider = QStringLiteral("chatgpt");
        desk.changed();
        ModelPicker *picker = desk.open();
        click(picker->claudeRows().at(1));
        QVERIFY(desk.waitFor([&] { return !desk.sheet(); }));
        QCOMPARE(desk.paths(), (QStringList{"/api/agent/provider", "/api/agent/model"}));
        QCOMPARE(desk.engine.requests("/api/agent/provider").first().body,
                 QByteArray(R"({"agentId":"ann","provider":"claude"})"));
        QCOMPARE(desk.engine.requests("/api/agent/model").first().body, QByteArray(R"({"agentId":"ann","model":"sonnet"})"));
        QCOMPARE(desk.toastText(), QStringLiteral("Аня: Sonnet 4.5. Со следующей задачи."));
        QCOMPARE(desk.store().agent(kAnn).provider, QStringLiteral("claude"));
        QCOMPARE(desk.store().agent(kAnn).model, QStringLiteral("sonnet"));
    }

    void defaultRowNamesTheDefault()
    {
        PickerDesk desk;
        desk.store().agent(kAnn).model = QStringLiteral("opus");
        desk.changed();
        ModelPicker *picker = desk.open();
        click(picker->claudeRows().first());
        QVERIFY(desk.waitFor([&] { return !desk.sheet(); }));
        QCOMPARE(desk.paths(), QStringList{"/api/agent/model"});
        QCOMPARE(desk.engine.requests("/api/agent/model").first().body, QByteArray(R"({"agentId":"ann","model":""})"));
        QCOMPARE(desk.toastText(), QStringLiteral("Аня: Claude, модель по умолчанию. Со следующей задачи."));
    }

    void failedProviderSkipsTheModel()
    {
        PickerDesk desk;
        desk.store().agent(kAnn).provider = QStringLiteral("chatgpt");
        desk.changed();
        desk.engine.route("POST", "/api/agent/provider", refusal("Claude сейчас недоступен"));
        ModelPicker *picker = desk.open();
        click(picker->claudeRows().at(2));
        QVERIFY(desk.waitFor([&] { return !desk.sheet(); }));
        QCOMPARE(desk.paths(), QStringList{"/api/agent/provider"});
        QCOMPARE(desk.toastText(), QStringLiteral("Claude сейчас недоступен"));
        QCOMPARE(desk.store().agent(kAnn).provider, QStringLiteral("chatgpt"));
    }

    void chatgptAsksFirst()
    {
        PickerDesk desk;
        desk.store().chatgpt = true;
        desk.changed();
        ModelPicker *picker = desk.open();

        // Cancelled: nothing is sent and the sheet stays.
        const quint64 mark = desk.clock.mark();
        click(picker->chatgptRow());
        QVERIFY(desk.waitFor([&] { return desk.alert() != nullptr; }));
        AlertDialog *alert = desk.alert();
        QCOMPARE(alert->title(), QStringLiteral("Аня на ChatGPT?"));
        QVERIFY(alert->button(QStringLiteral("Да, на ChatGPT")));
        click(alert->button(QStringLiteral("Отмена")));
        QVERIFY(desk.waitFor([&] { return !desk.alert(); }));
        QVERIFY(desk.settleEvents());
        QVERIFY(desk.sheet());
        QCOMPARE(desk.clock.pendingSince(mark), 0); // no request went out
        QVERIFY(desk.engine.requests().isEmpty());

        // Dismissed with Esc: the same.
        click(picker->chatgptRow());
        QVERIFY(desk.waitFor([&] { return desk.alert() != nullptr; }));
        QTest::keyClick(desk.alert(), Qt::Key_Escape);
        QVERIFY(desk.waitFor([&] { return !desk.alert(); }));
        QVERIFY(desk.settleEvents());
        QVERIFY(desk.sheet());
        QCOMPARE(desk.clock.pendingSince(mark), 0);
        QVERIFY(desk.engine.requests().isEmpty());

        click(picker->chatgptRow());
        QVERIFY(desk.waitFor([&] { return desk.alert() != nullptr; }));
        click(desk.alert()->button(QStringLiteral("Да, на ChatGPT")));
        QVERIFY(desk.waitFor([&] { return !desk.sheet(); }));
        QCOMPARE(desk.engine.requests("/api/agent/provider").first().body,
                 QByteArray(R"({"agentId":"ann","provider":"chatgpt"})"));
        QCOMPARE(desk.toastText(), QStringLiteral("Аня: ChatGPT. Со следующей задачи."));
    }

    void chatgptRowIsInertOnChatgpt()
    {
        PickerDesk desk;
        desk.store().agent(kAnn).provider = QStringLiteral("chatgpt");
        desk.changed();
        ModelPicker *picker = desk.open();
        const quint64 mark = desk.clock.mark();
        click(picker->chatgptRow());
        QVERIFY(desk.settleEvents());
        QVERIFY(!desk.alert());
        QVERIFY(desk.sheet());
        QCOMPARE(desk.clock.pendingSince(mark), 0); // nothing was sent either
    }

    void unknownStaffIsAskedAboutAsSotrudnik()
    {
        PickerDesk desk;
        desk.store().chatgpt = true;
        desk.changed();
        ModelPicker *picker = desk.open(QStringLiteral("ghost"));
        QCOMPARE(desk.sheet()->title(), QStringLiteral("Модель"));
        click(picker->chatgptRow());
        QVERIFY(desk.waitFor([&] { return desk.alert() != nullptr; }));
        QCOMPARE(desk.alert()->title(), QStringLiteral("Сотрудник на ChatGPT?"));
    }

    void choiceAfterTheSheetClosedShowsNothing()
    {
        PickerDesk desk;
        vektest::Reply slow = vektest::Reply::json(R"({"ok":true})");
        slow.gate = std::make_shared<vektest::ReplyGate>();
        desk.engine.route("POST", "/api/agent/model", slow);
        ModelPicker *picker = desk.open();
        click(picker->claudeRows().at(1));
        desk.sheet()->dismiss();
        slow.gate->open();
        QVERIFY(desk.engine.waitForRequests("/api/agent/model", 1));
        QVERIFY(desk.waitFor([&] { return desk.store().agent(kAnn).model == QLatin1String("sonnet"); }));
        QVERIFY(desk.settleEvents());
        QCOMPARE(desk.toastText(), QString());
    }

    void pickerFollowsTheStore()
    {
        PickerDesk desk;
        ModelPicker *picker = desk.open();
        QCOMPARE(picker->claudeRows().size(), 3);
        desk.store().models.append({QStringLiteral("haiku"), QStringLiteral("Haiku 4.5"), QStringLiteral("дешёвая")});
        desk.store().agent(kAnn).model = QStringLiteral("haiku");
        desk.changed();
        const QList<ModelRow *> rows = picker->claudeRows();
        QCOMPARE(titles(rows).last(), QStringLiteral("Haiku 4.5"));
        QCOMPARE(tickedIndex(rows), 3);
    }

    void chipShowsTheModelAndOpensThePicker()
    {
        PickerDesk desk;
        desk.store().defaultModel = QStringLiteral("opus");
        desk.changed();
        auto *chip = new ModelChip(desk.store(), kAnn, &desk.window);
        chip->show();
        QCOMPARE(chip->shownText(), QStringLiteral("Opus 4.1"));
        QCOMPARE(chip->accessibleName(), QStringLiteral("Модель: Opus 4.1. Сменить"));
        QVERIFY(chip->sizeHint().height() >= 32);

        desk.store().agent(kAnn).provider = QStringLiteral("chatgpt");
        desk.changed();
        QCOMPARE(chip->shownText(), QStringLiteral("ChatGPT"));

        desk.store().agent(kAnn).provider = QStringLiteral("claude");
        desk.store().defaultModel.clear();
        desk.changed();
        QCOMPARE(chip->shownText(), QStringLiteral("модель"));
        QCOMPARE(chip->accessibleName(), QStringLiteral("Модель: по умолчанию. Сменить"));

        click(chip);
        QVERIFY(desk.sheet());
        QVERIFY(qobject_cast<ModelPicker *>(desk.sheet()->content()));
    }

    // -- department removal

    void removalTexts_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("busy");
        QTest::newRow("two members at work")
            << "bar" << "Комната исчезнет с этажа, вместе с ней уйдут: Аня, Бо." << "Сейчас в работе задач: 2. Они отменятся.";
        QTest::newRow("no members") << "empty" << "Комната исчезнет с этажа." << "";
    }
    void removalTexts()
    {
        QFETCH(QString, dept);
        Desk desk;
        desk.office.setStatus(QStringLiteral("ann"), QStringLiteral("working"));
        desk.office.setStatus(QStringLiteral("bo"), QStringLiteral("queued"));
        desk.office.setStatus(QStringLiteral("tavo"), QStringLiteral("working")); // another department
        const RemoveDeptText text = removeDeptText(desk.store(), dept, QStringLiteral("Бар"));
        QCOMPARE(text.title, QStringLiteral("Убрать отдел «Бар»?"));
        QTEST(text.members, "members");
        QTEST(text.busy, "busy");

        confirmRemoveDept(&desk.window, desk.store(), dept, QStringLiteral("Бар"));
        AlertDialog *alert = desk.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), text.title);
        QCOMPARE(alert->findChild<QLabel *>(QStringLiteral("members"))->text(), text.members);
        QLabel *busy = alert->findChild<QLabel *>(QStringLiteral("busy"));
        QCOMPARE(busy ? busy->text() : QString(), text.busy);
        QVERIFY(alert->findChild<QLabel *>(QStringLiteral("keep")));
    }

    void removalOutcomes_data()
    {
        QTest::addColumn<QString>("answer"); // "Убрать", "Отмена"
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("toast");
        QTest::newRow("removed") << "Убрать" << false << true << 1 << "Отдел «Бар» убран из офиса";
        QTest::newRow("refused") << "Убрать" << true << false << 1 << "Не получилось: Отдел занят";
        QTest::newRow("cancelled") << "Отмена" << false << false << 0 << "";
    }
    void removalOutcomes()
    {
        QFETCH(QString, answer);
        QFETCH(bool, fails);
        Desk desk;
        desk.engine.route("POST", "/api/dept/remove",
                          fails ? refusal("Отдел занят", 409) : vektest::Reply::json(R"({"ok":true})"));
        auto outcome = std::make_shared<std::optional<bool>>();
        [](QWidget *context, VekStore &store, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            *out = co_await confirmRemoveDept(context, store, QStringLiteral("bar"), QStringLiteral("Бар"));
        }(&desk.window, desk.store(), outcome);
        QVERIFY(desk.alert());
        click(desk.alert()->button(answer));
        QVERIFY(desk.waitFor([&] { return outcome->has_value(); }));
        QTEST(**outcome, "removed");
        QTEST(int(desk.engine.requests("/api/dept/remove").size()), "posts");
        if (desk.engine.count("/api/dept/remove"))
            QCOMPARE(desk.engine.requests("/api/dept/remove").first().body, QByteArray(R"({"dept":"bar"})"));
        QTEST(desk.toastText(), "toast");
    }

    void removalOnAClosedScreenTellsNothing()
    {
        Desk desk;
        vektest::Reply slow = vektest::Reply::json(R"({"ok":true})");
        slow.gate = std::make_shared<vektest::ReplyGate>();
        desk.engine.route("POST", "/api/dept/remove", slow);
        auto *screen = new QWidget(&desk.window);
        screen->show();
        auto outcome = std::make_shared<std::optional<bool>>();
        [](QWidget *context, VekStore &store, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            *out = co_await confirmRemoveDept(context, store, QStringLiteral("bar"), QStringLiteral("Бар"));
        }(screen, desk.store(), outcome);
        click(desk.alert()->button(QStringLiteral("Убрать")));
        delete screen;
        slow.gate->open();
        QVERIFY(desk.waitFor([&] { return outcome->has_value(); }));
        QCOMPARE(**outcome, true);
        QCOMPARE(desk.toastText(), QString());
    }
};

VEK_TEST(TestModelPicker)
#include "tst_model_picker.moc"
