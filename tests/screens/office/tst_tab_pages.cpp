// The floor plan, custom department and names pages on a fake engine: the raw bodies a
// drag sends (or does not), the busy guard, proposals merged without repeats, the
// creation's message and result, and the rename body with only what changed.

#include "tab_kit.h"
#include "test_registry.h"

#include "vek_office/core/engine/demo.h"
#include "vek_office/screens/office/custom_dept_page.h"
#include "vek_office/screens/office/floor_plan_page.h"
#include "vek_office/screens/office/names_page.h"

#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toggles.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace vek;
using namespace tabkit;

namespace {

QStringList bodies(Desk &desk, const QByteArray &path)
{
    QStringList out;
    for (const auto &request : desk.office.engine.requests(path))
        out << QString::fromUtf8(request.body);
    return out;
}

} // namespace

class TestTabPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void floorDrops_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<bool>("resize");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QString>("body");
        // At 10 px a unit: dir is (0, 0, 12, 10), bar (12, 0, 16, 10).
        QTest::newRow("onto another room") << "bar" << false << QPointF(-100, 0) << R"({"op":"swap","a":"bar","b":"dir"})";
        QTest::newRow("onto free floor") << "bar" << false << QPointF(54, 26)
                                         << R"({"op":"zone","dept":"bar","x":17,"y":3,"w":16,"h":10})";
        QTest::newRow("past the left edge") << "dir" << false << QPointF(-80, 150)
                                            << R"({"op":"zone","dept":"dir","x":0,"y":15,"w":12,"h":10})";
        QTest::newRow("unmoved") << "bar" << false << QPointF(4, -4) << "";
        QTest::newRow("pushed at the corner, stays") << "dir" << false << QPointF(-50, -50) << "";
        QTest::newRow("resized beyond the limits") << "bar" << true << QPointF(200, 300)
                                                   << R"({"op":"zone","dept":"bar","x":12,"y":0,"w":30,"h":30})";
        QTest::newRow("resized below the limits") << "bar" << true << QPointF(-200, -200)
                                                  << R"({"op":"zone","dept":"bar","x":12,"y":0,"w":5,"h":7})";
        QTest::newRow("resize never swaps") << "dir" << true << QPointF(100, 0)
                                            << R"({"op":"zone","dept":"dir","x":0,"y":0,"w":22,"h":10})";
    }
    void floorDrops()
    {
        QFETCH(QString, dept);
        QFETCH(bool, resize);
        QFETCH(QPointF, offset);
        QFETCH(QString, body);
        Desk desk;
        desk.office.engine.route("POST", "/api/office", vektest::Reply::json("{}"));
        auto *page = new FloorPlanPage(desk.store());
        desk.nav->push(page);
        page->_take(dept, resize);
        page->moveBy(offset);
        page->_drop(*desk.store().depts.find(dept), 10);
        QVERIFY(!page->picked);
        if (body.isEmpty()) {
            QVERIFY(desk.settle());
            QVERIFY(bodies(desk, "/api/office").isEmpty());
        } else {
            QVERIFY(desk.office.engine.waitForRequests("/api/office", 1));
            QCOMPARE(bodies(desk, "/api/office"), QStringList{body});
            QTRY_VERIFY(!page->busy);
        }
    }

    void floorOversizeRoomReleasedSendsNothing()
    {
        Desk desk;
        desk.office.engine.route("POST", "/api/office", vektest::Reply::json("{}"));
        desk.store().depts.find(QStringLiteral("bar"))->w = 40; // wider than a resize allows
        auto *page = new FloorPlanPage(desk.store());
        desk.nav->push(page);
        page->_take(QStringLiteral("bar"), true);
        page->moveBy({3, 2});
        page->_drop(*desk.store().depts.find(QStringLiteral("bar")), 10);
        QVERIFY(desk.settle());
        QVERIFY(bodies(desk, "/api/office").isEmpty());
    }

    void floorBusyAndButtons()
    {
        Desk desk;
        vektest::Reply slow = vektest::Reply::json(R"({"error":"Зоны пересекаются"})", 400);
        slow.delayHeadMs = 200;
        desk.office.engine.route("POST", "/api/office", slow);
        auto *page = new FloorPlanPage(desk.store());
        desk.nav->push(page);
        page->tidyButton()->click();
        QVERIFY(page->busy && !page->undoButton()->isEnabled() && !page->busyBar()->isHidden());
        // A drop while busy sends nothing more.
        page->_take(QStringLiteral("bar"), false);
        page->moveBy({100, 100});
        page->_drop(*desk.store().depts.find(QStringLiteral("bar")), 10);
        QTRY_VERIFY(!page->busy);
        QCOMPARE(bodies(desk, "/api/office"), QStringList{R"({"op":"tidy"})"});
        QCOMPARE(Office::toastText(), QStringLiteral("Зоны пересекаются"));
        desk.office.engine.route("POST", "/api/office", vektest::Reply::json("{}"));
        page->undoButton()->click();
        QTRY_VERIFY(!page->busy);
        QCOMPARE(bodies(desk, "/api/office").last(), QStringLiteral(R"({"op":"undo"})"));

        // An open plan: the switch shows on, turning it off sends the op.
        desk.store().setStyle(std::make_shared<const Json>(Json{{"open", true}}));
        desk.office.changed();
        QVERIFY(page->_open());
        QVERIFY(page->hint()->text().startsWith(QStringLiteral("Open space")));
        page->openSwitch()->flip();
        QTRY_VERIFY(!page->busy);
        QCOMPARE(bodies(desk, "/api/office").last(), QStringLiteral(R"({"op":"openspace","on":false})"));
        QCOMPARE(FloorPlanPage::handleLabel(*desk.store().depts.find(QStringLiteral("bar"))),
                 QStringLiteral("Размер: Бар · утро"));
    }

    void floorInTheSampleOffice()
    {
        Desk desk;
        desk.store().api = VekApi(QStringLiteral("http://sample.invalid"), QString(), {}, std::make_shared<DemoOffice>());
        auto *page = new FloorPlanPage(desk.store());
        desk.nav->push(page);
        page->tidyButton()->click();
        QTRY_VERIFY(!page->busy);
        QCOMPARE(Office::toastText(), QStringLiteral("В демо-офисе комнаты не двигаются"));
    }

    void customDeptRoles()
    {
        Desk desk;
        auto *page = new CustomDeptPage(desk.store());
        desk.nav->push(page);
        page->_propose();
        QCOMPARE(Office::toastText(), QStringLiteral("Сначала назови отдел"));
        page->nameField()->setText(QStringLiteral("  Юристы "));
        page->roleField()->setText(QStringLiteral(" Юрист "));
        QTest::keyClick(page->roleField(), Qt::Key_Return);
        page->roleField()->setText(QStringLiteral("юрист"));
        page->_addRole();
        QVERIFY(page->roleField()->text().isEmpty()); // cleared even when it was a repeat
        QCOMPARE(page->roles().size(), 1);

        vektest::Reply slow = vektest::Reply::json(R"({"roles":[
            {"role":"ЮРИСТ","badge":"⚖️"},{"role":"Помощник","why":"бумаги","extra":1},
            {"role":"помощник"},{"role":5},{"title":"без роли"},"строка"]})");
        slow.delayHeadMs = 100;
        desk.office.engine.route("POST", "/api/dept/propose", slow);
        page->_propose();
        QVERIFY(page->proposing() && !page->proposeButton()->isEnabled());
        QCOMPARE(page->proposeButton()->text(), QStringLiteral("Подбираю…"));
        QTRY_VERIFY(!page->proposing());
        QStringList roles;
        for (const Json &r : page->roles())
            roles << QString::fromStdString(r.dump());
        QCOMPARE(roles, (QStringList{R"({"role":"Юрист"})", R"({"role":"Помощник","why":"бумаги","extra":1})"}));
        QCOMPARE(bodies(desk, "/api/dept/propose"), QStringList{R"({"name":"Юристы","about":""})"});
        QCOMPARE(page->createButton()->text(), QStringLiteral("Создать отдел · 2 чел."));

        // An answer that is no object: its failure is shown and nothing changes.
        desk.office.engine.route("POST", "/api/dept/propose", vektest::Reply::json("[1]"));
        page->_propose();
        QTRY_VERIFY(!page->proposing());
        QVERIFY(!Office::toastText().isEmpty());
        QCOMPARE(page->roles().size(), 2);
        page->removeRole(0);
        QCOMPARE(page->roles().size(), 1);
    }

    void customDeptCreates()
    {
        Desk desk;
        desk.office.engine.route("POST", "/api/dept/add",
                                 vektest::Reply::json(R"({"hired":[{"name":"Ира","role":"Юрист"},{"name":"Лев","role":"Помощник"}]})"));
        auto *page = new CustomDeptPage(desk.store());
        bool created = false;
        connect(page, &CustomDeptPage::created, this, [&] { created = true; });
        desk.nav->push(page);
        page->nameField()->setText(QStringLiteral("Юристы"));
        page->_create();
        QCOMPARE(Office::toastText(), QStringLiteral("Добавь хотя бы одного сотрудника"));
        page->roleField()->setText(QStringLiteral("Юрист"));
        page->_addRole();
        page->_create();
        QTRY_VERIFY(created);
        QCOMPARE(bodies(desk, "/api/dept/add"), QStringList{R"({"name":"Юристы","about":"","roles":[{"role":"Юрист"}]})"});
        QCOMPARE(Office::toastText(),
                 QStringLiteral("Отдел «Юристы» в офисе: Ира · Юрист, Лев · Помощник. Наклейки дорисуются за минуту"));
        QCOMPARE(desk.nav->depth(), 0);

        // No "hired" in the answer still closes the page.
        desk.office.engine.route("POST", "/api/dept/add", vektest::Reply::json("{}"));
        auto *again = new CustomDeptPage(desk.store());
        desk.nav->push(again);
        again->nameField()->setText(QStringLiteral("Склад"));
        again->roleField()->setText(QStringLiteral("Кладовщик"));
        again->_addRole();
        again->_create();
        QTRY_COMPARE(desk.nav->depth(), 0);
        QCOMPARE(Office::toastText(), QStringLiteral("Отдел «Склад» в офисе: . Наклейки дорисуются за минуту"));
    }

    // The role row's add button is tonal: a tint under an ink plus, not ink on ink.
    void customDeptAddIsTonal()
    {
        Desk desk;
        auto *page = new CustomDeptPage(desk.store());
        desk.nav->push(page);
        auto *add = page->findChild<QPushButton *>(QStringLiteral("addRole"));
        QVERIFY(add);
        QTRY_VERIFY(add->isVisible());
        const QImage shot = add->grab().toImage();
        const QRect inner = QRect(QPoint(0, 0), add->size()).adjusted(6, 6, -6, -6);
        const QColor fill = shot.pixelColor(shot.width() * inner.left() / add->width(), shot.height() / 2);
        const QColor ink = VekTheme::vek(add).ink;
        const auto far = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        QCOMPARE_GT(far(fill, ink), 150);
        // The plus shows in ink on it.
        int plus = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                plus += far(shot.pixelColor(x, y), ink) < far(shot.pixelColor(x, y), fill) ? 1 : 0;
        QCOMPARE_GT(plus, 10);
    }

    // A department's name field is larger and bolder than the fields under it.
    void namesDeptFieldIsLarger()
    {
        Desk desk;
        auto *page = new NamesPage(desk.store());
        desk.nav->push(page);
        QLineEdit *dept = page->deptInput(QStringLiteral("bar"));
        QTRY_VERIFY(dept->isVisible());
        QLineEdit *plain = nullptr;
        for (QLineEdit *edit : page->findChildren<QLineEdit *>())
            if (edit->accessibleName() == QStringLiteral("Имя"))
                plain = edit;
        QVERIFY(plain);
        QCOMPARE_GT(QFontInfo(dept->font()).pixelSize(), QFontInfo(plain->font()).pixelSize());
        QCOMPARE_GT(dept->font().weight(), plain->font().weight());
        QCOMPARE(QFontInfo(dept->font()).pixelSize(), 16);
    }

    void namesSendOnlyChanges()
    {
        Desk desk;
        desk.office.engine.route("POST", "/api/workspace/rename", vektest::Reply::json("{}"));
        Json renamed = inboxkit::officeMeta();
        renamed["short"] = "Зёрна";
        desk.office.engine.route("GET", "/api/meta", vektest::Reply::json(QByteArray::fromStdString(renamed.dump())));
        auto *page = new NamesPage(desk.store());
        desk.nav->push(page);
        page->deptInput(QStringLiteral("bar"))->setText(QStringLiteral("  Бар · утро "));
        QVERIFY(page->changes().empty()); // spaces around are no change

        // A department that comes while the page is open has no field and is left alone.
        desk.store()._applyMeta([] {
            Json meta = inboxkit::officeMeta();
            meta["depts"]["hall"] = {{"name", "Зал"}, {"zone", {0, 10, 10, 8}}};
            return meta;
        }());
        desk.office.changed();
        page->_short()->setText(QStringLiteral("Зёрна"));
        page->roleInput(QStringLiteral("bo"))->setText(QStringLiteral("Кондитер"));
        page->saveButton()->click();
        QVERIFY(desk.office.engine.waitForRequests("/api/workspace/rename", 1));
        QCOMPARE(bodies(desk, "/api/workspace/rename"),
                 QStringList{R"({"short":"Зёрна","staff":{"bo":{"name":"Бо","role":"Кондитер"}}})"});
        QTRY_COMPARE(Office::toastText(), QStringLiteral("Сохранено"));
        QTRY_COMPARE(desk.nav->depth(), 0);

        // Nothing changed: the page closes with no request.
        auto *again = new NamesPage(desk.store());
        desk.nav->push(again);
        again->saveButton()->click();
        QTRY_COMPARE(desk.nav->depth(), 0);
        QCOMPARE(desk.office.engine.requests("/api/workspace/rename").size(), 1);
    }

    void namesKeyOrderAndErrors()
    {
        Desk desk;
        desk.office.engine.route("POST", "/api/workspace/rename", vektest::Reply::json(R"({"error":"Имя занято"})", 400));
        auto *page = new NamesPage(desk.store());
        desk.nav->push(page);
        page->nameInput(QStringLiteral("ann"))->setText(QStringLiteral(""));
        page->deptInput(QStringLiteral("dir"))->setText(QStringLiteral("Штаб"));
        page->_name()->setText(QStringLiteral("Кофейня"));
        page->_short()->setText(QStringLiteral("Кофе"));
        page->_save();
        QVERIFY(page->busy() && !page->saveButton()->isEnabled());
        QTRY_VERIFY(!page->busy());
        QCOMPARE(bodies(desk, "/api/workspace/rename"),
                 QStringList{R"({"name":"Кофейня","short":"Кофе","depts":{"dir":"Штаб"},"staff":{"ann":{"name":"","role":"Бариста"}}})"});
        QCOMPARE(Office::toastText(), QStringLiteral("Имя занято"));
        QCOMPARE(desk.nav->depth(), 1); // stays with every input as typed
        QCOMPARE(page->nameInput(QStringLiteral("ann"))->text(), QString());
    }

    void namesSaveInTheTitleBar()
    {
        Desk desk;
        vektest::Reply slow = vektest::Reply::json("{}");
        slow.gate = std::make_shared<vektest::ReplyGate>();
        desk.office.engine.route("POST", "/api/workspace/rename", slow);
        desk.office.engine.route("GET", "/api/meta",
                                 vektest::Reply::json(QByteArray::fromStdString(inboxkit::officeMeta().dump())));
        auto *page = new NamesPage(desk.store());
        desk.nav->push(page);
        BusyButton *bar = page->barSaveButton();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("Сохранить"));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("title"))->geometry().top() <
                page->findChild<QWidget *>(QStringLiteral("scroll"))->geometry().top());
        page->deptInput(QStringLiteral("bar"))->setText(QStringLiteral("Кофейня"));
        bar->click();
        // While the request runs both buttons are off and the bar shows a spinner.
        QVERIFY(desk.office.engine.waitForRequests("/api/workspace/rename", 1));
        QVERIFY(page->busy());
        QVERIFY(bar->busy() && !bar->isEnabled() && bar->text().isEmpty());
        QVERIFY(!page->saveButton()->isEnabled());
        bar->click(); // a second press while busy sends nothing
        page->saveButton()->click();
        slow.gate->open();
        QTRY_COMPARE(desk.nav->depth(), 0);
        QCOMPARE(bodies(desk, "/api/workspace/rename"), QStringList{R"({"depts":{"bar":"Кофейня"}})"});
        QCOMPARE(Office::toastText(), QStringLiteral("Сохранено"));
    }
};

VEK_TEST(TestTabPages)
#include "tst_tab_pages.moc"
