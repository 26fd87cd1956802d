// Pictures of the money screens in both palettes, narrow and wide, saved under the build
// folder's gallery/ to be looked at: the money page, the payments page with its cards,
// ledger and journal, and the statistics page, on the sample office's figures.

#include "money_kit.h"
#include "test_registry.h"

#include "vek_office/screens/money/money_page.h"
#include "vek_office/screens/money/payments_page.h"
#include "vek_office/screens/money/stats_page.h"
#include "vek_office/widgets/theme.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QTest>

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

QImage shoot(const std::function<QWidget *()> &make, int width, int height)
{
    QWidget row;
    auto *box = new QHBoxLayout(&row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    for (const bool dark : {false, true}) {
        auto *frame = new QWidget;
        frame->setAutoFillBackground(true);
        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(make());
        VekTheme::scope(frame, dark);
        frame->setFixedSize(width, height);
        box->addWidget(frame);
    }
    row.resize(width * 2, height);
    row.show();
    QTest::qWait(400); // the pages load from the fake engine
    return row.grab().toImage();
}

QString save(const QImage &shot, const QString &name)
{
    const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    shot.save(path);
    qInfo("gallery: %s", qPrintable(path));
    return path;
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
        for (const auto &[width, tag] : {std::pair{390, "narrow"}, std::pair{820, "wide"}}) {
            const QString size = QLatin1String(tag);
            QVERIFY(QFileInfo::exists(save(shoot([&] { return new MoneyPage(desk.store()); }, width, 2100),
                                           QStringLiteral("money-page-%1.png").arg(size))));
            QVERIFY(QFileInfo::exists(save(shoot([&] { return new PaymentsPage(desk.store()); }, width, 3000),
                                           QStringLiteral("money-payments-%1.png").arg(size))));
            QVERIFY(QFileInfo::exists(save(shoot([&] { return new StatsPage(desk.store()); }, width, 1100),
                                           QStringLiteral("money-stats-%1.png").arg(size))));
        }
        // The empty and failed states.
        Desk empty;
        empty.office.engine.route("GET", "/api/money", vektest::Reply::json(R"({"error":"Офис не ответил"})", 500));
        QVERIFY(QFileInfo::exists(save(shoot([&] { return new MoneyPage(empty.store()); }, 390, 600),
                                       QStringLiteral("money-page-error.png"))));
    }
};

VEK_TEST(TestMoneyGallery)
#include "tst_money_gallery.moc"
