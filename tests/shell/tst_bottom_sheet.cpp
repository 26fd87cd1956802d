// The app's one bottom sheet and its alert dialog: size, the ways they close and the
// result a coroutine waits for.

#include "test_registry.h"

#include "dialogs_kit.h"
#include "at_rest.h"
#include "waits.h"

#include "vek_office/screens/navigator.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace vek;
using namespace dialogkit;

namespace {

// Content of a given height.
QWidget *block(int height)
{
    auto *w = new QWidget;
    w->setMinimumHeight(height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return w;
}

// A mouse event at a point on the screen (the sheet moves under the pointer while dragged).
void send(QWidget *target, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses the sheet at its handle, moves down by dy and lets go.
void drag(BottomSheet *sheet, int dy)
{
    QWidget *panel = sheet->panel();
    const QPoint start = panel->mapToGlobal(QPoint(panel->width() / 2, 8));
    send(panel, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send(panel, QEvent::MouseMove, start + QPoint(0, dy * step / 4), Qt::NoButton, Qt::LeftButton);
    send(panel, QEvent::MouseButtonRelease, start + QPoint(0, dy), Qt::LeftButton, Qt::NoButton);
}

// Waits for the sheet's result.
struct Outcome {
    std::shared_ptr<std::optional<QVariant>> value = std::make_shared<std::optional<QVariant>>();
    explicit Outcome(ModalLayer *layer)
    {
        [](ModalLayer *l, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            *out = co_await l->result();
        }(layer, value);
    }
    bool arrived() const { return value->has_value(); }
};

} // namespace

class TestBottomSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizeFollowsContentAndWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("capped");
        QTest::newRow("short on a narrow window") << QSize(400, 800) << 200 << 400 << false;
        QTest::newRow("short on a wide window") << QSize(1200, 800) << 200 << 640 << false;
        QTest::newRow("taller than the share") << QSize(400, 800) << 2000 << 400 << true;
    }
    void sizeFollowsContentAndWindow()
    {
        QFETCH(QSize, window);
        QFETCH(int, content);
        QFETCH(int, width);
        QFETCH(bool, capped);
        Desk desk(window);
        BottomSheet::Options options;
        options.title = QStringLiteral("Заголовок");
        options.maxShare = 0.5;
        BottomSheet *sheet = BottomSheet::open(&desk.window, block(content), options);
        QVERIFY(vektest::waitAtRest(sheet)); // the entrance
        const QRect panel = sheet->panel()->geometry();
        QCOMPARE(panel.width(), width);
        QCOMPARE(panel.left() + panel.width() / 2, window.width() / 2);
        QCOMPARE(panel.bottom(), window.height() - 1);
        if (capped)
            QCOMPARE(panel.height(), window.height() / 2);
        else
            QVERIFY(panel.height() > content && panel.height() < content + 120);
        QCOMPARE(sheet->title(), QStringLiteral("Заголовок"));
        QVERIFY(sheet->findChild<QLabel *>(QStringLiteral("sheetTitle"))->isVisible());
        QCOMPARE(BottomSheet::topmost(&desk.window), sheet);

        // It follows the window.
        desk.window.resize(window.width(), window.height() + 200);
        QCOMPARE(sheet->panel()->geometry().bottom(), window.height() + 199);
    }

    void closesOnAPressOutsideEscOrADrag_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("press outside") << "outside";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("drag down") << "drag";
    }
    void closesOnAPressOutsideEscOrADrag()
    {
        QFETCH(QString, how);
        Desk desk;
        auto *focusBefore = new QPushButton(QStringLiteral("до"), &desk.window);
        focusBefore->show();
        focusBefore->setFocus();
        BottomSheet *sheet = BottomSheet::open(&desk.window, block(300));
        Outcome outcome(sheet);
        QVERIFY(vektest::waitAtRest(sheet));
        if (how == QLatin1String("outside"))
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(20, 20));
        else if (how == QLatin1String("esc"))
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            drag(sheet, 200);
        QVERIFY(!sheet->isOpen());
        QVERIFY(!BottomSheet::topmost(&desk.window));
        QVERIFY(desk.waitFor([&] { return outcome.arrived(); }));
        QVERIFY(!outcome.value->value().isValid());
        QCOMPARE(QApplication::focusWidget(), focusBefore);
        QPointer<BottomSheet> gone(sheet);
        QVERIFY(desk.waitFor([&] { return gone.isNull(); }));
    }

    void shortDragSnapsBack()
    {
        Desk desk;
        BottomSheet *sheet = BottomSheet::open(&desk.window, block(300));
        QVERIFY(vektest::waitAtRest(sheet));
        const QRect rest = sheet->panel()->geometry();
        drag(sheet, sheet->closeDistance() / 2);
        QVERIFY(sheet->isOpen());
        QCOMPARE(sheet->dragOffset(), 0);
        QCOMPARE(sheet->panel()->geometry(), rest);
        // A press inside the sheet does not close it.
        QTest::mouseClick(sheet->panel(), Qt::LeftButton, {}, QPoint(40, 60));
        QVERIFY(sheet->isOpen());
    }

    void finishGivesItsValue()
    {
        Desk desk;
        auto *content = new QPushButton(QStringLiteral("Готово"));
        BottomSheet *sheet = BottomSheet::open(&desk.window, content);
        QObject::connect(content, &QPushButton::clicked, sheet, [sheet] { sheet->finish(QStringLiteral("выбрано")); });
        Outcome outcome(sheet);
        click(content);
        click(content); // the first close counts
        QVERIFY(desk.waitFor([&] { return outcome.arrived(); }));
        QCOMPARE(outcome.value->value(), QVariant(QStringLiteral("выбрано")));
    }

    void aSheetThatDiesWithItsWindowGivesNone()
    {
        auto desk = std::make_unique<Desk>();
        BottomSheet *sheet = BottomSheet::open(&desk->window, block(100));
        Outcome outcome(sheet);
        desk.reset();
        QVERIFY(vektest::pumpUntil([&] { return outcome.arrived(); }));
        QVERIFY(!outcome.value->value().isValid());
    }

    // A sheet and a dialog belong to the page they were opened over: they close, with none,
    // as soon as that page leaves the stack (popped, or every page above the first cleared,
    // which also clears what stands over the first), or when the widget they were opened
    // over goes. What another page opened stays.
    void layersLeaveWithTheirPage_data()
    {
        QTest::addColumn<QString>("openedOver"); // the card of the home page or of page 1 or 2
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("closed");
        QTest::newRow("its page popped") << "page2" << "pop" << true;
        QTest::newRow("a page below the top, all cleared") << "page1" << "popToFirst" << true;
        QTest::newRow("the first page, all cleared") << "home" << "popToFirst" << true;
        QTest::newRow("its card deleted") << "page2" << "deleteCard" << true;
        QTest::newRow("another page popped") << "page1" << "pop" << false;
        QTest::newRow("the first page, the top popped") << "home" << "pop" << false;
    }
    void layersLeaveWithTheirPage()
    {
        QFETCH(QString, openedOver);
        QFETCH(QString, then);
        QFETCH(bool, closed);
        Desk desk;
        QHash<QString, QWidget *> pages{{QStringLiteral("home"), new QWidget}};
        auto *nav = new Navigator(pages[QStringLiteral("home")]);
        auto *box = new QVBoxLayout(&desk.window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(nav);
        for (const QString &name : {QStringLiteral("page1"), QStringLiteral("page2")}) {
            pages[name] = new QWidget;
            nav->push(pages[name]);
        }
        auto *card = new QWidget(pages.value(openedOver));
        QPointer<BottomSheet> sheet = BottomSheet::open(card, block(200));
        QPointer<AlertDialog> dialog = AlertDialog::open(card, QStringLiteral("Точно?"), nullptr, {});
        Outcome sheetOutcome(sheet);
        Outcome dialogOutcome(dialog);

        if (then == QLatin1String("pop"))
            nav->pop();
        else if (then == QLatin1String("popToFirst"))
            nav->popToFirst();
        else
            delete card;

        QCOMPARE(!sheet->isOpen(), closed);
        QCOMPARE(!dialog->isOpen(), closed);
        if (!closed)
            return;
        QVERIFY(!desk.alert());
        QVERIFY(!desk.sheet());
        QVERIFY(desk.waitFor([&] { return sheetOutcome.arrived() && dialogOutcome.arrived(); }));
        QVERIFY(!sheetOutcome.value->value().isValid());
        QVERIFY(!dialogOutcome.value->value().isValid());
        QVERIFY(vektest::waitFor([&] { return sheet.isNull() && dialog.isNull(); }));
    }

    void toastStaysAboveTheSheet()
    {
        Desk desk;
        toast(QStringLiteral("Сохранено"));
        BottomSheet::open(&desk.window, block(600));
        const QObjectList &children = desk.window.children();
        QCOMPARE(children.last(), static_cast<QObject *>(Toast::visible()));
    }

    void alertGivesTheButtonsValue_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("value");
        QTest::newRow("yes") << "Да" << true;
        QTest::newRow("no") << "Нет" << false;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("press outside") << "outside" << false;
    }
    void alertGivesTheButtonsValue()
    {
        QFETCH(QString, how);
        Desk desk;
        auto answer = std::make_shared<std::optional<bool>>();
        [](QWidget *context, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            const QStringList texts{QStringLiteral("Первый."), QStringLiteral("Второй.")};
            const QList<AlertAction> actions{{QStringLiteral("Нет"), AlertAction::text, false},
                                             {QStringLiteral("Да"), AlertAction::danger, true}};
            *out = co_await AlertDialog::ask(context, QStringLiteral("Точно?"), AlertDialog::paragraphs(texts), actions);
        }(&desk.window, answer);
        AlertDialog *alert = desk.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Точно?"));
        QCOMPARE(alert->buttons().size(), 2);
        if (how == QLatin1String("esc"))
            QTest::keyClick(alert, Qt::Key_Escape);
        else if (how == QLatin1String("outside"))
            QTest::mouseClick(alert, Qt::LeftButton, {}, QPoint(5, 5));
        else
            click(alert->button(how));
        QVERIFY(desk.waitFor([&] { return answer->has_value(); }));
        QTEST(**answer, "value");
        // A press on the card itself does not dismiss it.
        AlertDialog *again = AlertDialog::open(&desk.window, QStringLiteral("Ещё?"), nullptr, {});
        QTest::mouseClick(again->panel(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(again->isOpen());
    }
};

VEK_TEST(TestBottomSheet)
#include "tst_bottom_sheet.moc"
