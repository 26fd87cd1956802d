#include "test_registry.h"

#include "vek_office/partner_mirror.h"

#include <QTest>

using vek::Json;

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
