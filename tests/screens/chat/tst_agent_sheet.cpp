// Opening a chat (side chat or page) and the agent sheet of fired, working and stickered
// staff with its actions.

#include "inbox_kit.h"
#include "test_registry.h"

#include "vek_office/screens/chat/agent_sheet.h"
#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/dialogs/duty_page.h"
#include "vek_office/screens/dialogs/model_picker.h"
#include "vek_office/screens/root.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/status_pill.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace inboxkit;

namespace {

// The root screen in the app's page stack, at a width.
struct App {
    Office office;
    Root *root = nullptr;
    std::unique_ptr<Navigator> nav;

    explicit App(int width)
    {
        deskChat().set(QString());
        root = new Root(*office.store);
        nav = std::make_unique<Navigator>(root);
        nav->resize(width, 800);
        nav->show();
        office.changed();
    }
    ~App() { nav.reset(); }
    ChatView *page() const { return qobject_cast<ChatView *>(nav->top()); }
};

} // namespace

class TestAgentSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openChat_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("listen");
        QTest::addColumn<QString>("where"); // "" inbox tab, "director" tab, "page" under a page
        QTest::addColumn<bool>("side");
        QTest::newRow("narrow") << 800 << false << "" << false;
        QTest::newRow("wide") << 1280 << false << "" << true;
        QTest::newRow("wide with listen") << 1280 << true << "" << false;
        QTest::newRow("wide on the Director tab") << 1280 << false << "director" << false;
        QTest::newRow("wide under a page") << 1280 << false << "page" << false;
    }
    void openChat()
    {
        QFETCH(int, width);
        QFETCH(bool, listen);
        QFETCH(QString, where);
        QFETCH(bool, side);
        App app(width);
        app.root->go(where == QLatin1String("director") ? Root::directorTab : Root::inboxTab);
        if (where == QLatin1String("page"))
            app.nav->push(new QWidget);
        const int before = app.nav->depth();
        vek::openChat(app.root, *app.office.store, QStringLiteral("ann"), listen);
        if (side) {
            QCOMPARE(deskChat().value, QStringLiteral("ann"));
            QCOMPARE(app.nav->depth(), before);
        } else {
            QCOMPARE(deskChat().value, QString());
            QCOMPARE(app.nav->depth(), before + 1);
            QCOMPARE(app.page()->agentId(), QStringLiteral("ann"));
            QCOMPARE(app.page()->startsVoice(), listen);
        }
    }

    // The same agent twice on a wide window: the second time nobody hears of it.
    void sameAgentTwice()
    {
        App app(1280);
        app.root->go(Root::inboxTab);
        QSignalSpy heard(&deskChat(), &TextNotifier::changed);
        vek::openChat(app.root, *app.office.store, QStringLiteral("bo"));
        vek::openChat(app.root, *app.office.store, QStringLiteral("bo"));
        QCOMPARE(heard.count(), 1);
        QCOMPARE(app.nav->depth(), 0);
    }

    // A chip given the width it asks for shows its whole label.
    void chipLabelFits_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain") << QStringLiteral("План закупок на месяц") << 0 << QString();
        QTest::newRow("with a count") << QStringLiteral("Сводка продаж") << 3 << QStringLiteral("recent");
        QTest::newRow("next step") << QStringLiteral("Разослать письма клиентам") << 0 << QStringLiteral("next");
        QTest::newRow("short") << QStringLiteral("Пост") << 12 << QString();
        QTest::newRow("digits") << QStringLiteral("Отчёт за 2026 год") << 1 << QString();
        QTest::newRow("long") << QStringLiteral("Проверить все счета и напомнить должникам") << 7 << QString();
    }
    void chipLabelFits()
    {
        QFETCH(QString, label);
        QFETCH(int, count);
        QFETCH(QString, kind);
        ActionChip chip(label, count, kind == QLatin1String("next"), kind == QLatin1String("recent"));
        chip.resize(chip.sizeHint());
        QCOMPARE(chip.shownLabel(), label);
        chip.resize(chip.sizeHint().width() - 12, chip.height());
        QVERIFY(chip.shownLabel().endsWith(QStringLiteral("…")));
    }

    void firedSheet()
    {
        App app(800);
        Office &o = app.office;
        o.engine.route("POST", "/api/hire", vektest::Reply::json("{}"));
        o.store->fired.insert(QStringLiteral("bo"));
        o.status(QStringLiteral("bo"), QStringLiteral("working"));
        AgentSheet *sheet = openAgentSheet(app.root, *o.store, QStringLiteral("bo"));
        QVERIFY(sheet);
        QPointer<AgentSheet> alive(sheet);
        QCOMPARE(sheet->nameText(), QStringLiteral("Пустой стол"));
        QCOMPARE(sheet->secondLine(), QStringLiteral("здесь сидел(а) Бо"));
        QVERIFY(!sheet->showsModel());
        QVERIFY(!sheet->pill());
        QVERIFY(sheet->chips().isEmpty() || sheet->dutyButton()->isHidden());
        QVERIFY(!sheet->showsActionBar());
        QCOMPARE(sheet->hireButton()->text(), QStringLiteral("Вернуть: Бо"));
        sheet->hireButton()->click();
        QVERIFY(o.engine.waitForRequests("/api/hire", 1));
        QVERIFY(vektest::waitFor([&] { return !alive; }));
    }

    void workingSheet()
    {
        App app(800);
        Office &o = app.office;
        o.engine.route("POST", "/api/stop", vektest::Reply::json("{}"));
        o.engine.route("POST", "/api/ask", vektest::Reply::json(R"({"error":"Офис занят"})", 400));
        o.status(QStringLiteral("ann"), QStringLiteral("working"), QStringLiteral("варит кофе"));
        QList<QuickAction> next;
        for (int i = 0; i < 12; ++i)
            next.append(QuickAction(QStringLiteral("Шаг %1").arg(i), QStringLiteral("Сделай %1").arg(i), QStringLiteral("next")));
        o.store->agents[QStringLiteral("ann")].next = next;
        AgentSheet *sheet = openAgentSheet(app.root, *o.store, QStringLiteral("ann"));
        QCOMPARE(sheet->nameText(), QStringLiteral("Аня"));
        QCOMPARE(sheet->secondLine(), QStringLiteral("Бариста · Бар"));
        QVERIFY(sheet->showsAvatar());
        QCOMPARE(sheet->pill()->text(), QStringLiteral("варит кофе"));
        QCOMPARE(sheet->chips().size(), 9);
        QVERIFY(sheet->chips().first()->next());
        QVERIFY(!sheet->stopButton()->isHidden());

        // "Стоп" keeps the sheet; the button leaves when the agent is idle.
        sheet->stopButton()->click();
        QVERIFY(o.engine.waitForRequests("/api/stop", 1));
        o.status(QStringLiteral("ann"), QStringLiteral("idle"));
        o.changed();
        QVERIFY(sheet->stopButton()->isHidden());
        QVERIFY(!sheet->pill());

        // A quick task closes the sheet, opens the chat and sends; a refusal is toasted.
        QPointer<AgentSheet> alive(sheet);
        sheet->chips().at(2)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QCOMPARE(app.page()->agentId(), QStringLiteral("ann"));
        QVERIFY(vektest::waitFor([&] { return Office::toastText() == QStringLiteral("Офис занят"); }));
        const Json body = Json::parse(o.engine.requests("/api/ask").last().body.toStdString());
        QCOMPARE(toQString(body.value("text", std::string())), QStringLiteral("Сделай 2"));
        QVERIFY(!body.contains("label")); // a next step goes without a label
    }

    // The instruction button closes the sheet and shows that member's instruction page;
    // the model chip opens the model picker for that member.
    void instructionAndModel()
    {
        App app(800);
        Office &o = app.office;
        o.engine.route("GET", "/api/duty", vektest::Reply::json(R"({"duty":"Варит кофе","full":"Варит кофе"})"));
        // Each member on a model of its own, so the chip and the picker can only be right for one.
        o.store->models = {ModelOption{QStringLiteral("claude-opus-4"), QStringLiteral("Opus 4"), {}},
                           ModelOption{QStringLiteral("claude-sonnet-4"), QStringLiteral("Sonnet 4"), {}}};
        o.store->agent(QStringLiteral("ann")).model = QStringLiteral("claude-sonnet-4");
        o.store->agent(QStringLiteral("bo")).model = QStringLiteral("claude-opus-4");
        o.changed();
        AgentSheet *sheet = openAgentSheet(app.root, *o.store, QStringLiteral("ann"));
        QVERIFY(sheet->showsModel());
        QVERIFY(sheet->modelChip());
        QCOMPARE(sheet->modelChip()->agentId(), QStringLiteral("ann"));
        QCOMPARE(sheet->modelChip()->shownText(), QStringLiteral("Sonnet 4"));
        sheet->modelChip()->click();
        BottomSheet *picker = BottomSheet::topmost(app.root);
        QVERIFY(picker);
        auto *models = qobject_cast<ModelPicker *>(picker->content());
        QVERIFY(models);
        QCOMPARE(models->heading(), QStringLiteral("Модель — Аня"));
        QStringList ticked;
        for (const ModelRow *row : models->claudeRows())
            if (row->ticked())
                ticked << row->title();
        QCOMPARE(ticked, QStringList{QStringLiteral("Sonnet 4")});
        picker->dismiss();

        QPointer<AgentSheet> alive(sheet);
        const int before = app.nav->depth();
        sheet->dutyButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QCOMPARE(app.nav->depth(), before + 1);
        auto *duty = qobject_cast<DutyPage *>(app.nav->top());
        QVERIFY(duty);
        QCOMPARE(duty->agentId(), QStringLiteral("ann"));
        QVERIFY(vektest::waitFor([&] { return !duty->loading(); }));
        QCOMPARE(duty->savedDuty(), QStringLiteral("Варит кофе"));
    }

    void stickerSheet()
    {
        App app(1280);
        Office &o = app.office;
        o.store->stickers.insert(QStringLiteral("tavo"), Sticker{});
        o.store->staff[0] = Staff::fromJson(Json{{"id", "tavo"}, {"dept", "nowhere"}, {"name", "Таво"}, {"role", "Директор"},
                                                 {"about", "Ведёт офис"}});
        o.changed();
        AgentSheet *sheet = openAgentSheet(app.root, *o.store, QStringLiteral("tavo"));
        QVERIFY(!sheet->showsAvatar());
        QVERIFY(sheet->showsSticker());
        QCOMPARE(sheet->secondLine(), QStringLiteral("Директор"));
        QCOMPARE(sheet->aboutText(), QStringLiteral("Ведёт офис"));
        QVERIFY(sheet->showsModel());
        QVERIFY(sheet->stopButton()->isHidden());

        // Without the sticker, an unknown department leaves the part after " · " empty.
        o.store->stickers.remove(QStringLiteral("tavo"));
        o.changed();
        QCOMPARE(sheet->secondLine(), QStringLiteral("Директор · "));

        // "Открыть чат" on a wide window: the side chat, nothing pushed.
        app.root->go(Root::inboxTab);
        sheet->chatButton()->click();
        QCOMPARE(deskChat().value, QStringLiteral("tavo"));
        QCOMPARE(app.nav->depth(), 0);

        // An unknown staff id gives an empty sheet.
        AgentSheet *nobody = openAgentSheet(app.root, *o.store, QStringLiteral("ghost"));
        QVERIFY(nobody->empty());
    }
};

VEK_TEST(TestAgentSheet)
#include "tst_agent_sheet.moc"
