// Return on the keyboard: in a one-line field it sends the form the field belongs to, on a
// focused button it presses the button, on every form and sheet alike.

#include "shell_kit.h"
#include "test_registry.h"
#include "waits.h"

#include "vek_office/screens/navigator.h"
#include "vek_office/screens/root.h"
#include "vek_office/screens/setup/server_form.h"
#include "vek_office/screens/office/office_actions.h"
#include "vek_office/widgets/theme.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace vek;

namespace {

struct KeyWindow : shellkit::StoreFixture {
    Navigator nav{new QWidget};

    KeyWindow()
    {
        VekTheme::get()->apply(false);
        QCoro::waitFor(store->start(true));
        changed();
        Navigator::setApp(&nav);
        nav.resize(1000, 760);
        nav.show();
        nav.activateWindow();
    }
    ~KeyWindow() { Navigator::setApp(nullptr); }
};

struct EnterCase {
    const char *name;
    std::function<void(KeyWindow &)> open;
    const char *focused;  // the object name of the widget Return is pressed in
    const char *pressed;  // the button that answers
};

const QList<EnterCase> &enterCases()
{
    static const QList<EnterCase> all{
        {"connect form, address field", [](KeyWindow &w) { w.nav.push(new ServerForm(*w.store)); }, "url", "save"},
        {"connect form, token field", [](KeyWindow &w) { w.nav.push(new ServerForm(*w.store)); }, "token", "save"},
        {"connect form, focused button", [](KeyWindow &w) { w.nav.push(new ServerForm(*w.store)); }, "save", "save"},
        {"names sheet, focused button", [](KeyWindow &w) { openOfficeNames(w.nav.top(), *w.store); }, "", ""},
    };
    return all;
}

// The first visible button that can be pressed, for cases that name none.
QAbstractButton *anyButton(QWidget *top)
{
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->isEnabled() && b->focusPolicy() != Qt::NoFocus)
            return b;
    return nullptr;
}

} // namespace

class TestEnterKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void returnSendsOrPresses_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < enterCases().size(); ++i)
            QTest::newRow(enterCases()[i].name) << i;
    }
    void returnSendsOrPresses()
    {
        QFETCH(int, index);
        const EnterCase &c = enterCases()[index];
        KeyWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.nav));
        c.open(w);
        QAbstractButton *button = nullptr;
        QTRY_VERIFY((button = *c.pressed ? w.nav.findChild<QAbstractButton *>(QLatin1String(c.pressed)) : anyButton(&w.nav))
                    && button->isVisible());
        QWidget *focused = *c.focused ? w.nav.findChild<QWidget *>(QLatin1String(c.focused)) : button;
        QVERIFY(focused);
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(focused, Qt::Key_Return);
        QTRY_COMPARE(clicked.size(), 1);
    }
};

VEK_TEST(TestEnterKey)
#include "tst_enter_key.moc"
