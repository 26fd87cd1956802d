// The furnishing sheet's frame and catalogue tabs on the fake engine: scopes, tabs and the
// keeping rule, heights, closing, the error line, the raw bodies every card sends, saving
// made visible (spinner, refusal, two quick taps, a meta event during a write) and levels.

#include "furnish_kit.h"
#include "../setup/gallery_kit.h"
#include "test_registry.h"

#include "vek_office/core/store/store.h"
#include "vek_office/office/furniture.h"
#include "vek_office/screens/office/furnish_maps.h"
#include "vek_office/screens/office/office_actions.h"
#include "vek_office/screens/office/office_tab.h"
#include "vek_office/widgets/spinner.h"

#include <QMutex>
#include <QPushButton>

#include <atomic>

using namespace vek;
using namespace furnishkit;

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The view office with the given furnishing put into its meta.
Json furnished(const QByteArray &officeStyle, const QByteArray &barStyle, const QByteArray &annFurniture,
               const QByteArray &levels = "{}")
{
    Json meta = viewkit::viewMeta();
    if (!officeStyle.isEmpty())
        meta["style"] = Json::parse(officeStyle.toStdString());
    if (!barStyle.isEmpty())
        meta["depts"]["bar"]["style"] = Json::parse(barStyle.toStdString());
    if (!annFurniture.isEmpty())
        meta["staff"][1]["furniture"] = Json::parse(annFurniture.toStdString());
    meta["levels"] = Json::parse(levels.toStdString());
    return meta;
}

FurnishScope scopeOf(const QString &kind)
{
    if (kind == u"office")
        return FurnishScope::office();
    if (kind == u"dept")
        return FurnishScope::dept(QStringLiteral("bar"));
    return FurnishScope::staff(QStringLiteral("ann"));
}

} // namespace

class TestFurnishSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scopesChipsAndTabs()
    {
        Rig rig;
        QList<std::optional<QString>> focused;
        showStyleSheet(rig.home, rig.store(), std::nullopt, [&](std::optional<QString> id) { focused << id; });
        QVERIFY(rig.settle());
        auto *sheet = rig.window.findChild<FurnishSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->tab(), text("Стены"));
        QCOMPARE(sheet->title(), text("Стиль офиса"));
        QCOMPARE(sheet->subtitle(), text("Зерно"));
        QVERIFY(chip(sheet, "scopeChips", text("Весь офис"))->isChecked());
        QVERIFY(sheet->findChild<QPushButton *>(QStringLiteral("floorPlan"))->isVisibleTo(sheet));
        QVERIFY(!rig.store().furnishingDept);

        // A department chip: its "Вещи" tab, the department focused in the office tab.
        chip(sheet, "scopeChips", text("Бар"))->click();
        QCOMPARE(sheet->scope(), FurnishScope::dept(QStringLiteral("bar")));
        QCOMPARE(sheet->tab(), text("Вещи"));
        QCOMPARE(focused, (QList<std::optional<QString>>{QStringLiteral("bar")}));
        QCOMPARE(rig.store().furnishingDept, QStringLiteral("bar"));
        QVERIFY(!chip(sheet, "scopeChips", text("Весь офис"))->isChecked());
        QVERIFY(chip(sheet, "scopeChips", text("Бар"))->isChecked());

        // Another department keeps the tab.
        chip(sheet, "tabChips", text("Столы"))->click();
        chip(sheet, "scopeChips", text("Кинозал"))->click();
        QCOMPARE(sheet->tab(), text("Столы"));
        QCOMPARE(sheet->subtitle(), text("Кинозал"));
        QCOMPARE(rig.store().furnishingDept, QStringLiteral("tumo"));

        // Back to the office: its first tab, no department focused.
        chip(sheet, "scopeChips", text("Весь офис"))->click();
        QCOMPARE(sheet->tab(), text("Стены"));
        QCOMPARE(focused.last(), std::nullopt);
        chip(sheet, "tabChips", text("Картины"))->click();
        QVERIFY(rig.store().artMode);
        sheet->host()->dismiss();
        QVERIFY(rig.settle());

        // Without the focus callback: no scope chips; a department shows its level bar.
        showFurnishDept(rig.home, rig.store(), QStringLiteral("bar"));
        QVERIFY(rig.settle());
        sheet = rig.window.findChildren<FurnishSheet *>().last();
        QVERIFY(!sheet->findChild<QWidget *>(QStringLiteral("scopeChips"))->isVisibleTo(sheet));
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("levelBar"))->isVisibleTo(sheet));
        QCOMPARE(sheet->tab(), text("Вещи"));
        showFurnishStaff(rig.home, rig.store(), QStringLiteral("ann"));
        QVERIFY(rig.settle());
        sheet = rig.window.findChildren<FurnishSheet *>().last();
        QCOMPARE(sheet->title(), text("Обставить место"));
        QCOMPARE(sheet->subtitle(), text("Аня"));
        QCOMPARE(sheet->tab(), text("Стол"));
        QVERIFY(!rig.store().furnishingDept);
    }

    // The office tab's palette button opens the office's sheet with the scope chips.
    void fromTheOfficeTab()
    {
        Rig rig;
        auto *tab = new OfficeTab(rig.store(), {}, {});
        rig.nav->push(tab);
        QVERIFY(rig.settle());
        tab->paletteButton()->click();
        QVERIFY(rig.settle());
        auto *sheet = rig.window.findChild<FurnishSheet *>();
        QVERIFY(sheet && sheet->isOpen());
        QCOMPARE(sheet->scope(), FurnishScope::office());
        chip(sheet, "scopeChips", text("Бар"))->click();
        QCOMPARE(sheet->tab(), text("Вещи"));
        QCOMPARE(rig.store().furnishingDept, QStringLiteral("bar"));
    }

    // A seat's sheet reports 0; others their height, at most 62 % of the window's.
    void heights_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("capped");
        QTest::newRow("seat") << "staff" << 900 << false;
        QTest::newRow("office, tall window") << "office" << 1000 << false;
        QTest::newRow("office, short window") << "office" << 400 << true;
        QTest::newRow("department, short window") << "dept" << 250 << true;
    }
    void heights()
    {
        QFETCH(QString, kind);
        QFETCH(int, windowHeight);
        QFETCH(bool, capped);
        Rig rig(QSize(700, windowHeight));
        FurnishSheet *sheet = rig.open(scopeOf(kind));
        QVERIFY(rig.settle());
        const int panel = sheet->host()->panel()->height();
        QVERIFY(panel <= int(0.9 * windowHeight) + 1);
        if (kind == u"staff") {
            QCOMPARE(sheet->reportedHeight(), 0.0);
            QCOMPARE(rig.store().sheetInset, 0.0);
        } else if (capped) {
            QCOMPARE(sheet->reportedHeight(), std::floor(0.62 * windowHeight));
            QCOMPARE(rig.store().sheetInset, std::floor(0.62 * windowHeight));
        } else {
            QCOMPARE(sheet->reportedHeight(), double(panel));
            // The store keeps a new height only from 16 px on.
            rig.store().setSheetInset(panel + 15);
            QCOMPARE(rig.store().sheetInset, double(panel));
        }
    }

    void closing()
    {
        Rig rig;
        FurnishSheet *office = rig.open(FurnishScope::office());
        office->setTab(text("Картины"));
        QVERIFY(rig.settle());
        QVERIFY(rig.store().artMode && rig.store().closeFurnish && rig.store().sheetInset > 0);
        office->findChild<QPushButton *>(QStringLiteral("close"))->click();
        QVERIFY(rig.settle());
        QVERIFY(!rig.store().artMode && !rig.store().closeFurnish && !rig.store().furnishingDept);
        QCOMPARE(rig.store().sheetInset, 0.0);

        // A sheet that goes leaves a later sheet's fields alone.
        FurnishSheet *first = rig.open(FurnishScope::dept(QStringLiteral("bar")));
        FurnishSheet *second = rig.open(FurnishScope::dept(QStringLiteral("tumo")));
        first->host()->dismiss();
        QVERIFY(rig.settle());
        QCOMPARE(rig.store().furnishingDept, QStringLiteral("tumo"));
        QVERIFY(rig.store().closeFurnish);
        rig.store().setFurnishHidden(true);
        rig.store().closeFurnish(); // as the office view does after a drag from the sheet
        QVERIFY(rig.settle());
        QVERIFY(!second->isOpen());
        QVERIFY(!rig.store().furnishHidden && !rig.store().furnishingDept);

        // closeFurnish while the floor plan is open above the sheet leaves both.
        FurnishSheet *plan = rig.open(FurnishScope::office());
        plan->findChild<QPushButton *>(QStringLiteral("floorPlan"))->click();
        QCOMPARE(rig.nav->depth(), 1);
        rig.store().closeFurnish();
        QVERIFY(rig.settle());
        QVERIFY(plan->isOpen());
        QCOMPARE(rig.nav->depth(), 1);
        rig.nav->pop();
        QVERIFY(rig.settle());
        QVERIFY(plan->host()->isVisible());
        rig.store().closeFurnish();
        QVERIFY(rig.settle());
        QVERIFY(!plan->isOpen());
    }

    // While the office view drags, the sheet slides away and ignores the pointer.
    void hiddenWhileDragging()
    {
        Rig rig;
        FurnishSheet *sheet = rig.open(FurnishScope::dept(QStringLiteral("bar")));
        QVERIFY(rig.still());
        const int top = sheet->host()->panel()->y();
        rig.store().setFurnishHidden(true);
        QVERIFY(rig.still());
        QVERIFY(sheet->host()->panel()->y() >= top + sheet->host()->panel()->height());
        QVERIFY(sheet->host()->panel()->testAttribute(Qt::WA_TransparentForMouseEvents));
        rig.store().setFurnishHidden(false);
        QVERIFY(rig.still());
        QCOMPARE(sheet->host()->panel()->y(), top);
        QVERIFY(sheet->isOpen());
    }

    // Two errors 3 s apart: the second stays its full 5 s.
    void errorLine()
    {
        Rig rig;
        FurnishSheet *sheet = rig.open(FurnishScope::office());
        vektest::ManualClock &clock = rig.office.clock;
        sheet->err(text("первая"));
        QCOMPARE(sheet->errorSeq(), 1);
        clock.advance(3000);
        sheet->err(text("вторая"));
        QCOMPARE(furnishkit::errorLine(sheet), text("вторая"));
        clock.advance(2500); // 5.5 s after the first
        QCOMPARE(sheet->errorText(), text("вторая"));
        clock.advance(2600);
        QVERIFY(!sheet->errorText());
        QCOMPARE(furnishkit::errorLine(sheet), QString());
        sheet->err(std::nullopt);
        QCOMPARE(sheet->errorSeq(), 2);
    }

    // (scope, tab, card) → the raw body: the whole map, key order and unknown keys kept.
    void bodies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("wall, order and unknown keys kept")
            << "office" << text("Стены") << "brick" << QByteArray(R"({"zz":1,"wall":"plain","art":["wave"]})")
            << QByteArray(R"({"office":{"zz":1,"wall":"brick","art":["wave"]}})");
        QTest::newRow("windows into an empty style") << "office" << text("Окна") << "arch" << QByteArray("{}")
                                                     << QByteArray(R"({"office":{"windows":"arch"}})");
        QTest::newRow("surroundings: nothing") << "office" << text("Вокруг офиса") << "none"
                                               << QByteArray(R"({"outside":"park","open":true})")
                                               << QByteArray(R"({"office":{"outside":"none","open":true}})");
        QTest::newRow("graphics") << "office" << text("Вид графики") << "blocks" << QByteArray(R"({"render":"art"})")
                                  << QByteArray(R"({"office":{"render":"blocks"}})");
        QTest::newRow("office floor") << "office" << text("Пол офиса") << "planks" << QByteArray(R"({"wall":"pink"})")
                                      << QByteArray(R"({"office":{"wall":"pink","floor":"planks"}})");
        QTest::newRow("no pictures") << "office" << text("Картины") << ""
                                     << QByteArray(R"({"art":["wave",{"id":"starry","w":"l","at":2.5}]})")
                                     << QByteArray(R"({"office":{"art":[]}})");
        QTest::newRow("a hung picture goes, every pin of it")
            << "office" << text("Картины") << "wave"
            << QByteArray(R"({"art":["wave",{"id":"starry","w":"l","at":2.504},{"id":"wave","w":"b","at":1}]})")
            << QByteArray(R"({"office":{"art":[{"id":"starry","w":"l","at":2.5}]}})");
        QTest::newRow("a new picture goes last, bare") << "office" << text("Картины") << "pearl"
                                                       << QByteArray(R"({"art":[{"id":"wave","w":"b"}]})")
                                                       << QByteArray(R"({"office":{"art":["wave","pearl"]}})");
        QTest::newRow("department desks") << "dept" << text("Столы") << "wood"
                                          << QByteArray(R"({"items":[{"k":"plant","x":1,"z":1}],"q":true})")
                                          << QByteArray(R"({"dept":"bar","style":{"items":[{"k":"plant","x":1,"z":1}],"q":true,"desk":"wood"}})");
        QTest::newRow("department floor") << "dept" << text("Пол") << "oak" << QByteArray()
                                          << QByteArray(R"({"dept":"bar","style":{"floor":"oak"}})");
        QTest::newRow("seat as the department") << "staff" << text("Стол") << ""
                                                << QByteArray(R"({"desk":"wood","seat":{"x":1,"z":2}})")
                                                << QByteArray(R"({"staff":"ann","furniture":{"seat":{"x":1,"z":2}}})");
        QTest::newRow("seat chair") << "staff" << text("Стул") << "office" << QByteArray(R"({"seat":{"x":1,"z":2}})")
                                    << QByteArray(R"({"staff":"ann","furniture":{"seat":{"x":1,"z":2},"chair":"office"}})");
        QTest::newRow("no rug, seat kept") << "staff" << text("Ковёр") << "" << QByteArray(R"({"rug":"round","seat":{"x":1,"z":2,"t":true}})")
                                           << QByteArray(R"({"staff":"ann","furniture":{"seat":{"x":1,"z":2,"t":true}}})");
        QTest::newRow("a rug") << "staff" << text("Ковёр") << "stripe" << QByteArray(R"({"zz":"x"})")
                               << QByteArray(R"({"staff":"ann","furniture":{"zz":"x","rug":"stripe"}})");
        QTest::newRow("nothing on the left") << "staff" << text("Слева") << "" << QByteArray(R"({"left":"plant","right":"lamp"})")
                                             << QByteArray(R"({"staff":"ann","furniture":{"right":"lamp"}})");
        QTest::newRow("on the right") << "staff" << text("Справа") << "shelf" << QByteArray()
                                      << QByteArray(R"({"staff":"ann","furniture":{"right":"shelf"}})");
    }
    void bodies()
    {
        QFETCH(QString, kind);
        QFETCH(QString, tab);
        QFETCH(QString, card);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, body);
        Rig rig(QSize(900, 700),
                furnished(kind == u"office" ? start : QByteArray(), kind == u"dept" ? start : QByteArray(),
                          kind == u"staff" ? start : QByteArray()));
        rig.office.engine.route("POST", "/api/furnish", vektest::Reply::json(R"({"ok":true})"));
        FurnishSheet *sheet = rig.open(scopeOf(kind));
        sheet->setTab(tab);
        QVERIFY(rig.settle()); // a lazy tab fills its pictures in
        FurnishCard *target = cardOf(sheet, card);
        QVERIFY(target);
        QVERIFY(!target->isLocked());
        target->click();
        QVERIFY(rig.office.engine.waitForRequests("/api/furnish", 1));
        QCOMPARE(rig.office.engine.requests("/api/furnish").first().body, body);
        QVERIFY(rig.settle());
        QVERIFY(!sheet->errorText());
    }

    // The selection of the default choices, unknown values and maps of the wrong type.
    void selectedByDefault()
    {
        Rig rig(QSize(900, 700), furnished(R"({"wall":"nope","art":"x"})", R"({"desk":5,"items":"x"})",
                                           R"({"desk":"ghost"})"));
        FurnishSheet *sheet = rig.open(FurnishScope::office());
        QVERIFY(!cardOf(sheet, "plain")->isSelected()); // an unknown wall id selects nothing
        sheet->setTab(text("Окна"));
        QVERIFY(cardOf(sheet, "classic")->isSelected());
        sheet->setTab(text("Картины"));
        QVERIFY(cardOf(sheet, "")->isSelected()); // "art" not a list: no pictures
        sheet->setScope(FurnishScope::dept(QStringLiteral("bar")));
        sheet->setTab(text("Столы"));
        QVERIFY(cardOf(sheet, "basic")->isSelected()); // "desk" a number reads as missing
        sheet->setScope(FurnishScope::staff(QStringLiteral("ann")));
        QCOMPARE(sheet->tab(), text("Стол"));
        for (int i = 0; i < row(sheet)->count(); ++i)
            QVERIFY(!row(sheet)->card(i)->isSelected()); // an unknown desk id: no card
        sheet->setScope(FurnishScope::staff(QStringLiteral("nobody")));
        QCOMPARE(sheet->subtitle(), QString());
        QVERIFY(cardOf(sheet, "")->isSelected());
    }

    // A tap shows at once with a spinner; a refusal brings the old card and map back.
    void inFlightAndRefused()
    {
        Rig rig(QSize(900, 700), furnished({}, R"({"desk":"basic"})", {}));
        vektest::Reply refusal = vektest::Reply::json(R"({"error":"Мебель на складе"})", 400);
        refusal.gate = std::make_shared<vektest::ReplyGate>();
        rig.office.engine.route("POST", "/api/furnish", refusal);
        FurnishSheet *sheet = rig.open(FurnishScope::dept(QStringLiteral("bar")));
        sheet->setTab(text("Столы"));
        cardOf(sheet, "wood")->click();
        QVERIFY(rig.settle());
        QVERIFY(cardOf(sheet, "wood")->isSelected());
        QVERIFY(cardOf(sheet, "wood")->isPending());
        QVERIFY(cardOf(sheet, "wood")->findChild<Spinner *>()->isVisibleTo(cardOf(sheet, "wood")));
        QVERIFY(!cardOf(sheet, "basic")->isSelected());
        QVERIFY(rig.store().depts.find("bar")->style["desk"] == "wood");
        // The rest of the sheet stays usable.
        chip(sheet, "tabChips", text("Стулья"))->click();
        chip(sheet, "tabChips", text("Столы"))->click();
        refusal.gate->open();
        QVERIFY(vektest::waitFor([&] { return sheet->errorText().has_value(); }));
        QVERIFY(rig.settle());
        QCOMPARE(furnishkit::errorLine(sheet), text("Мебель на складе"));
        QVERIFY(cardOf(sheet, "basic")->isSelected());
        QVERIFY(!cardOf(sheet, "wood")->isSelected() && !cardOf(sheet, "wood")->isPending());
        QVERIFY(rig.store().depts.find("bar")->style["desk"] == "basic");
    }

    // Two quick taps, the first refused: app and engine agree afterwards.
    void twoQuickTapsFirstRefused()
    {
        Rig rig(QSize(900, 700), furnished({}, R"({"floor":"plain"})", {}));
        std::atomic<int> calls = 0;
        auto stored = std::make_shared<QByteArray>(R"({"floor":"plain"})");
        auto lock = std::make_shared<QMutex>();
        const auto refusal = std::make_shared<vektest::ReplyGate>();
        rig.office.engine.route("POST", "/api/furnish", [&calls, stored, lock, refusal](const vektest::Recorded &r) {
            if (calls++ == 0) {
                vektest::Reply no = vektest::Reply::json(R"({"error":"Занято"})", 400);
                no.gate = refusal; // answers once the second tap is in
                return no;
            }
            const QMutexLocker hold(lock.get());
            *stored = QByteArray::fromStdString(Json::parse(r.body.toStdString())["style"].dump());
            return vektest::Reply::json(R"({"ok":true})");
        });
        FurnishSheet *sheet = rig.open(FurnishScope::dept(QStringLiteral("bar")));
        sheet->setTab(text("Пол"));
        cardOf(sheet, "planks")->click();
        QVERIFY(rig.settle());
        cardOf(sheet, "oak")->click();
        QVERIFY(rig.settle());
        QVERIFY(cardOf(sheet, "oak")->isSelected());
        refusal->open();
        QVERIFY(vektest::waitFor([&] { return sheet->errorText().has_value(); }));
        QVERIFY(rig.settle());
        const QMutexLocker hold(lock.get());
        QCOMPARE(QByteArray::fromStdString(rig.store().depts.find("bar")->style.dump()), *stored);
        QVERIFY(cardOf(sheet, "plain")->isSelected());
        QCOMPARE(rig.office.engine.count("/api/furnish"), 1);
    }

    // A meta event while a write runs keeps the chosen card on screen.
    void metaEventDuringAWrite()
    {
        Json meta = furnished({}, {}, R"({"rug":"round"})");
        Rig rig(QSize(900, 700), meta);
        vektest::Reply slow = vektest::Reply::json(R"({"ok":true})");
        slow.gate = std::make_shared<vektest::ReplyGate>();
        rig.office.engine.route("POST", "/api/furnish", slow);
        meta["short"] = "Зерно 2";
        rig.office.engine.route("GET", "/api/meta", vektest::Reply::json(QByteArray::fromStdString(meta.dump())));
        FurnishSheet *sheet = rig.open(FurnishScope::staff(QStringLiteral("ann")));
        sheet->setTab(text("Ковёр"));
        cardOf(sheet, "stripe")->click();
        QVERIFY(rig.office.engine.waitForRequests("/api/furnish", 1));
        rig.store()._handle(Json{{"type", "meta"}}); // as the event stream hands it over
        QVERIFY(vektest::waitFor([&] { return rig.store().shortName == u"Зерно 2"; }));
        QVERIFY(rig.settle());
        QVERIFY(cardOf(sheet, "stripe")->isSelected() && cardOf(sheet, "stripe")->isPending());
        QVERIFY(rig.store().staffById("ann")->furniture["rug"] == "stripe");
        slow.gate->open();
        QVERIFY(vektest::waitFor([&] { return !rig.store().furnishSaving().busy(FurnishMap::staff("ann")); }));
        QVERIFY(rig.settle());
        QVERIFY(cardOf(sheet, "stripe")->isSelected() && !cardOf(sheet, "stripe")->isPending());
    }

    void levelBar_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QString>("note");
        QTest::newRow("level 2 at 40 of 80") << QByteArray(R"({"level":2,"done":40,"next":80})") << 2 << (40.0 - 25) / (80 - 25)
                                             << text("ещё 40 задач");
        QTest::newRow("level 3, the top") << QByteArray(R"({"level":3,"done":120})") << 3 << 1.0 << text("всё открыто");
        QTest::newRow("no entry") << QByteArray() << 1 << 1.0 << text("всё открыто");
        QTest::newRow("level 7 reads as 3") << QByteArray(R"({"level":7,"done":100,"next":200})") << 3 << 20.0 / 120
                                            << text("ещё 100 задач");
        QTest::newRow("level 0 reads as 1") << QByteArray(R"({"level":0,"done":30,"next":60})") << 1 << 0.5
                                            << text("ещё 30 задач");
    }
    void levelBar()
    {
        QFETCH(QByteArray, entry);
        QFETCH(int, level);
        QFETCH(double, fill);
        QFETCH(QString, note);
        Json meta = viewkit::viewMeta();
        if (!entry.isEmpty())
            meta["levels"] = Json{{"bar", Json::parse(entry.toStdString())}};
        Rig rig(QSize(900, 700), meta);
        const LevelView view = levelView(rig.store().levels.find(QStringLiteral("bar")));
        QCOMPARE(view.level, level);
        QVERIFY(std::abs(view.fill - fill) < 1e-9);
        QCOMPARE(view.note, note);
    }

    // Cards lock by the level; a locked tap sends nothing and tells the level.
    void locks()
    {
        Rig rig(QSize(900, 700), furnished({}, {}, {}, R"({"bar":{"level":2,"done":30,"next":80}})"));
        rig.office.engine.route("POST", "/api/furnish", vektest::Reply::json(R"({"ok":true})"));
        // The office level is the highest department level: 2.
        FurnishSheet *sheet = rig.open(FurnishScope::office());
        sheet->setTab(text("Пол офиса"));
        QVERIFY(!cardOf(sheet, "parquet")->isLocked());
        QVERIFY(cardOf(sheet, "oak_dark")->isLocked());
        cardOf(sheet, "oak_dark")->click();
        QCOMPARE(sheet->errorText(), text("Откроется на 3-м уровне: отдел растёт за выполненные задачи"));
        // The creative room has staff and no entry: level 1.
        sheet->setScope(FurnishScope::dept(QStringLiteral("crea")));
        sheet->setTab(text("Пол"));
        QVERIFY(cardOf(sheet, "parquet")->isLocked());
        QVERIFY(!cardOf(sheet, "planks")->isLocked());
        sheet->setFloorGroup(text("Ковролин"));
        QCOMPARE(row(sheet)->card(0)->spec().id, QStringLiteral("plain")); // the plain floor first, always
        QCOMPARE(row(sheet)->card(1)->spec().id, QStringLiteral("carpet"));
        QVERIFY(rig.settle());
        QCOMPARE(rig.office.engine.count("/api/furnish"), 0);
    }

    // A notification that changes nothing repaints no card.
    void quietRefresh()
    {
        Rig rig;
        FurnishSheet *sheet = rig.open(FurnishScope::office());
        sheet->setTab(text("Пол офиса"));
        QVERIFY(rig.still()); // the sheet has risen: nothing moves any more
        FurnishCard *card = row(sheet)->card(1);
        QVERIFY(card->paints() > 0);
        const int before = card->paints();
        rig.store().notify();
        QVERIFY(rig.settle());
        QCOMPARE(card->paints(), before);
    }

    void mapHelpers_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value"); // empty: removed
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("changed in place") << QByteArray(R"({"a":1,"rug":"x","z":[1]})") << QByteArray("rug")
                                          << QByteArray(R"("shag")") << QByteArray(R"({"a":1,"rug":"shag","z":[1]})");
        QTest::newRow("added last") << QByteArray(R"({"b":{"c":1}})") << QByteArray("desk") << QByteArray(R"("boss")")
                                    << QByteArray(R"({"b":{"c":1},"desk":"boss"})");
        QTest::newRow("removed") << QByteArray(R"({"desk":"wood","seat":{"x":1}})") << QByteArray("desk") << QByteArray()
                                 << QByteArray(R"({"seat":{"x":1}})");
        QTest::newRow("not a map") << QByteArray(R"([1,2])") << QByteArray("floor") << QByteArray(R"("oak")")
                                   << QByteArray(R"({"floor":"oak"})");
    }
    void mapHelpers()
    {
        QFETCH(QByteArray, map);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, result);
        const std::optional<Json> v = value.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(value.toStdString()));
        const Json out = furnish::withKey(Json::parse(map.toStdString()), key.constData(), v);
        QCOMPARE(QByteArray::fromStdString(out.dump()), result);
    }

    void gallery()
    {
        struct Shown {
            const char *kind;
            QString tab;
            const char *file;
        };
        const Shown scopes[] = {{"office", text("Пол офиса"), "office"},
                                {"dept", text("Столы"), "dept"},
                                {"dept", text("Стулья"), "dept-chairs"},
                                {"staff", text("Ковёр"), "staff"}};
        for (const auto &[kind, tab, file] : scopes) {
            Rig rig(QSize(900, 700), furnished(R"({"floor":"oak"})", R"({"desk":"wood"})", R"({"rug":"round"})",
                                               R"({"bar":{"level":2,"done":40,"next":80}})"));
            vektest::settle(Furn::load()); // the scene's pictures (the rig starts a fresh scene)
            const QString name = QString::fromLatin1(kind);
            const QString shownTab = tab;
            // A plain page under the sheet, which opens over it once the page is shown.
            const auto page = [](bool) { return new QWidget; };
            const auto openSheet = [&](QWidget *under) {
                const FurnishSheet::Focus focus = name == u"office" ? FurnishSheet::Focus([](std::optional<QString>) {})
                                                                    : FurnishSheet::Focus();
                FurnishSheet::open(under, rig.store(), scopeOf(name), focus)->setTab(shownTab);
            };
            QVERIFY(QFile::exists(setupkit::galleryPicture(QStringLiteral("furnish-%1.png").arg(QLatin1String(file)), 620, page, openSheet)));
        }
    }
};

VEK_TEST(TestFurnishSheet)
#include "tst_furnish_sheet.moc"
