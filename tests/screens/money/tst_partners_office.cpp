// The partner office page on a fake engine: a partner no longer there, the staff rows'
// second lines, the two lists of asks, the layout ("side" leaves the partner's floor
// first), the route and approval changes (direct access asked first, a failure told), the
// lend dialog (grouped by department, without the director, applied to the list as it
// stands), the ask dialog and the break.

#include "partners_kit.h"
#include "test_registry.h"

#include "vek_office/screens/page_kit/keyed_list.h"
#include "vek_office/screens/partners/partner_office_page.h"
#include "vek_office/screens/partners/partners_page.h"
#include "vek_office/screens/partners/partners_parts.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toggles.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QCheckBox>
#include <QLabel>

using namespace vek;
using namespace partnerskit;

namespace {

Json kolos(Json fields = Json::object())
{
    Json base{{"name", "Колос"},
              {"route", "reception"},
              {"lent", {"ann"}},
              {"lentToMe", {"m"}},
              {"theirs",
               {{"size", {10, 10}},
                {"depts", {{{"id", "d"}, {"name", "Цех"}}}},
                {"staff",
                 {{{"id", "boss"}, {"name", "Анна"}, {"role", "Хозяйка"}, {"director", true}, {"dept", "d"}},
                  {{"id", "m"}, {"name", "Маша"}, {"role", "Пекарь"}, {"dept", "d"}, {"status", "working"}},
                  {{"id", "x"}, {"name", "Икс"}}}}}},
              {"asks",
               {ask("r1", "bo"),
                ask("r2", "ann", {{"status", "done"}, {"msgs", {{{"who", "Аня"}, {"text", "Сделано"}}, {{"text", "спасибо"}}}}}),
                ask("r3", "ghost", {{"status", "no"}}),
                ask("r4", "m", {{"dir", "out"}, {"toName", "Маша"}, {"status", "work"}})}}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        base[it.key()] = it.value();
    return office(QStringLiteral("p1"), base);
}

struct PartnerPageRig {
    Desk desk;
    PartnerOfficePage *page;

    explicit PartnerPageRig(Json record = kolos())
    {
        putPartners(desk, {record});
        page = new PartnerOfficePage(desk.store(), QStringLiteral("p1"));
        desk.nav->push(page);
        QVERIFY(desk.settle());
    }
};

} // namespace

class TestPartnersOffice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shown()
    {
        PartnerPageRig p;
        QVERIFY(!p.page->closedShown());
        QCOMPARE(p.page->waitingCards()->keys(), QStringList{QStringLiteral("pa/r1")});
        const QList<PartnerOfficePage::StaffShown> staff = p.page->staffShown();
        QCOMPARE(staff.size(), 3);
        QCOMPARE(staff[0].subtitle, QStringLiteral("директор · Цех"));
        QCOMPARE(staff[1].subtitle, QStringLiteral("Пекарь · Цех · отдан тебе в работу · работает"));
        QVERIFY(staff[1].lentToMe && !staff[0].lentToMe);
        QCOMPARE(staff[2].subtitle, QString());
        const QList<AskThread *> threads = p.page->threads();
        QCOMPARE(threads.size(), 3);
        QCOMPARE(threads[0]->heading(), QStringLiteral("→ Маша"));
        QCOMPARE(threads[0]->status(), QStringLiteral("в работе"));
        QCOMPARE(threads[1]->heading(), QStringLiteral("Аня ←"));
        QCOMPARE(threads[1]->status(), QStringLiteral("готово"));
        QCOMPARE(threads[1]->messages(), (QStringList{QStringLiteral("Аня: Сделано"), QStringLiteral("спасибо")}));
        QCOMPARE(threads[2]->heading(), QStringLiteral("ghost ←"));
        QCOMPARE(p.page->lentText(), QStringLiteral("Аня"));
        QCOMPARE(p.page->routeControl()->value(), QStringLiteral("reception"));
        QVERIFY(p.page->approveSwitch()->isOn());
        QVERIFY(p.page->layoutPick()->explanation().startsWith(QStringLiteral("Офис партнёра стоит")));

        // The partner gone, the page says so; a record without anything shows "Никого".
        putPartners(p.desk, {});
        QVERIFY(p.page->closedShown());
        putPartners(p.desk, {office(QStringLiteral("p1"), {{"lent", {"ghost"}}})});
        QVERIFY(!p.page->closedShown());
        QCOMPARE(p.page->lentText(), QStringLiteral("ghost"));
        QVERIFY(p.page->threads().isEmpty());
        putPartners(p.desk, {office(QStringLiteral("p1"))});
        QCOMPARE(p.page->lentText(), QStringLiteral("Никого"));
    }

