// Return on the keyboard: in a one-line field it sends the form the field belongs to, on a
// focused button it presses the button, on every form and sheet alike. A form that cannot
// be sent now takes the key and does nothing.

#include "shell_kit.h"
#include "test_registry.h"
#include "waits.h"

#include "vek_office/core/records/video_item.h"
#include "vek_office/screens/human/open_human.h"
#include "vek_office/screens/human/people_page.h"
#include "vek_office/screens/money/ledger.h"
#include "vek_office/screens/money/payments_page.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/office_actions.h"
#include "vek_office/screens/office/open_office.h"
#include "vek_office/screens/partners/partners_page.h"
#include "vek_office/screens/root.h"
#include "vek_office/screens/settings/keys_page.h"
#include "vek_office/screens/settings/perms_page.h"
#include "vek_office/screens/setup/auth_page.h"
#include "vek_office/screens/setup/connect_page.h"
#include "vek_office/screens/setup/connect_start.h"
#include "vek_office/screens/setup/server_form.h"
#include "vek_office/screens/studio/open_studio.h"
#include "vek_office/widgets/modal_layer.h"
#include "vek_office/widgets/theme.h"

#include <QAbstractButton>
#include <QApplication>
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

// A visible widget of type T named so by its object name, accessible name or text.
template <typename T>
T *named(QWidget *top, const QString &name)
{
    for (T *w : top->findChildren<T *>()) {
        if (!w->isVisible())
            continue;
        if (w->objectName() == name || w->accessibleName() == name)
            return w;
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->text() == name)
            return w;
    }
    return nullptr;
}

enum class Answer { presses, nothing };

struct EnterCase {
    const char *name;
    std::function<void(KeyWindow &)> open;
    const char *focused;  // the field or button Return is pressed in; empty: the button itself
    const char *typed;    // typed into the field first
    const char *pressed;  // the form's button; empty: the first button there is
    Answer answer = Answer::presses;
};

void openPush(KeyWindow &w, QWidget *page)
{
    w.nav.push(page);
}

