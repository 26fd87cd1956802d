// Pictures of the money screens, wide and narrow in both palettes side by side, saved under
// the build folder's gallery/ to be looked at: the money page, the payments page with its cards,
// ledger and journal, and the statistics page, on the sample office's figures.

#include "money_kit.h"
#include "../setup/gallery_kit.h"
#include "test_registry.h"

#include "vek_office/screens/money/money_page.h"
#include "vek_office/screens/money/payments_page.h"
#include "vek_office/screens/money/stats_page.h"
#include "vek_office/widgets/theme.h"

#include <QFile>

using namespace vek;
using namespace moneykit;

namespace {

// The sample office's data, with its staff ids mapped onto the test office's.
Json sample()
{
    QFile file(QStringLiteral(VEK_SOURCE_DIR "/assets/demo/office.json"));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    const QByteArray bytes = file.readAll();
    Json data = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    const qint64 now = Clock::get()->nowMs();
    Json &pay = data["state"]["pay"];
    const char *agents[] = {"ann", "bo", "tavo"};
    int n = 0;
    for (Json &item : pay) {
        if (!item.value("agentId", std::string()).empty())
            item["agentId"] = agents[n++ % 3];
        item["at"] = item.value("at", qint64(0)) + now;
    }
    data["money"]["updated"] = now - 3600000;
    data["appstats"]["mtime"] = now - 7200000;
    return data;
}

// The pages load from the fake engine before they are drawn; what a load built takes the
// frame's palette again (the app's own palette is the light one here).
void loaded(QWidget *screen)
{
    QVERIFY(vektest::waitQuiet());
    QWidget *frame = screen->parentWidget();
    VekTheme::scope(frame, VekTheme::vek(frame).dark);
}

} // namespace

class TestMoneyGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pages()
    {
        Desk desk;
        const Json data = sample();
        QVERIFY(data.contains("money"));
        QList<Json> items;
        for (const Json &item : data["state"]["pay"])
            items << item;
        putPay(desk, items);
        Json payments = data["payments"];
        payments["items"] = data["state"]["pay"];
        desk.office.engine.route("GET", "/api/money", vektest::Reply::json(dump(data["money"])));
        desk.office.engine.route("GET", "/api/pay", vektest::Reply::json(dump(payments)));
        desk.office.engine.route("GET", "/api/appstats", vektest::Reply::json(dump(data["appstats"])));
        desk.store().appstatsAgent = QStringLiteral("bo");
        using Make = std::function<QWidget *(bool)>;
        const std::pair<const char *, std::pair<int, Make>> pages[] = {
            {"money-page.png", {2100, [&](bool) { return new MoneyPage(desk.store()); }}},
            {"money-payments.png", {3000, [&](bool) { return new PaymentsPage(desk.store()); }}},
            {"money-stats.png", {1100, [&](bool) { return new StatsPage(desk.store()); }}},
        };
        for (const auto &[name, page] : pages)
            QVERIFY(QFileInfo::exists(setupkit::galleryPicture(QString::fromLatin1(name), page.first, page.second, loaded)));
        // Each of the four screens of each page had its figures.
        for (const char *path : {"/api/money", "/api/pay", "/api/appstats"})
            QVERIFY2(desk.office.engine.count(path) >= 4, path);
        // The empty and failed states.
        Desk empty;
        empty.office.engine.route("GET", "/api/money", vektest::Reply::json(R"({"error":"Офис не ответил"})", 500));
        const Make failed = [&](bool) { return new MoneyPage(empty.store()); };
        QVERIFY(QFileInfo::exists(setupkit::galleryPicture(QStringLiteral("money-page-error.png"), 600, failed, loaded)));
        QVERIFY(empty.office.engine.count("/api/money") >= 4);
    }
};

VEK_TEST(TestMoneyGallery)
#include "tst_money_gallery.moc"
