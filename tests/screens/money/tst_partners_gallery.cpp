// Pictures of the partner screens, wide and narrow in both palettes side by side, saved
// under the build folder's gallery/ to be looked at: the partners page with a waiting ask,
// a linked office and an invitation; the partner office page; the invitation's code
// sheet; and the guest sheet with a proposed reply.

#include "partners_kit.h"
#include "../setup/gallery_kit.h"
#include "test_registry.h"

#include "vek_office/screens/partners/guest_sheet.h"
#include "vek_office/screens/partners/open_partners.h"
#include "vek_office/screens/partners/partner_office_page.h"
#include "vek_office/screens/partners/partners_page.h"

using namespace vek;
using namespace partnerskit;

namespace {

Json kolosOffice()
{
    return office(QStringLiteral("p1"),
                  {{"name", "Пекарня «Колос»"},
                   {"lent", {"bo"}},
                   {"lentToMe", {"k-masha"}},
                   {"layout", "floor"},
                   {"theirs",
                    {{"size", {30, 22}},
                     {"depts", {{{"id", "dir"}, {"name", "Дирекция"}}, {{"id", "bake"}, {"name", "Цех"}}}},
                     {"staff",
                      {{{"id", "k-anna"}, {"name", "Анна"}, {"role", "Директор"}, {"dept", "dir"}, {"director", true}},
                       {{"id", "k-masha"}, {"name", "Маша"}, {"role", "Пекарь"}, {"dept", "bake"}, {"status", "working"}},
                       {{"id", "k-gleb"}, {"name", "Глеб"}, {"role", "Кондитер"}, {"dept", "bake"}}}}}},
                   {"asks",
                    {ask("r1", "ann", {{"text", "Сделайте афишу к дегустации хлеба в субботу: формат A3, в ваших цветах."}}),
                     ask("r2", "k-masha",
                         {{"dir", "out"}, {"toName", "Маша"}, {"status", "done"}, {"text", "Испеки 40 круассанов к пятнице."},
                          {"msgs", {{{"who", "Маша"}, {"text", "Готово, заберёте в 7:30."}}}}}),
                     ask("r3", "bo", {{"status", "work"}, {"who", "Лев"}, {"text", "Расскажите гостям о скидке на багеты."}})}}});
}

// What a load built takes the frame's palette again (the app's own palette is the light one
// here); the picture is taken once what this started is over.
void settled(QWidget *screen)
{
    QVERIFY(vektest::waitQuiet());
    QWidget *frame = screen->parentWidget();
    VekTheme::scope(frame, VekTheme::vek(frame).dark);
}

} // namespace

class TestPartnersGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pages()
    {
        Desk desk;
        const Json list = block({kolosOffice(), office(QStringLiteral("p2"), {{"state", "wait"}, {"link", "https://x/p/AB12CD"}})}, false);
        desk.office.engine.route("GET", "/api/partner", vektest::Reply::json(dump(list)));
        desk.store()._putPartners(list);
        using Make = std::function<QWidget *(bool)>;
        const Make partners = [&](bool) { return new PartnersPage(desk.store()); };
        const Make partner = [&](bool) { return new PartnerOfficePage(desk.store(), QStringLiteral("p1")); };
        QVERIFY(QFileInfo::exists(setupkit::galleryPicture(QStringLiteral("partners-page.png"), 1000, partners, settled)));
        QVERIFY(QFileInfo::exists(setupkit::galleryPicture(QStringLiteral("partners-office.png"), 1500, partner, settled)));

        const auto withCode = [](QWidget *screen) {
            static_cast<PartnersPage *>(screen)->_showCode(QStringLiteral("ABC123"), QStringLiteral("https://x/p/ABC123"));
            settled(screen);
        };
        QVERIFY(QFileInfo::exists(setupkit::galleryPicture(QStringLiteral("partners-code.png"), 800, partners, withCode)));

        const Visitor guest = Visitor::fromJson(Json{
            {"id", "v1"}, {"ch", "WhatsApp"}, {"name", "Ирина"}, {"agent", "ann"}, {"state", "waiting"},
            {"text", "Здравствуйте! Можно заказать торт на субботу на 12 человек?"},
            {"draft", {{"id", "dr-1"}, {"text", "Здравствуйте, Ирина! Да, на субботу успеем. Какой вкус хотите?"},
                       {"yes", "Отправить"}, {"files", 2}}}});
        const Make blank = [&](bool) { return new QWidget; };
        const auto withGuest = [&](QWidget *screen) {
            showGuestSheet(screen, desk.store(), guest);
            settled(screen);
        };
        QVERIFY(QFileInfo::exists(setupkit::galleryPicture(QStringLiteral("partners-guest.png"), 800, blank, withGuest)));
    }
};

VEK_TEST(TestPartnersGallery)
#include "tst_partners_gallery.moc"
