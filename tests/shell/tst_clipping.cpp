// Every screen and sheet over the sample office, in a wide and a narrow window and in both
// palettes, shows its texts whole: no visible label or button has less room than its text
// needs (the height for its width when it wraps, its width when it does not), and none is
// cut by a box around it. Texts that are cut with "…" on purpose fit by construction.

#include "at_rest.h"
#include "clipping_kit.h"
#include "shell_kit.h"
#include "test_registry.h"
#include "waits.h"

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
#include "vek_office/screens/office/desk_scene_view.h"
#include "vek_office/screens/office/floor_plan_page.h"
#include "vek_office/screens/office/office_actions.h"
#include "vek_office/screens/office/office_tab.h"
#include "vek_office/screens/office/office_view.h"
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
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPair>
#include <QtMath>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace vek;

namespace {

// The app's window: the root screen in its page stack, on the sample office, under the
// window's menu bar.
struct AppWindow : shellkit::StoreFixture {
    Root *root = nullptr;
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    Navigator *nav = nullptr;

    AppWindow()
    {
        QCoro::waitFor(store->start(true));
        changed();
        root = new Root(*store);
        nav = new Navigator(root);
        window->setCentralWidget(nav);
        window->menuBar()->addMenu(QStringLiteral("Vekmora"))->addAction(QStringLiteral("Выйти из Vekmora"));
        Navigator::setApp(nav);
        // The app's window sets a least size of its own; the pages' do not hold it.
        window->setMinimumSize(320, 400);
        resize(1280);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the app window was not shown");
    }
    // Gives the pages that width, and the window the height for 800 px of them.
    void resize(int width) { window->resize(width, 800 + window->menuBar()->sizeHint().height()); }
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

// The painted scenes of the window, which live on (figures walk), as one region.
QRegion sceneArea(const QWidget *window)
{
    QRegion scenes;
    for (const QWidget *scene : window->findChildren<QWidget *>())
        if (scene->isVisible() && (qobject_cast<const OfficeView *>(scene) || qobject_cast<const DeskScene *>(scene)))
            scenes += QRect(scene->mapTo(window, QPoint(0, 0)), scene->size());
    return scenes;
}

// The window as drawn, its living scenes blanked.
QImage stillShot(QWidget *window)
{
    QImage shot = window->grab().toImage();
    QPainter painter(&shot);
    painter.setClipRegion(sceneArea(window));
    painter.fillRect(QRect(QPoint(0, 0), window->size()), Qt::black);
    return shot;
}

// The window as drawn once it stops changing, but for its scenes: two pictures in a row alike.
QImage settledShot(QWidget *window)
{
    QImage last = stillShot(window);
    vektest::waitFor([&] {
        const QImage next = stillShot(window);
        const bool same = next == last;
        last = next;
        return same;
    });
    return last;
}

// Whether a colour lies well inside the way from one palette's colour to the other's, as
// Qt's colours do while a change of palette blends them.
bool halfway(QRgb pixel, const QColor &from, const QColor &to)
{
    const double d[3] = {double(to.red() - from.red()), double(to.green() - from.green()), double(to.blue() - from.blue())};
    const double p[3] = {double(qRed(pixel) - from.red()), double(qGreen(pixel) - from.green()),
                         double(qBlue(pixel) - from.blue())};
    const double t = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (t < 0.15 || t > 0.85)
        return false;
    for (int i = 0; i < 3; ++i)
        if (qAbs(p[i] - t * d[i]) > 3)
            return false;
    return true;
}

// The widgets that fill areas of the window, where a start in the palette shown draws one
// of its page colours, with a colour between the two palettes' instead, with how many
// pixels: an area wider than text's strokes, all of one such colour. The painted scenes
// live on and are left out, with what lies over them.
QStringList betweenPalettes(QWidget *window, const QImage &shot, const QImage &started, bool dark)
{
    const VekColors &shown = VekColors::of(dark);
    const QList<QColor> ownPages{shown.bg, shown.surface, shown.surface2};
    const auto pageColour = [&ownPages](QRgb pixel) {
        return std::any_of(ownPages.cbegin(), ownPages.cend(), [pixel](const QColor &c) {
            return qAbs(qRed(pixel) - c.red()) + qAbs(qGreen(pixel) - c.green()) + qAbs(qBlue(pixel) - c.blue()) <= 3;
        });
    };
    const QRegion scenes = sceneArea(window);
    const VekColors &a = VekColors::light(), &b = VekColors::night();
    const QList<QPair<QColor, QColor>> pages{{a.bg, b.bg}, {a.surface, b.surface}, {a.surface2, b.surface2}};
    const qreal ratio = shot.devicePixelRatio();
    QMap<QString, int> count;
    for (int y = 1; y + 1 < shot.height(); ++y)
        for (int x = 1; x + 1 < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            const QPoint at(qFloor(x / ratio), qFloor(y / ratio));
            if (pixel == started.pixel(x, y) || !pageColour(started.pixel(x, y)) || scenes.contains(at))
                continue;
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy)
                for (int dx = -1; dx <= 1 && flat; ++dx)
                    flat = shot.pixel(x + dx, y + dy) == pixel;
            if (!flat || std::none_of(pages.cbegin(), pages.cend(), [pixel](const QPair<QColor, QColor> &page) {
                    return halfway(pixel, page.first, page.second);
                }))
                continue;
            const QWidget *w = window->childAt(at);
            if (!w)
                w = window;
            QString name = QString::fromLatin1(w->metaObject()->className());
            if (!w->objectName().isEmpty())
                name += QLatin1Char(' ') + w->objectName();
            ++count[name];
        }
    QStringList found;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() >= 30)
            found << QStringLiteral("%1: %2 px").arg(it.key()).arg(it.value());
    return found;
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
        QVERIFY(vektest::waitAtRest(w.window.get())); // pages and sheets in place
        QStringList found;
        for (const int width : {1280, 420})
            for (const bool dark : {false, true}) {
                VekTheme::get()->apply(dark);
                w.resize(width);
                QVERIFY(vektest::waitAtRest(w.window.get()));
                // The pages behind the shown one do not hold the window wider.
                QCOMPARE(w.nav->width(), width);
                const QString where = QStringLiteral("%1 px, %2: ").arg(width).arg(dark ? "dark" : "light");
                for (const QString &one : shellkit::clipped(w.nav))
                    found << where + one;
            }
        found.removeDuplicates();
        if (!found.isEmpty())
            QFAIL(qPrintable(found.join(QLatin1Char('\n'))));
    }

    // A palette chosen while the app runs draws every page as a start in that palette does:
    // no widget keeps a colour of the blend the change went through, or of the palette before.
    void livePaletteSwitch_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("dark");
        for (int i = 0; i < screens().size(); ++i)
            for (const bool dark : {true, false})
                QTest::addRow("%s, to %s", screens()[i].name, dark ? "dark" : "light") << i << dark;
    }
    void livePaletteSwitch()
    {
        QFETCH(int, screen);
        QFETCH(bool, dark);
        VekTheme *theme = VekTheme::get();
        theme->apply(dark);
        AppWindow w;
        screens()[screen].open(w);
        QVERIFY(vektest::waitAtRest(w.window.get())); // pages and sheets in place
        settledShot(w.window.get());
        // Once there and back at once, as a start does, for the picture to compare with.
        theme->apply(!dark);
        settledShot(w.window.get());
        theme->apply(dark);
        const QImage started = settledShot(w.window.get());
        theme->apply(!dark);
        settledShot(w.window.get());
        theme->animateTo(dark);
        QTRY_COMPARE(QApplication::palette().color(QPalette::Window), VekColors::of(dark).bg);
        const QImage after = settledShot(w.window.get());
        const QStringList found = betweenPalettes(w.window.get(), after, started, dark);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

VEK_TEST(TestClipping)
#include "tst_clipping.moc"
