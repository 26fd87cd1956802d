// Every screen and sheet over the sample office, in a wide and a narrow window and in both
// palettes, shows its texts whole: no visible label or button has less room than its text
// needs (the height for its width when it wraps, its width when it does not), and none is
// cut by a box around it. Texts that are cut with "…" on purpose fit by construction.

#include "at_rest.h"
#include "clipping_kit.h"
#include "shell_kit.h"
#include "test_registry.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/dialogs/duty_page.h"
#include "vek_office/screens/dialogs/limits.h"
#include "vek_office/screens/dialogs/model_picker.h"
#include "vek_office/screens/human/human_list.h"
#include "vek_office/screens/human/open_human.h"
#include "vek_office/screens/human/people_page.h"
#include "vek_office/screens/money/open_money.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/floor_plan_page.h"
#include "vek_office/screens/office/office_actions.h"
#include "vek_office/screens/office/office_tab.h"
#include "vek_office/screens/office/open_office.h"
#include "vek_office/screens/partners/open_partners.h"
#include "vek_office/screens/root.h"
#include "vek_office/screens/settings/keys_page.h"
#include "vek_office/screens/settings/kits_page.h"
#include "vek_office/screens/settings/open_settings.h"
#include "vek_office/screens/settings/perms_page.h"
#include "vek_office/screens/settings/setup_page.h"
#include "vek_office/screens/setup/auth_page.h"
#include "vek_office/screens/setup/connect_page.h"
#include "vek_office/screens/setup/onboarding_page.h"
#include "vek_office/screens/setup/pair_qr_page.h"
#include "vek_office/screens/studio/open_studio.h"
#include "vek_office/widgets/theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace vek;

namespace {

// The app's window: the root screen in its page stack, on the sample office.
struct AppWindow : shellkit::StoreFixture {
    Root *root = nullptr;
    std::unique_ptr<Navigator> nav;

