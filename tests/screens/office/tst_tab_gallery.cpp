// Pictures of the office tab and its pages, wide and narrow in both palettes side by side,
// saved under the build folder's gallery/ to be looked at: the tab over the scene with a
// focused department, a toast and a banner; the list mode; the floor plan, custom
// department and names pages; the desk scene in its states and every style swatch.

#include "tab_kit.h"
#include "../setup/gallery_kit.h"
#include "test_registry.h"

#include "vek_office/screens/office/custom_dept_page.h"
#include "vek_office/screens/office/desk_scene_view.h"
#include "vek_office/screens/office/floor_plan_page.h"
#include "vek_office/screens/office/names_page.h"
#include "vek_office/screens/office/office_tab.h"
#include "vek_office/screens/office/style_swatch.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace vek;
using namespace tabkit;

namespace {

void busyOffice(Office &office)
{
    office.status(QStringLiteral("ann"), QStringLiteral("working"), QStringLiteral("Варит латте для столика 4"));
    office.status(QStringLiteral("bo"), QStringLiteral("needs"));
    office.store->perms.append(inboxkit::perm(QStringLiteral("p1"), QStringLiteral("ann")));
}

// The desk scene in each state and the swatches of every choice, on one sheet.
QWidget *previews(VekStore &store)
{
    auto *sheet = new QWidget;
    auto *column = new QVBoxLayout(sheet);
    auto *scenes = new QHBoxLayout;
    for (const char *id : {"ann", "bo", "tavo"})
        scenes->addWidget(new DeskScene(store, QString::fromLatin1(id), 200));
    column->addLayout(scenes);
    const std::pair<const char *, QStringList> kinds[] = {
        {"wall",
         {"plain", "white", "brick", "whitebrick", "greybrick", "concrete", "wood", "darkwood", "stripes", "pink",
          "sage", "sky", "terracotta", "navy", "graphite"}},
        {"window", {"classic", "panorama", "loft", "arch", "round", "none"}},
        {"outside", {"city", "park", "towers", "cottages", "none"}}};
    for (const auto &[kind, values] : kinds) {
        auto *grid = new QGridLayout;
        int i = 0;
        for (const QString &value : values) {
            grid->addWidget(new StyleSwatch(QString::fromLatin1(kind), value), i / 8, i % 8);
            ++i;
        }
        column->addLayout(grid);
    }
    column->addStretch(1);
    return sheet;
}

} // namespace

class TestTabGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tab()
    {
        Office office;
        busyOffice(office);
        office.store->conn = Conn::offline;
        for (int i = 0; i < 2; ++i)
            office.store->ask(QStringLiteral("ann"), QStringLiteral("Латте %1").arg(i));
        qint64 at = office.clock.nowMs();
        const auto make = [&](bool) {
            auto *tab = new OfficeTab(*office.store, {}, {});
            tab->state()._setFocus(QStringLiteral("bar"));
            feed(office, QStringLiteral("Аня: заказ для столика 4 готов, несу"), ++at,
                 QStringLiteral("ann"));
            return tab;
        };
        // The card, the toast and the switch come in over a few hundred milliseconds.
        const auto settle = [&](QWidget *) { office.clock.advance(1000); };
        QVERIFY(QFile::exists(setupkit::galleryPicture(QStringLiteral("office-tab.png"), 760, make, settle)));
        const auto list = [&](bool) {
            auto *tab = new OfficeTab(*office.store, {}, {});
            tab->state().setMode(OfficeMode::list);
            return tab;
        };
        QVERIFY(QFile::exists(setupkit::galleryPicture(QStringLiteral("office-tab-list.png"), 760, list, settle)));
    }

    void pages()
    {
        Office office;
        busyOffice(office);
        office.store->fired.insert(QStringLiteral("bo"));
        using Make = std::function<QWidget *(bool)>;
        const std::pair<const char *, Make> pages[] = {
            {"office-floor-plan.png", [&](bool) { return new FloorPlanPage(*office.store); }},
            {"office-custom-dept.png",
             [&](bool) {
                 auto *page = new CustomDeptPage(*office.store);
                 page->nameField()->setText(QStringLiteral("Юристы"));
                 page->roleField()->setText(QStringLiteral("Юрист по договорам"));
                 page->_addRole();
                 page->roleField()->setText(QStringLiteral("Помощник юриста"));
                 page->_addRole();
                 return page;
             }},
            {"office-names.png", [&](bool) { return new NamesPage(*office.store); }},
            {"office-previews.png", [&](bool) { return previews(*office.store); }},
        };
        for (const auto &[name, make] : pages)
            QVERIFY(QFile::exists(setupkit::galleryPicture(QString::fromLatin1(name), 720, make)));
    }
};

VEK_TEST(TestTabGallery)
#include "tst_tab_gallery.moc"