const QList<EnterCase> &enterCases()
{
    static const QList<EnterCase> all{
        {"connect form, address field", [](KeyWindow &w) { openPush(w, new ServerForm(*w.store)); }, "url", "", "save"},
        {"connect form, token field", [](KeyWindow &w) { openPush(w, new ServerForm(*w.store)); }, "token", "", "save"},
        {"connect form, focused button", [](KeyWindow &w) { openPush(w, new ServerForm(*w.store)); }, "", "", "save"},
        {"names sheet, focused button", [](KeyWindow &w) { openOfficeNames(w.nav.top(), *w.store); }, "", "", ""},
        {"names sheet, office name", [](KeyWindow &w) { openOfficeNames(w.nav.top(), *w.store); }, "Коротко", "",
         "save"},
        {"sign-in, password", [](KeyWindow &w) { openPush(w, new AuthPage()); }, "password", "", "primary"},
        {"custom department, name", [](KeyWindow &w) { openCustomDept(w.nav.top(), *w.store, {}); },
         "Название отдела", "Юристы", "create"},
        {"custom department, role", [](KeyWindow &w) { openCustomDept(w.nav.top(), *w.store, {}); },
         "Роль сотрудника", "Юрист", "addRole"},
        {"key of another service, name without a key", [](KeyWindow &w) { KeyForm::ask(w.nav.top(), *w.store, std::nullopt); },
         "service", "Kling", "Сохранить", Answer::nothing},
        {"key of a listed service, key",
         [](KeyWindow &w) { KeyForm::ask(w.nav.top(), *w.store, Json{{"id", "kling"}, {"name", "Kling"}}); }, "key",
         "sk-123", "Сохранить"},
        {"new person, name", [](KeyWindow &w) { PeoplePage::edit(w.nav.top(), *w.store, std::nullopt); }, "Имя",
         "Марат", "Сохранить"},
        {"new person, contact", [](KeyWindow &w) { PeoplePage::edit(w.nav.top(), *w.store, std::nullopt); },
         "Как связаться", "@marat", "Сохранить"},
        {"human request, edited title",
         [](KeyWindow &w) { openHuman(w.nav.top(), *w.store, w.store->human.first().id); }, "title", " к пятнице",
         "pack"},
        {"human request, package ready", [](KeyWindow &w) { openHuman(w.nav.top(), *w.store, w.store->human.first().id); },
         "due", "", "sent", Answer::nothing},
        {"permission rule",
         [](KeyWindow &w) {
             auto *page = new PermsPage(*w.store);
             w.nav.push(page);
             page->add(QStringLiteral("ann"));
         },
         "rule",
         "Bash(fastlane:*)", "Добавить"},
        {"partner code", [](KeyWindow &w) { PartnersPage::_askLayout(w.nav.top(), QString(), QStringLiteral("Код")); },
         "code", "ABCD", "Объединить"},
        {"expense, amount", [](KeyWindow &w) { addExpense(w.nav.top(), *w.store); }, "amount", "1200", "Записать"},
        {"card and limits, a limit", [](KeyWindow &w) { editCardSettings(w.nav.top(), *w.store, Json::object()); },
         "USD.buy", "50", "Сохранить"},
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
        const QString pressed = QString::fromUtf8(c.pressed);
        // Inside the dialog or sheet on top, when one is open.
        const auto top = [&]() -> QWidget * {
            QWidget *layer = ModalLayer::topmost(&w.nav);
            return layer ? layer : &w.nav;
        };
        const auto findButton = [&] { return pressed.isEmpty() ? anyButton(top()) : named<QAbstractButton>(top(), pressed); };
        QWidget *focused = nullptr;
        QTRY_VERIFY((focused = *c.focused ? static_cast<QWidget *>(named<QLineEdit>(top(), QString::fromUtf8(c.focused)))
                                           : findButton()));
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());
        auto *field = qobject_cast<QLineEdit *>(focused);
        if (field && *c.typed)
            field->insert(QString::fromUtf8(c.typed));
        QAbstractButton *button = nullptr;
        QTRY_VERIFY((button = findButton()));
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        std::optional<QSignalSpy> returned;
        if (field)
            returned.emplace(field, &QLineEdit::returnPressed);
        QTest::keyClick(focused, Qt::Key_Return);
        if (c.answer == Answer::presses) {
            QTRY_COMPARE(clicked.size(), 1);
        } else {
            // A field's Return is answered at once: nothing pressed, and the field was not
            // left to act on it by itself.
            QCOMPARE(clicked.size(), 0);
            QVERIFY(returned);
            QCOMPARE(returned->size(), 0);
        }
    }

    // "Офис на другом компьютере" opened from the keyboard leaves the focus in the form's
    // first field, where the address is typed next.
    void keyboardOpensTheConnectForm()
    {
        KeyWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.nav));
        auto *page = new ConnectPage(*w.store);
        w.nav.push(page);
        QAbstractButton *link = nullptr;
        QTRY_VERIFY((link = named<QAbstractButton>(page, QStringLiteral("remote"))));
        link->setFocus();
        QTRY_VERIFY(link->hasFocus());
        QTest::keyClick(link, Qt::Key_Return);
        QTRY_VERIFY(page->start()->serverForm());
        QLineEdit *url = page->start()->serverForm()->urlField();
        QTRY_VERIFY(url->isVisible() && url->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        QVERIFY(url->text().endsWith(u'x'));
    }

    // Alt+Left, the desktop's Back key, leaves a page as its back arrow does, from a field
    // inside it too. A dialog open over the page holds the key (its typed text stays) until
    // it is closed.
    void backKeyLeavesThePage_data()
    {
        QTest::addColumn<bool>("video");
        QTest::newRow("page with a title bar") << false;
        QTest::newRow("screening room") << true;
    }
    void backKeyLeavesThePage()
    {
        QFETCH(bool, video);
        KeyWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.nav));
        if (video) {
            VideoItem clip;
            clip.file = QStringLiteral("clip.mp4");
            clip.name = QStringLiteral("Ролик");
            openVideo(w.nav.top(), *w.store, clip);
        } else {
            w.nav.push(new PeoplePage(*w.store));
        }
        QCOMPARE(w.nav.depth(), 1);
        QWidget *page = w.nav.top();

        PeoplePage::edit(page, *w.store, std::nullopt);
        ModalLayer *dialog = nullptr;
        QTRY_VERIFY((dialog = ModalLayer::topmost(&w.nav)));
        QLineEdit *name = nullptr;
        QTRY_VERIFY((name = named<QLineEdit>(dialog, QStringLiteral("Имя"))));
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        name->insert(QStringLiteral("Марат"));
        QTest::keyClick(name, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(w.nav.depth(), 1);
        QVERIFY(dialog->isOpen());
        QCOMPARE(name->text(), QStringLiteral("Марат"));

        QTest::keyClick(name, Qt::Key_Escape);
        QTRY_VERIFY(!ModalLayer::topmost(&w.nav));
        QWidget *back = named<QWidget>(page, QStringLiteral("back"));
        QVERIFY(back);
        back->setFocus();
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(w.nav.depth(), 0);
    }
};

VEK_TEST(TestEnterKey)
#include "tst_enter_key.moc"