    AppWindow()
    {
        QCoro::waitFor(store->start(true));
        changed();
        root = new Root(*store);
        nav = std::make_unique<Navigator>(root);
        Navigator::setApp(nav.get());
        nav->resize(1280, 800);
        nav->show();
        if (!QTest::qWaitForWindowExposed(nav.get()))
            qFatal("the app window was not shown");
    }
    ~AppWindow()
    {
        Navigator::setApp(nullptr);
        VekTheme::get()->apply(false);
    }
    void push(QWidget *page) { nav->push(page); }
    QString someone() const
    {
        for (const Staff &s : store->staff)
            if (s.id != store->director)
                return s.id;
        return store->director;
    }
};

struct Screen {
    const char *name;
    std::function<void(AppWindow &)> open;
};

const QList<Screen> &screens()
{
    static const QList<Screen> all{
        {"office", [](AppWindow &) {}},
        {"office list",
         [](AppWindow &w) {
             if (auto *tab = w.root->findChild<OfficeTab *>())
                 tab->state().setMode(OfficeMode::list);
         }},
        {"inbox", [](AppWindow &w) { w.root->go(Root::inboxTab); }},
        {"director", [](AppWindow &w) { w.root->go(Root::directorTab); }},
        {"studio", [](AppWindow &w) { w.root->go(Root::studioTab); }},
        {"settings", [](AppWindow &w) { openSettings(w.root, *w.store); }},
        {"connections", [](AppWindow &w) { openConnections(w.root, *w.store); }},
        {"keys", [](AppWindow &w) { w.push(new KeysPage(*w.store)); }},
        {"kits", [](AppWindow &w) { w.push(new KitsPage(*w.store)); }},
        {"permissions", [](AppWindow &w) { w.push(new PermsPage(*w.store)); }},
        {"services", [](AppWindow &w) { w.push(new SetupPage(*w.store)); }},
        {"money", [](AppWindow &w) { openMoney(w.root, *w.store); }},
        {"payments", [](AppWindow &w) { openPayments(w.root, *w.store); }},
        {"statistics", [](AppWindow &w) { openStats(w.root, *w.store); }},
        {"partners", [](AppWindow &w) { openPartners(w.root, *w.store); }},
        {"partner office",
         [](AppWindow &w) {
             if (!w.store->partners.isEmpty())
                 openPartnerOffice(w.root, *w.store, w.store->partners.first().id);
         }},
        {"guest sheet",
         [](AppWindow &w) {
             for (const QList<Visitor> &visitors : w.store->visitors)
                 if (!visitors.isEmpty()) {
                     showGuestSheet(w.root, *w.store, visitors.first());
                     return;
                 }
         }},
        {"human requests", [](AppWindow &w) { w.push(new HumanListPage(*w.store)); }},
        {"human request",
         [](AppWindow &w) {
             if (!w.store->human.isEmpty())
                 openHuman(w.root, *w.store, w.store->human.first().id);
         }},
        {"people", [](AppWindow &w) { w.push(new PeoplePage(*w.store)); }},
        {"chat", [](AppWindow &w) { openChat(w.root, *w.store, w.someone()); }},
        {"agent sheet", [](AppWindow &w) { openAgentSheet(w.root, *w.store, w.someone()); }},
        {"model picker", [](AppWindow &w) { showModelPicker(w.root, *w.store, w.someone()); }},
        {"duty", [](AppWindow &w) { w.push(new DutyPage(*w.store, w.someone())); }},
        {"limits", [](AppWindow &w) { showLimitsSheet(w.root, *w.store); }},
        {"names", [](AppWindow &w) { openOfficeNames(w.root, *w.store); }},
        {"custom department", [](AppWindow &w) { openCustomDept(w.root, *w.store, {}); }},
        {"floor plan", [](AppWindow &w) { w.push(new FloorPlanPage(*w.store)); }},
        {"furnishing", [](AppWindow &w) { showStyleSheet(w.root, *w.store, std::nullopt, {}); }},
        {"video",
         [](AppWindow &w) {
             if (!w.store->videos.isEmpty())
                 openVideo(w.root, *w.store, w.store->videos.first());
         }},
        {"browser",
         [](AppWindow &w) {
             const Staff *member = w.store->staffById(w.someone());
             openBrowser(w.root, *w.store, member ? member->name : QString());
         }},
        {"connect", [](AppWindow &w) { w.push(new ConnectPage(*w.store)); }},
        {"onboarding", [](AppWindow &w) { w.push(new OnboardingPage(*w.store)); }},
        {"pairing", [](AppWindow &w) { w.push(new PairQrPage(*w.store)); }},
        {"sign in", [](AppWindow &w) { w.push(new AuthPage()); }},
    };
    return all;
}

} // namespace

class TestClipping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsShowWhole_data()
    {
        QTest::addColumn<int>("screen");
        for (int i = 0; i < screens().size(); ++i)
            QTest::newRow(screens()[i].name) << i;
    }
    void textsShowWhole()
    {
        QFETCH(int, screen);
        AppWindow w;
        screens()[screen].open(w);
        QVERIFY(vektest::waitAtRest(w.nav.get())); // pages and sheets in place
        QStringList found;
        for (const int width : {1280, 420})
            for (const bool dark : {false, true}) {
                VekTheme::get()->apply(dark);
                w.nav->resize(width, 800);
                QVERIFY(vektest::waitAtRest(w.nav.get()));
                // The pages behind the shown one do not hold the window wider.
                QCOMPARE(w.nav->width(), width);
                const QString where = QStringLiteral("%1 px, %2: ").arg(width).arg(dark ? "dark" : "light");
                for (const QString &one : shellkit::clipped(w.nav.get()))
                    found << where + one;
            }
        found.removeDuplicates();
        if (!found.isEmpty())
            QFAIL(qPrintable(found.join(QLatin1Char('\n'))));
    }
};

VEK_TEST(TestClipping)
#include "tst_clipping.moc"
