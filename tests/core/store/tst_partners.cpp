#include "store_kit.h"

#include "vek_office/core/account/img_cache.h"
#include "vek_office/core/store/partner_mirror.h"

#include <atomic>

using vek::Json;
using namespace storetest;

namespace {

vek::PartnerOffice partner(const QString &id, const QString &state, const QString &layout, std::optional<QSizeF> size)
{
    Json j = {{"id", vek::toStd(id)}, {"name", "Партнёр " + vek::toStd(id)}, {"state", vek::toStd(state)},
              {"layout", vek::toStd(layout)}};
    if (size)
        j["theirs"] = {{"size", {size->width(), size->height()}}};
    return vek::PartnerOffice::fromJson(j);
}

QStringList ids(const QList<const vek::PartnerOffice *> &list)
{
    QStringList out;
    for (const vek::PartnerOffice *p : list)
        out.append(p->id);
    return out;
}

// A partner sharing two departments; t, the first dept's name and the avatars vary.
Json richPartner(std::optional<int> t, const char *deptName = "Пекарня", Json avatars = Json::object())
{
    Json theirs = Json::parse(R"({
        "size": [30, 35],
        "depts": [{"id": "bake", "zone": [0, 0, 12, 10]}, {"id": "shop", "zone": [12, 0, 12, 10]}],
        "staff": [{"id": "ann", "name": "Аня", "dept": "bake", "director": true},
                  {"id": "bob", "name": "Боб", "dept": "bake", "status": "working"},
                  {"id": "cid", "name": "Сид", "dept": "shop"}]
    })");
    theirs["depts"][0]["name"] = deptName;
    theirs["avatars"] = std::move(avatars);
    if (t)
        theirs["t"] = *t;
    return Json{{"id", "p1"}, {"name", "Пекарня"}, {"state", "on"}, {"layout", "floor"}, {"theirs", theirs}};
}

vek::PartnerOffice read(const Json &json)
{
    return vek::PartnerOffice::fromJson(json);
}

Json avatar(const char *src)
{
    return Json{{"src", src}, {"v", 2}, {"ax", 10}, {"ay", 20}, {"ppu", 8}};
}

const char *kOwnMeta = R"({"depts": {"dir": {"zone": [0, 0, 12, 10]}},
    "staff": [{"id": "boss", "name": "Шеф", "dept": "dir"}], "actions": {}, "director": "boss", "size": [41, 29]})";

// A store of our own office on a fake engine, with pictures "decoded" as their bytes.
struct PartnersOffice {
    World world;
    vektest::FakeHttpServer engine;
    std::unique_ptr<vek::VekStore> store = world.store();

    PartnersOffice()
    {
        vek::installPictureDecoder([](const QByteArray &bytes, int) { return vek::Picture(bytes); });
        store->_applyMeta(Json::parse(kOwnMeta));
        store->api = vek::VekApi(engine.baseUrl(), QString());
    }
    ~PartnersOffice()
    {
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vek::installPictureDecoder({});
    }
};

} // namespace

class PartnersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placesOfPartners()
    {
        const QList<vek::PartnerOffice> list{
            partner("nosize", "on", "floor", std::nullopt), partner("wait", "wait", "side", QSizeF(20, 20)),
            partner("side", "on", "side", QSizeF(20, 20)),  partner("f1", "on", "floor", QSizeF(30, 35)),
            partner("f2", "on", "floor", QSizeF(50, 50)),
        };
        // Without a known size a partner is neither beside us nor the floor partner.
        QCOMPARE(ids(vek::sidePartners(list)), QStringList{"side"});
        QCOMPARE(vek::floorPartner(list)->id, QStringLiteral("f1"));
        QCOMPARE(vek::houseSize(QSizeF(41, 29), vek::floorPartner(list)), QSizeF(41, 35));
        QCOMPARE(vek::houseSize(QSizeF(41, 29), nullptr), QSizeF(41, 29));
        QVERIFY(!vek::floorPartner({list[0], list[2]}));

        QCOMPARE(vek::viewedPartner(list, QStringLiteral("f2"))->id, QStringLiteral("f2"));
        QVERIFY(!vek::viewedPartner(list, QStringLiteral("nosize")));
        QVERIFY(!vek::viewedPartner(list, QStringLiteral("wait")));
        QVERIFY(!vek::viewedPartner(list, std::nullopt));
    }

    void mirrorMetaFromSharedBlock()
    {
        const Json j = Json::parse(R"({
            "id": "p1", "name": "Пекарня", "state": "on",
            "theirs": {
                "t": 7,
                "size": [30, 20],
                "depts": [{"id": "bake", "name": "Пекарня", "zone": [0, 0, 12, 10]},
                          {"id": 5, "zone": [12, 0, 8, 8], "stage": 2, "style": {"desk": "boss"}},
                          {"id": "plan", "name": "Без зоны"}],
                "staff": [{"id": "ann", "name": "Аня", "dept": "bake", "director": true},
                          {"id": "bob", "name": "Боб", "role": "пекарь", "dept": "bake", "furniture": {"desk": "boss"}},
                          "junk"],
                "avatars": {"ann": {"src": "ann_1", "v": 2}}
            }})");
        const vek::PartnerOffice p = vek::PartnerOffice::fromJson(j);
        QCOMPARE(vek::mirrorStamp(p), 7);
        const Json meta = vek::mirrorMeta(p);
        QCOMPARE(meta["depts"].size(), 2u);
        QVERIFY(meta["depts"]["bake"]["stage"] == Json(0));
        QVERIFY(meta["depts"]["bake"]["style"] == Json::object());
        QVERIFY(meta["depts"]["5"]["style"]["desk"] == Json("boss"));
        QCOMPARE(meta["staff"].size(), 2u);
        QVERIFY(meta["staff"][0]["role"] == Json(""));
        QVERIFY(meta["staff"][0]["cwd"] == Json("."));
        QVERIFY(meta["staff"][0]["furniture"] == Json::object());
        QVERIFY(meta["staff"][1]["furniture"]["desk"] == Json("boss"));
        QVERIFY(meta["director"] == Json("ann"));
        QVERIFY(meta["name"] == Json("Пекарня"));
        QVERIFY(meta["short"] == Json("Пекарня"));
        QVERIFY(meta["size"] == Json::parse("[30,20]"));
        QVERIFY(meta["actions"] == Json::object());
        QVERIFY(meta["defaultActions"] == Json::array());
        QVERIFY(meta["avatars"]["ann"]["src"] == Json("ann_1"));

        // A block without "t" has stamp 0 and an avatars value of another shape becomes {}.
        const vek::PartnerOffice bare = vek::PartnerOffice::fromJson(
            Json::parse(R"({"id":"p2","state":"on","theirs":{"depts":[],"avatars":[1]}})"));
        QCOMPARE(vek::mirrorStamp(bare), 0);
        QVERIFY(vek::mirrorMeta(bare)["avatars"] == Json::object());
        QVERIFY(vek::mirrorMeta(bare)["director"] == Json(""));
    }

    void mirrorIsRebuiltOnlyWhenTChanges()
    {
        PartnersOffice o;
        vek::VekStore *first = o.store->mirrorOf(read(richPartner(1)));
        QVERIFY(first);
        QCOMPARE(first->mirrorDirector, QStringLiteral("ann"));
        QCOMPARE(first->depts.keys(), (QStringList{"bake", "shop"}));
        QVERIFY(first->deskSeats.contains("cid"));
        QCOMPARE(first->agents.find("bob")->status, QStringLiteral("working"));

        // Same "t": the cached mirror. Asking for it (as every frame does) changes nothing in
        // it; the statuses follow the partner records when those change.
        Json changed = richPartner(1, "Хлебная");
        changed["theirs"]["staff"][1]["status"] = "idle";
        QCOMPARE(o.store->mirrorOf(read(changed)), first);
        QCOMPARE(first->depts.find("bake")->name, QStringLiteral("Пекарня"));
        QCOMPARE(first->agents.find("bob")->status, QStringLiteral("working"));
        o.store->_putPartners(Json{{"list", {changed}}});
        QCOMPARE(first->agents.find("bob")->status, QStringLiteral("idle"));
        QCOMPARE(o.store->mirrorOf(o.store->partners.first()), first);

        // A new "t" builds it again.
        vek::VekStore *second = o.store->mirrorOf(read(richPartner(2, "Хлебная")));
        QVERIFY(second && second != first);
        QCOMPARE(second->depts.find("bake")->name, QStringLiteral("Хлебная"));

        // Without "t" the mirror is built once.
        vek::VekStore *plain = o.store->mirrorOf(read(richPartner(std::nullopt)));
        QCOMPARE(o.store->mirrorOf(read(richPartner(std::nullopt, "Другая"))), plain);

        // No shared departments: no mirror.
        Json bare = richPartner(3);
        bare["theirs"]["depts"] = Json::array();
        QVERIFY(!o.store->mirrorOf(read(bare)));
    }

    // Every way the partner records change brings the mirror's statuses and stickers along.
    void mirrorFollowsThePartnerRecords_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("partner list") << "list";
        QTest::newRow("partner event") << "event";
        QTest::newRow("office state") << "state";
    }
    void mirrorFollowsThePartnerRecords()
    {
        QFETCH(QString, way);
        PartnersOffice o;
        o.engine.route("GET", "/avatars/bob_1.png", vektest::Reply{200, "image/png", {}, "PNG-BOB"});
        o.store->_putPartners(Json{{"list", {richPartner(4)}}});
        vek::VekStore *mirror = o.store->mirrorOf(o.store->partners.first());
        QVERIFY(mirror);
        QVERIFY(mirror->stickerImages.isEmpty());

        Json changed = richPartner(4, "Пекарня", Json{{"bob", avatar("bob_1")}});
        changed["theirs"]["staff"][1]["status"] = "needs";
        const Json block{{"list", {changed}}};
        if (way == QLatin1String("list"))
            o.store->_putPartners(block);
        else if (way == QLatin1String("event"))
            o.store->_handle(Json{{"type", "partner"}, {"list", {changed}}});
        else
            o.store->_applyState(Json{{"runner", "cli"}, {"tasks", Json::array()}, {"partner", block}});
        QCOMPARE(mirror->agents.find("bob")->status, QStringLiteral("needs"));
        // The sticker's picture reaches the mirror when it arrives, without a frame asking.
        QVERIFY(waitUntil([&] { return mirror->stickerImages.contains("bob"); }));
        QCOMPARE(mirror->stickerImages.value("bob").toByteArray(), QByteArray("PNG-BOB"));
        QCOMPARE(o.store->mirrorOf(o.store->partners.first()), mirror);
    }

    void ourDirectorStaysOurs()
    {
        PartnersOffice o;
        QCOMPARE(vek::Staff::directorId(), QStringLiteral("boss"));
        QVERIFY(o.store->mirrorOf(read(richPartner(1))));
        QCOMPARE(vek::Staff::directorId(), QStringLiteral("boss"));

        // An avatar without its placement breaks the partner's document: no mirror, our
        // director untouched, and the failure is remembered for this "t".
        const vek::PartnerOffice broken = read(richPartner(5, "Пекарня", Json{{"ann", {{"src", "ann_1"}}}}));
        QVERIFY(!o.store->mirrorOf(broken));
        QCOMPARE(vek::Staff::directorId(), QStringLiteral("boss"));
        QVERIFY(o.store->mirrors.contains("p1"));
        QCOMPARE(o.store->mirrors.value("p1").first, 5);
        QVERIFY(!o.store->mirrors.value("p1").second);
        QVERIFY(!o.store->mirrorOf(broken));
        QVERIFY(o.store->staffById("boss")->isTavo());
    }

    void partnerAvatarsAreFetchedOncePerSource()
    {
        PartnersOffice o;
        o.engine.route("GET", "/avatars/ann_1.png", vektest::Reply{200, "image/png", {}, "PNG-ANN"});
        o.engine.route("GET", "/avatars/bad.png", vektest::Reply{200, "image/png", {}, "PNG-BAD"});
        o.store->_putPartners(Json{{"list", {richPartner(1, "Пекарня",
                                                         Json{{"ann", avatar("ann_1")},
                                                              {"bob", avatar("ann_1")},
                                                              {"cid", avatar("../bad")}})}}});
        const vek::PartnerOffice p = o.store->partners.first();
        vek::VekStore *mirror = o.store->mirrorOf(p);
        QVERIFY(mirror);
        QVERIFY(o.store->mirrorLoading.contains("ann_1"));
        QVERIFY(waitUntil([&] { return o.store->mirrorImages.contains("ann_1"); }));
        QCOMPARE(o.engine.requests("/avatars/ann_1.png").size(), 1);
        QCOMPARE(o.engine.requests("/avatars/ann_1.png").first().rawQuery, QByteArray("v=2"));
        QVERIFY(!o.store->mirrorLoading.contains("ann_1"));

        QCOMPARE(o.store->mirrorOf(p), mirror);
        QCOMPARE(mirror->stickerImages.value("ann").toByteArray(), QByteArray("PNG-ANN"));
        QCOMPARE(mirror->stickerImages.value("bob").toByteArray(), QByteArray("PNG-ANN"));
        // A source name that is not a plain name never reaches a URL.
        QVERIFY(!mirror->stickerImages.contains("cid"));
        QVERIFY(o.engine.requests().size() == 1);

        // A picture that does not decode is not fetched again on every change of the records
        // (nor on every frame).
        std::atomic<int> junkDecodes{0};
        vek::installPictureDecoder([&junkDecodes](const QByteArray &bytes, int) {
            if (bytes == "JUNK") {
                ++junkDecodes;
                return vek::Picture();
            }
            return vek::Picture(bytes);
        });
        o.engine.route("GET", "/avatars/junk.png", vektest::Reply{200, "image/png", {}, "JUNK"});
        const Json junk{{"list", {richPartner(1, "Пекарня", Json{{"ann", avatar("junk")}})}}};
        o.store->_putPartners(junk);
        QVERIFY(o.engine.waitForRequests("/avatars/junk.png", 1));
        // The bytes were kept before their decoding; a picture that did not decode takes
        // its kept copy away.
        const QString kept = QStringLiteral("avatar-lib:junk:") + vek::textFormOf(avatar("junk")["v"]);
        QVERIFY(waitUntil([&] { return junkDecodes == 1 && !vek::ImgCache::read(kept); }));
        const quint64 mark = o.world.clock.mark();
        o.store->_putPartners(junk);
        o.store->mirrorOf(o.store->partners.first());
        // A fetch would hold its time limit from the moment it is sent: none is.
        QCOMPARE(o.world.clock.pendingSince(mark), 0);
        QCOMPARE(o.engine.requests("/avatars/junk.png").size(), 1);
        QVERIFY(o.store->mirrorLoading.contains("junk"));
    }

    void buildingSizes()
    {
        PartnersOffice o;
        QCOMPARE(o.store->houseSize(), QSizeF(41, 29));
        o.store->_putPartners(Json{{"list", {richPartner(1)}}});
        QCOMPARE(o.store->floorPartner()->id, QStringLiteral("p1"));
        QCOMPARE(o.store->houseSize(), QSizeF(41, 35));
        QVERIFY(o.store->sidePartners().isEmpty());
        QVERIFY(!o.store->viewedPartner());
        o.store->setFloorView(QStringLiteral("p1"));
        QCOMPARE(o.store->viewedPartner()->id, QStringLiteral("p1"));
    }

    void partnerCalls()
    {
        PartnersOffice o;
        o.engine.route("POST", "/api/partner/remove", vektest::Reply::json("[1,2]"));
        o.engine.route("POST", "/api/partner/invite",
                       vektest::Reply::json(R"({"code":"K7","partner":{"cloud":false,"list":[{"id":"p9","state":"wait"}]}})"));
        o.engine.route("GET", "/api/partner", vektest::Reply::json(R"({"list":[{"id":"p3"},{"id":"p4"}]})"));

        auto [error, reply] = QCoro::waitFor(o.store->partnerCall(vek::PartnerOp::remove, Json{{"id", "p1"}}));
        QCOMPARE(error.value_or(QString()), QString::fromUtf8(vek::kNoLinkText));
        QVERIFY(!reply);
        QVERIFY(o.store->partners.isEmpty());

        std::tie(error, reply) = QCoro::waitFor(o.store->partnerCall(vek::PartnerOp::invite, Json{{"layout", "side"}}));
        QVERIFY(!error);
        QVERIFY((*reply)["code"] == "K7");
        QCOMPARE(o.store->partners.size(), 1);
        QVERIFY(!o.store->cloud);
        QCOMPARE(o.engine.requests("/api/partner/invite").first().body, QByteArray(R"({"layout":"side"})"));

        QCoro::waitFor(o.store->loadPartners());
        QCOMPARE(o.store->partners.size(), 2);
        QVERIFY(o.store->cloud);
    }

    void avatarSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "ann_1-b" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("upper case") << "Ann" << false;
        QTest::newRow("path") << "../secrets" << false;
        QTest::newRow("query") << "a?v=1" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("cyrillic") << "аня" << false;
        QTest::newRow("space") << "a b" << false;
    }
    void avatarSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, ok);
        QCOMPARE(vek::avatarSourceOk(source), ok);
    }
};

VEK_TEST(PartnersTest)
#include "tst_partners.moc"
