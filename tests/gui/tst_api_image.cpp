#include "test_registry.h"

#include "../core/api_kit.h"
#include "fake_http.h"
#include "vek_office/gui/api_image.h"
#include "vek_office/core/engine/demo.h"
#include "vek_office/core/engine/relay.h"

#include <QBuffer>
#include <QTest>

using namespace apitest;
using vek::EngineImage;
using vek::VekApi;
using vektest::FakeHttpServer;
using vektest::Reply;
using vektest::settle;

namespace {

QByteArray png(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestApiImage : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> m_server;

private Q_SLOTS:
    void init()
    {
        EngineImage::clearCache();
        m_server = std::make_unique<FakeHttpServer>();
    }
    void cleanup()
    {
        dropClosedClients();
        m_server.reset();
    }

    // Loaded once per office: a new client of the same office finds it in the cache,
    // another office asks again.
    void loadsAndCachesPerOffice()
    {
        Reply picture = Reply::json(png(3, 2));
        picture.contentType = "image/png";
        m_server->route("GET", "/api/file", picture);
        const VekApi api(m_server->baseUrl(), "tok");
        const QString url = api.imageUrl("/p.png", 1200);

        const QImage first = settle(vek::image(api, url).load());
        QCOMPARE(first.size(), QSize(3, 2));
        QCOMPARE(m_server->requests("/api/file").value(0).header("authorization"), QByteArray("Bearer tok"));

        QCOMPARE(settle(vek::image(VekApi(m_server->baseUrl(), "tok"), url).load()).size(), QSize(3, 2));
        QCOMPARE(m_server->count("/api/file"), 1);
        QCOMPARE(settle(vek::image(VekApi(m_server->baseUrl(), "other"), url).load()).size(), QSize(3, 2));
        QCOMPARE(m_server->count("/api/file"), 2);
    }

    void relayKeys()
    {
        const QString url = VekApi(VekApi::relayBase(), "a").iconUrl("bank");
        const EngineImage one(VekApi(VekApi::relayBase(), "a", std::make_shared<vek::Relay>("a")), url);
        const EngineImage sameOffice(VekApi(VekApi::relayBase(), "a", std::make_shared<vek::Relay>("a")), url);
        const EngineImage otherOffice(VekApi(VekApi::relayBase(), "b", std::make_shared<vek::Relay>("b")), url);
        const EngineImage sample(VekApi(VekApi::relayBase(), "a", {}, std::make_shared<vek::DemoOffice>()), url);
        QVERIFY(one == sameOffice);
        QVERIFY(!(one == otherOffice));
        QVERIFY(!(one == sample));
    }

    void sampleAvatars()
    {
        const VekApi sample(VekApi::relayBase(), {}, {}, std::make_shared<vek::DemoOffice>());
        QVERIFY(!settle(vek::image(sample, sample.uri("/avatars/alina.png").toString()).load()).isNull());
    }

    void failures()
    {
        m_server->route("GET", "/icons/text.png", Reply::text("not a picture"));
        const VekApi api(m_server->baseUrl(), "tok");
        for (const QString &url : {api.iconUrl("text"), api.iconUrl("missing")}) {
            const auto refusal = refusalIn(failureOf(vek::image(api, url).load()));
            QVERIFY(refusal);
            QCOMPARE(refusal->message(), QStringLiteral("картинка не пришла"));
            QCOMPARE(refusal->status(), std::nullopt);
        }
        const VekApi sample(VekApi::relayBase(), {}, {}, std::make_shared<vek::DemoOffice>());
        QVERIFY(refusalIn(failureOf(vek::image(sample, sample.uri("/avatars/NOPE.png").toString()).load())));
    }
};

VEK_TEST(TestApiImage)
#include "tst_api_image.moc"