    // Status colours over a label's tone hold through the first show's polish, a palette
    // change and a later polish: the ask threads' status words (blue done, red refused,
    // muted otherwise) and the second line of a member lent to this office (working blue).
    void statusColours()
    {
        PartnerPageRig p;
        const QList<AskThread *> threads = p.page->threads();
        QLabel *lent = nullptr;
        for (QLabel *label : p.page->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("отдан тебе в работу")))
                lent = label;
        QVERIFY(lent);
        const QList<std::pair<QLabel *, QColor VekColors::*>> wanted{
            {threads[0]->findChild<QLabel *>(QStringLiteral("status")), &VekColors::muted},
            {threads[1]->findChild<QLabel *>(QStringLiteral("status")), &VekColors::blue},
            {threads[2]->findChild<QLabel *>(QStringLiteral("status")), &VekColors::red},
            {lent, &VekColors::blue}};
        const auto wrong = [&] {
            QStringList out;
            for (const auto &[label, colour] : wanted) {
                const QColor want = VekTheme::vek(label).*colour;
                const QColor shown = label->palette().color(QPalette::WindowText);
                if (shown != want)
                    out << label->text() + QStringLiteral(": ") + shown.name() + QStringLiteral(" ≠ ") + want.name();
            }
            return out.join(QStringLiteral("; "));
        };
        QVERIFY2(wrong().isEmpty(), qPrintable(wrong()));
        const bool dark = VekTheme::vek(lent).dark;
        VekTheme::scope(&p.desk.office.window, !dark);
        QVERIFY(VekTheme::vek(lent).dark != dark);
        QVERIFY2(wrong().isEmpty(), qPrintable(wrong()));
        for (const auto &[label, colour] : wanted) {
            QEvent polish(QEvent::Polish);
            QCoreApplication::sendEvent(label, &polish);
        }
        QVERIFY2(wrong().isEmpty(), qPrintable(wrong()));
    }

    // "side" leaves the partner's floor before the request; "floor" leaves the view alone;
    // the control keeps the store's value until the reply.
    void layout()
    {
        PartnerPageRig p(kolos({{"layout", "floor"}}));
        const auto reply = std::make_shared<vektest::ReplyGate>();
        answer(p.desk, QStringLiteral("settings"), Json{{"ok", true}}, 200, reply);
        p.desk.store().setFloorView(QStringLiteral("p1"));
        p.page->layoutPick()->control()->pick(0);
        // Cleared at once, while the request is still to be sent.
        QVERIFY(!p.desk.store().floorView);
        QCOMPARE(p.desk.office.engine.count("/api/partner/settings"), 0);
        QCOMPARE(p.page->layoutPick()->value(), QStringLiteral("floor"));
        QVERIFY(p.desk.office.engine.waitForRequests("/api/partner/settings", 1));
        QCOMPARE(bodies(p.desk, QStringLiteral("settings")), QList<QByteArray>{R"({"id":"p1","layout":"side"})"});
        reply->open();
        putPartners(p.desk, {kolos({{"layout", "side"}})});
        p.desk.store().setFloorView(QStringLiteral("p1"));
        p.page->layoutPick()->control()->pick(1);
        QCOMPARE(p.desk.store().floorView, std::optional(QStringLiteral("p1")));
        QVERIFY(p.desk.office.engine.waitForRequests("/api/partner/settings", 2));
    }

    // A failed setting is told; direct access and approval off wait for a yes.
    void settings()
    {
        PartnerPageRig p;
        answer(p.desk, QStringLiteral("settings"), Json{{"error", "Партнёр не на связи"}}, 502);
        p.page->routeControl()->pick(1);
        QVERIFY(p.desk.waitFor([&] { return p.desk.toastText() == QStringLiteral("Партнёр не на связи"); }));
        QCOMPARE(p.page->routeControl()->value(), QStringLiteral("reception"));
        QCOMPARE(bodies(p.desk, QStringLiteral("settings")), QList<QByteArray>{R"({"id":"p1","route":"director"})"});

        p.page->routeControl()->pick(2);
        QVERIFY(p.desk.waitFor([&] { return p.desk.alert() != nullptr; }));
        QCOMPARE(p.desk.alert()->title(), QStringLiteral("Напрямую?"));
        QCOMPARE(p.page->routeControl()->value(), QStringLiteral("reception"));
        QVERIFY(press(p.desk, QStringLiteral("Отмена")));
        QVERIFY(p.desk.settle());
        QCOMPARE(p.desk.office.engine.count("/api/partner/settings"), 1);

        p.page->approveSwitch()->flip();
        QVERIFY(p.desk.waitFor([&] { return p.desk.alert() != nullptr; }));
        QVERIFY(p.page->approveSwitch()->isOn());
        QVERIFY(press(p.desk, QStringLiteral("Не спрашивать")));
        QVERIFY(p.desk.office.engine.waitForRequests("/api/partner/settings", 2));
        QCOMPARE(bodies(p.desk, QStringLiteral("settings")).last(), QByteArray(R"({"id":"p1","approve":false})"));

        p.page->routeControl()->pick(2);
        QVERIFY(press(p.desk, QStringLiteral("Напрямую")));
        QVERIFY(p.desk.office.engine.waitForRequests("/api/partner/settings", 3));
        QCOMPARE(bodies(p.desk, QStringLiteral("settings")).last(), QByteArray(R"({"id":"p1","route":"direct"})"));
        // Switching approval back on asks nothing.
        putPartners(p.desk, {kolos({{"approve", false}})});
        p.page->approveSwitch()->flip();
        QVERIFY(p.desk.office.engine.waitForRequests("/api/partner/settings", 4));
        QVERIFY(!p.desk.alert());
    }

    // The lend dialog: departments in the store's order, no director; the ticks applied to
    // the list as it stands when saved.
    void lend()
    {
        PartnerPageRig p;
        answer(p.desk, QStringLiteral("settings"), Json{{"ok", true}});
        p.page->_lend();
        QVERIFY(p.desk.waitFor([&] { return p.desk.alert() != nullptr; }));
        QCOMPARE(p.desk.alert()->title(), QStringLiteral("Отдать в работу"));
        QStringList ticks;
        for (const QCheckBox *tick : p.desk.alert()->body()->findChildren<QCheckBox *>())
            ticks << tick->objectName() + (tick->isChecked() ? QStringLiteral("+") : QString());
        QCOMPARE(ticks, (QStringList{QStringLiteral("lend-ann+"), QStringLiteral("lend-bo")}));
        p.desk.alert()->body()->findChild<QCheckBox *>(QStringLiteral("lend-bo"))->setChecked(true);
        // Meanwhile the partner's list changed: kim lent, ann taken back elsewhere.
        putPartners(p.desk, {kolos({{"lent", {"kim"}}})});
        QVERIFY(press(p.desk, QStringLiteral("Сохранить")));
        QVERIFY(p.desk.waitFor([&] { return p.desk.toastText() == QStringLiteral("Сохранено"); }));
        QCOMPARE(bodies(p.desk, QStringLiteral("settings")), QList<QByteArray>{R"({"id":"p1","lent":["kim","bo"]})"});

        // Unticking removes; a refusal is told.
        answer(p.desk, QStringLiteral("settings"), Json{{"error", "Нельзя"}}, 400);
        putPartners(p.desk, {kolos({{"lent", {"ann", "bo"}}})});
        p.page->_lend();
        QVERIFY(p.desk.waitFor([&] { return p.desk.alert() != nullptr; }));
        p.desk.alert()->body()->findChild<QCheckBox *>(QStringLiteral("lend-ann"))->setChecked(false);
        QVERIFY(press(p.desk, QStringLiteral("Сохранить")));
        QVERIFY(p.desk.waitFor([&] { return p.desk.toastText() == QStringLiteral("Нельзя"); }));
        QCOMPARE(bodies(p.desk, QStringLiteral("settings")).last(), QByteArray(R"({"id":"p1","lent":["bo"]})"));
    }

    void askAndBreak()
    {
        PartnerPageRig p;
        answer(p.desk, QStringLiteral("ask"), Json{{"ok", true}});
        p.page->tapStaff(QStringLiteral("m"));
        QVERIFY(p.desk.waitFor([&] { return p.desk.alert() != nullptr; }));
        QCOMPARE(p.desk.alert()->title(), QStringLiteral("Попросить: Маша"));
        auto *field = p.desk.alert()->body()->findChild<VoiceTextField *>();
        field->setText(QStringLiteral("  испеки хлеб  "));
        QVERIFY(press(p.desk, QStringLiteral("Отправить")));
        QVERIFY(p.desk.waitFor([&] { return p.desk.toastText() == QStringLiteral("Отправлено"); }));
        QCOMPARE(bodies(p.desk, QStringLiteral("ask")), QList<QByteArray>{R"({"id":"p1","to":"m","text":"испеки хлеб"})"});
        // An empty text sends nothing.
        p.page->tapStaff(QStringLiteral("x"));
        QVERIFY(press(p.desk, QStringLiteral("Отправить")));
        QVERIFY(p.desk.settle());
        QCOMPARE(p.desk.office.engine.count("/api/partner/ask"), 1);

        const int depth = p.desk.nav->depth();
        answer(p.desk, QStringLiteral("remove"), Json{{"error", "Сначала верни сотрудников"}}, 400);
        p.page->_remove();
        QVERIFY(press(p.desk, QStringLiteral("Разорвать")));
        QVERIFY(p.desk.waitFor([&] { return p.desk.toastText() == QStringLiteral("Сначала верни сотрудников"); }));
        QCOMPARE(p.desk.nav->depth(), depth);
        answer(p.desk, QStringLiteral("remove"), Json{{"ok", true}, {"partner", block({})}});
        p.page->_remove();
        QVERIFY(press(p.desk, QStringLiteral("Разорвать")));
        QVERIFY(p.desk.waitFor([&] { return p.desk.nav->depth() == depth - 1; }));
    }
};

VEK_TEST(TestPartnersOffice)
#include "tst_partners_office.moc"
