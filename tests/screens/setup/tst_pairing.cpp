// The pairing page: the link made from the office's answer, the drawn code read back by
// a real decoder, the failures and the cover over the office's key.

#include "setup_kit.h"
#include "test_registry.h"

#include "vek_office/screens/setup/pair_qr_page.h"
#include "vek_office/widgets/qr_code.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <zbar.h>

using namespace vek;
using namespace setupkit;

using namespace zbar;

namespace {

// What a QR reader reads from the picture, or empty.
QByteArray decode(const QImage &picture)
{
    // zbar wants packed 8-bit grey rows.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray packed;
    for (int y = 0; y < grey.height(); ++y)
        packed.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    zbar_image_set_data(image, packed.constData(), unsigned(packed.size()), nullptr);
    QByteArray text;
    if (zbar_scan_image(scanner, image) > 0)
        if (const zbar_symbol_t *symbol = zbar_image_first_symbol(image))
            text = QByteArray(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return text;
}

} // namespace

class TestPairing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linkFromTheOfficesAnswer_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("link");
        const QString name = QStringLiteral("&n=%D0%9A%D0%BE%D1%84%D0%B5%D0%B9%D0%BD%D1%8F+%C2%AB%D0%97%D0%B5%D1%80%D0%BD%D0%BE%C2%BB");
        QTest::newRow("token and two addresses")
            << QByteArray("{\"token\":\"ab-12\",\"urls\":[\"http://mini.local:4777\",\"http://100.64.0.7:4777\"]}")
            << QStringLiteral("vekmora://connect?t=ab-12") + name
                   + QStringLiteral("&u=http%3A%2F%2Fmini.local%3A4777&u=http%3A%2F%2F100.64.0.7%3A4777");
        QTest::newRow("no urls") << QByteArray("{\"token\":\"ab-12\"}") << QStringLiteral("vekmora://connect?t=ab-12") + name;
        QTest::newRow("numbers in urls") << QByteArray("{\"token\":7,\"urls\":[4777,\"x\"]}")
                                         << QStringLiteral("vekmora://connect?t=7") + name + QStringLiteral("&u=4777&u=x");
        QTest::newRow("urls not a list") << QByteArray("{\"token\":\"ab\",\"urls\":\"http://a\"}")
                                         << QStringLiteral("vekmora://connect?t=ab") + name;
    }
    void linkFromTheOfficesAnswer()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, link);
        Office o;
        o.online();
        o.engine.route("GET", "/api/connect", vektest::Reply::json(reply));
        PairQrPage page(*o.store);
        QVERIFY(vektest::waitFor([&] { return page.code().has_value() || page.error().has_value(); }));
        QVERIFY(!page.error());
        QCOMPARE(page.code()->encode(), link);
        QVERIFY(page.bigCode());
        QCOMPARE(page.bigCode()->text(), link);
        // The drawn code reads back as exactly the link.
        QCOMPARE(QString::fromUtf8(decode(page.bigCode()->render(400))), link);
    }

    void theCodeIsCoveredUntilAsked()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/connect", vektest::Reply::json("{\"token\":\"secret\",\"urls\":[]}"));
        PairQrPage page(*o.store);
        page.resize(480, 900);
        page.show();
        QVERIFY(vektest::waitFor([&] { return page.code().has_value(); }));
        QVERIFY(!page.codeShown());
        QCOMPARE(decode(page.grab().toImage()), QByteArray());
        page.findChild<QPushButton *>(QStringLiteral("showCode"))->click();
        QVERIFY(page.codeShown());
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QByteArray read = decode(page.bigCode()->grab().toImage());
        QVERIFY(read.startsWith("vekmora://connect?t=secret"));
    }

    void failuresShowTheRedLine_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("why");
        QTest::newRow("no token") << 200 << QByteArray("{\"urls\":[\"http://a\"]}")
                                  << QStringLiteral("у офиса нет токена: телефон не сможет подключиться");
        QTest::newRow("empty token") << 200 << QByteArray("{\"token\":\"\"}")
                                     << QStringLiteral("у офиса нет токена: телефон не сможет подключиться");
        QTest::newRow("engine error") << 403 << QByteArray("{\"error\":\"только локально\"}") << QStringLiteral("только локально");
        QTest::newRow("not a map") << 200 << QByteArray("[]") << QStringLiteral("офис ответил непонятно");
    }
    void failuresShowTheRedLine()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, why);
        Office o;
        o.online();
        o.engine.route("GET", "/api/connect", vektest::Reply::json(reply, status));
        PairQrPage page(*o.store, true);
        QVERIFY(vektest::waitFor([&] { return page.error().has_value(); }));
        QCOMPARE(*page.error(), QStringLiteral("QR-код показывается только на компьютере, где работает офис. (%1)").arg(why));
        QVERIFY(!page.bigCode());
        auto *error = page.findChild<QLabel *>(QStringLiteral("error"));
        QVERIFY(error->isVisibleTo(&page));
        // The way on stays open after a failure.
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("next"))->isVisibleTo(&page));
    }

    void aLinkTooLongForACodeSaysSo()
    {
        Office o;
        o.online();
        QByteArray urls;
        for (int i = 0; i < 200; ++i)
            urls += (i ? "," : "") + QByteArray("\"http://office-") + QByteArray::number(i) + ".example.com:4777\"";
        o.engine.route("GET", "/api/connect", vektest::Reply::json("{\"token\":\"ab\",\"urls\":[" + urls + "]}"));
        PairQrPage page(*o.store);
        QVERIFY(vektest::waitFor([&] { return page.error().has_value(); }));
        QVERIFY(!page.bigCode());
        QVERIFY(page.error()->contains(QStringLiteral("слишком длинная")));
    }

    void fromSettingsHasNoAfterSetupParts()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/connect", vektest::Reply::json("{\"token\":\"ab\"}"));
        PairQrPage page(*o.store, false);
        QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("next")));
        QVERIFY(vektest::waitFor([&] { return page.code().has_value(); }));
    }

    void codeModulesLandOnWholePixels()
    {
        QrCode code(QStringLiteral("vekmora://connect?t=x"), 84, false);
        QVERIFY(code.ok());
        const QImage image = code.render(84);
        // Every pixel is pure black or pure white: no blended edges.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                QVERIFY(px == qRgb(0, 0, 0) || px == qRgb(255, 255, 255));
            }
        QCOMPARE(QString::fromUtf8(decode(QrCode(code.text(), 300, true).render(300))), code.text());
        QVERIFY(!QrCode(QString(5000, QLatin1Char('a')), 84).ok());
    }
};

VEK_TEST(TestPairing)
#include "tst_pairing.moc"
