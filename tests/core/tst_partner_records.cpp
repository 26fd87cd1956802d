#include "test_registry.h"

#include "vek_office/core/records/partner_models.h"

#include <QTest>

#include <cmath>

using vek::Json;

namespace {
Json parse(const QString &text)
{
    return Json::parse(text.toStdString());
}
} // namespace

// moc misreads a "#" inside a raw string literal, so JSON with colours is written escaped.
class PartnerRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void humanRequestTests_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("needsYou");
        QTest::addColumn<bool>("open");
        QTest::newRow("draft, not asked") << R"({"status":"draft","asked":false,"unread":0})" << false << true;
        QTest::newRow("draft, unread") << R"({"status":"draft","unread":1})" << true << true;
        QTest::newRow("draft, asked") << R"({"asked":true})" << true << true;
        QTest::newRow("sent") << R"({"status":"sent","unread":0})" << false << true;
        QTest::newRow("accepted") << R"({"status":"accepted"})" << true << true;
        QTest::newRow("rework") << R"({"status":"rework"})" << false << true;
        QTest::newRow("paid with unread") << R"({"status":"paid","unread":2})" << true << false;
        QTest::newRow("cancelled") << R"({"status":"cancelled"})" << false << false;
    }
    void humanRequestTests()
    {
        QFETCH(QString, json);
        QFETCH(bool, needsYou);
        QFETCH(bool, open);
        const auto h = vek::HumanRequest::fromJson(parse(json));
        QCOMPARE(h.needsYou(), needsYou);
        QCOMPARE(h.open(), open);
    }

    void humanRequestNestedFields()
    {
        const auto bare = vek::HumanRequest::fromJson(parse(QStringLiteral("{}")));
        QVERIFY(!bare.agentId);
        QVERIFY(!bare.guestDone);
        QVERIFY(!bare.checkOk);
        QCOMPARE(bare.id, QStringLiteral("null"));
        QCOMPARE(bare.status, QStringLiteral("draft"));

        const auto full = vek::HumanRequest::fromJson(parse(QStringLiteral(
            R"({"id":7,"from":{"agentId":"ivan"},"guestDone":{},"check":{"ok":false,"text":"нет"},)"
            R"("packed":{"files":3,"size":1024,"skipped":["a",2]},"files":[{"path":"/x","size":5}],)"
            R"("result":[{"name":"итог.pdf"}],"chat":[{"text":"привет","at":3}],"takenAt":99})")));
        QCOMPARE(full.id, QStringLiteral("7"));
        QCOMPARE(full.agentId, QStringLiteral("ivan"));
        QCOMPARE(full.guestDone, QString());
        QCOMPARE(full.checkOk, false);
        QCOMPARE(full.checkText, QStringLiteral("нет"));
        QCOMPARE(full.packedFiles, 3);
        QCOMPARE(full.packedSize, 1024);
        QCOMPARE(full.skipped, (QStringList{QStringLiteral("a"), QStringLiteral("2")}));
        QCOMPARE(full.files.size(), 1);
        QVERIFY(full.files[0].on);
        QCOMPARE(full.result.size(), 1);
        QCOMPARE(full.chat[0].from, QStringLiteral("you"));
        QCOMPARE(full.takenAt, 99);

        QVERIFY_THROWS_EXCEPTION(vek::RecordError, vek::HumanRequest::fromJson(parse(R"({"check":{"ok":"yes"}})")));
        QVERIFY_THROWS_EXCEPTION(vek::RecordError, vek::HumanRequest::fromJson(parse(R"({"files":[1]})")));
        QVERIFY_THROWS_EXCEPTION(vek::RecordError, vek::HumanRequest::fromJson(parse(R"({"result":["x"]})")));
        QVERIFY_THROWS_EXCEPTION(vek::RecordError, vek::HumanRequest::fromJson(parse(R"({"video":5})")));
    }

    void humanFileJson()
    {
        const auto on = vek::HumanFile::fromJson(parse(R"({"path":"/a","name":"a","size":3,"dir":true})"));
        QVERIFY(on.on);
        QCOMPARE(on.toJson().dump(), std::string(R"({"path":"/a","on":true})"));
        const auto off = vek::HumanFile::fromJson(parse(R"({"on":false})"));
        QVERIFY(!off.on);
        QCOMPARE(off.toJson().dump(), std::string(R"({"path":"null","on":false})"));
    }

    void visitorDefaultsAndDraft()
    {
        const auto v = vek::Visitor::fromJson(parse(R"({"draft":"текст"})"));
        QCOMPARE(v.name, QStringLiteral("Клиент"));
        QCOMPARE(v.agent, QStringLiteral("wa"));
        QCOMPARE(v.state, QStringLiteral("new"));
        QVERIFY(!v.draftId && !v.draftText && !v.draftYes);
        QCOMPARE(v.draftFiles, 0);

        const auto d = vek::Visitor::fromJson(parse(R"({"draft":{"text":"Здравствуйте","files":2}})"));
        QCOMPARE(d.draftId, QStringLiteral("null"));
        QCOMPARE(d.draftText, QStringLiteral("Здравствуйте"));
        QCOMPARE(d.draftYes, QString());
        QCOMPARE(d.draftFiles, 2);
    }

    void visitorGone_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("gone");
        QTest::newRow("new at 30 min") << "new" << qint64(1'800'000) << false;
        QTest::newRow("new just past") << "new" << qint64(1'800'001) << true;
        QTest::newRow("talking at 30 min") << "talking" << qint64(1'800'001) << false;
        QTest::newRow("waiting at 180 min") << "waiting" << qint64(10'800'000) << false;
        QTest::newRow("waiting past 180 min") << "waiting" << qint64(10'800'001) << true;
    }
    void visitorGone()
    {
        QFETCH(QString, state);
        QFETCH(qint64, age);
        QFETCH(bool, gone);
        Json j = Json::object();
        j["state"] = state.toStdString();
        j["at"] = 1000;
        QCOMPARE(vek::Visitor::fromJson(j).gone(1000 + age), gone);
    }

    void visitorFemale_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("female");
        QTest::newRow("Анна") << "Анна" << true;
        QTest::newRow("Мария Иванова") << "Мария Иванова" << true;
        QTest::newRow("Любовь") << "Любовь" << true;
        QTest::newRow("АННА") << "АННА" << true;
        QTest::newRow("Anna") << "Anna" << true;
        QTest::newRow("Айгерим, Алматы") << "Айгерим, Алматы" << true;
        QTest::newRow("Никита") << "Никита" << false;
        QTest::newRow("Игорь") << "Игорь" << false;
        QTest::newRow("А") << "А" << false;
        QTest::newRow("Anna2") << "Anna2" << false;
        QTest::newRow("Anna SMITH") << "Anna SMITH" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("Саша") << "Саша" << false;
        QTest::newRow("John") << "John" << false;
        QTest::newRow("Анна-Мария") << "Анна-Мария" << true;
    }
    void visitorFemale()
    {
        QFETCH(QString, name);
        QFETCH(bool, female);
        Json j = Json::object();
        j["name"] = name.toStdString();
        QCOMPARE(vek::Visitor::fromJson(j).female(), female);
    }

    void partnerSize_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("known");
        QTest::newRow("two numbers") << "[40,30]" << true;
        QTest::newRow("one") << "[40]" << false;
        QTest::newRow("three") << "[40,30,1]" << false;
    }
    void partnerSize()
    {
        QFETCH(QString, size);
        QFETCH(bool, known);
        const auto p = vek::PartnerOffice::fromJson(
            parse(QStringLiteral(R"({"state":"on","theirs":{"size":%1}})").arg(size)));
        QCOMPARE(p.size.has_value(), known);
        QCOMPARE(p.drawable(), known);
        if (!known)
            QVERIFY(p.upperThan(QSizeF(41, 29)));
        QVERIFY_THROWS_EXCEPTION(vek::RecordError,
                                 vek::PartnerOffice::fromJson(parse(R"({"theirs":{"size":[40,"30"]}})")));
    }

    void partnerUpperThan_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("d");
        QTest::addColumn<QString>("side");
        QTest::addColumn<bool>("upper");
        QTest::newRow("larger partner") << 40.0 << 30.0 << "a" << false;
        QTest::newRow("equal area, side a") << 29.0 << 41.0 << "a" << true;
        QTest::newRow("equal area, side b") << 29.0 << 41.0 << "b" << false;
        QTest::newRow("smaller partner") << 10.0 << 10.0 << "b" << true;
    }
    void partnerUpperThan()
    {
        QFETCH(double, w);
        QFETCH(double, d);
        QFETCH(QString, side);
        QFETCH(bool, upper);
        vek::PartnerOffice p;
        p.size = QSizeF(w, d);
        p.side = side;
        QCOMPARE(p.upperThan(QSizeF(41, 29)), upper);
        p.size = QSizeF(std::nan(""), 1);
        QVERIFY(!p.upperThan(QSizeF(41, 29)));
    }

    void partnerDeptColour_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<uint>("argb");
        QTest::newRow("six digits") << "\"#1e88e5\"" << 0xFF1E88E5u;
        QTest::newRow("three digits") << "\"#abc\"" << 0xFFDDDDDDu;
        QTest::newRow("eight digits") << "\"#801e88e5\"" << 0xFFDDDDDDu;
        QTest::newRow("not hex") << "\"zzzzzz\"" << 0xFFDDDDDDu;
        QTest::newRow("missing") << "null" << 0xFFDDDDDDu;
    }
    void partnerDeptColour()
    {
        QFETCH(QString, color);
        QFETCH(uint, argb);
        const auto d = vek::PartnerDept::fromJson(parse(QStringLiteral("{\"color\":%1}").arg(color)));
        QCOMPARE(d.color, argb);
    }

    void partnerFields()
    {
        const auto p = vek::PartnerOffice::fromJson(parse(QStringLiteral(
            R"({"id":3,"layout":"floor","approve":0,"lent":[1,"b"],)"
            R"("theirs":{"staff":[{"id":"a"},5],"depts":[{"id":"d","zone":[0,0,4,4]},{"id":"e","zone":[1,2]}]},)"
            R"("asks":[{"rid":"r1","status":"wait"},{"rid":"r2","dir":"out"},{"rid":"r3","status":"done"}]})")));
        QCOMPARE(p.id, QStringLiteral("3"));
        QCOMPARE(p.layout, QStringLiteral("floor"));
        QVERIFY(p.approve);
        QCOMPARE(p.lent, (QStringList{QStringLiteral("1"), QStringLiteral("b")}));
        QCOMPARE(p.staff.size(), 1);
        QCOMPARE(p.depts.size(), 2);
        QVERIFY(p.depts[0].zone);
        QVERIFY(!p.depts[1].zone);
        QVERIFY(p.rich());
        QCOMPARE(p.waiting().size(), 1);
        QCOMPARE(p.waiting()[0].rid, QStringLiteral("r1"));
        QCOMPARE(p.asks[0].toName, QString());

        QCOMPARE(vek::PartnerOffice::fromJson(parse(R"({"layout":"Floor"})")).layout, QStringLiteral("side"));
        QVERIFY(!vek::PartnerOffice::fromJson(parse(R"({"theirs":{"depts":[]}})")).rich());
        QVERIFY_THROWS_EXCEPTION(vek::RecordError, vek::PartnerOffice::fromJson(parse(R"({"theirs":[]})")));
        const auto ask = vek::PartnerAsk::fromJson(parse(R"({"to":"mila"})"));
        QCOMPARE(ask.toName, QStringLiteral("mila"));
    }

    void deskPos()
    {
        vek::PartnerOffice p;
        vek::PartnerDept dept;
        dept.id = QStringLiteral("d");
        dept.zone = QRectF(0, 0, 10, 8);
        p.depts = {dept};
        for (int i = 0; i < 5; ++i) {
            vek::PartnerStaff s;
            s.id = QStringLiteral("s%1").arg(i);
            s.dept = QStringLiteral("d");
            p.staff.append(s);
        }
        const auto pos = p.deskPos();
        const double pitch = 7.4 / 3;
        const QList<QPointF> expected{{2.5, 1.4}, {7.5, 1.4}, {2.5, 1.4 + pitch}, {7.5, 1.4 + pitch},
                                      {2.5, 1.4 + 2 * pitch}};
        QCOMPARE(pos.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const QPointF got = pos.value(QStringLiteral("s%1").arg(i));
            QVERIFY2(qAbs(got.x() - expected[i].x()) < 1e-9 && qAbs(got.y() - expected[i].y()) < 1e-9,
                     qPrintable(QStringLiteral("s%1 at %2,%3").arg(i).arg(got.x()).arg(got.y())));
        }
    }

    void deskPosColumnsAndPitch_data()
    {
        QTest::addColumn<QRectF>("zone");
        QTest::addColumn<int>("members");
        QTest::addColumn<QPointF>("last");
        QTest::newRow("4 wide: one column") << QRectF(0, 0, 4, 8) << 2 << QPointF(2, 1.4 + 3.7);
        QTest::newRow("60 wide: twelve columns") << QRectF(0, 0, 60, 8) << 12 << QPointF(60 / 12.0 * 11.5, 1.4);
        QTest::newRow("20 deep, three rows: pitch 3.7") << QRectF(0, 0, 4, 20) << 3 << QPointF(2, 1.4 + 2 * 3.7);
    }
    void deskPosColumnsAndPitch()
    {
        QFETCH(QRectF, zone);
        QFETCH(int, members);
        QFETCH(QPointF, last);
        vek::PartnerOffice p;
        vek::PartnerDept dept;
        dept.id = QStringLiteral("d");
        dept.zone = zone;
        vek::PartnerDept empty;
        empty.id = QStringLiteral("none");
        p.depts = {empty, dept};
        for (int i = 0; i < members; ++i) {
            vek::PartnerStaff s;
            s.id = QStringLiteral("s%1").arg(i);
            s.dept = QStringLiteral("d");
            p.staff.append(s);
        }
        const QPointF got = p.deskPos().value(QStringLiteral("s%1").arg(members - 1));
        QVERIFY2(qAbs(got.x() - last.x()) < 1e-9 && qAbs(got.y() - last.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2").arg(got.x()).arg(got.y())));
    }

    void requestDefaults()
    {
        const auto perm = vek::PermRequest::fromJson(parse(QStringLiteral("{}")));
        QCOMPARE(perm.status, QStringLiteral("pending"));
        const auto pay = vek::PayRequest::fromJson(parse(R"({"price":12.5,"needsYou":"true"})"));
        QCOMPARE(pay.price, QStringLiteral("12.5"));
        QCOMPARE(pay.period, QStringLiteral("once"));
        QVERIFY(!pay.needsYou);
        const auto trash = vek::TrashRequest::fromJson(parse(R"({"path":"/a/b"})"));
        QCOMPARE(trash.shownPath(), QStringLiteral("/a/b"));
        QVERIFY(!trash.size);
        const auto person = vek::Person::fromJson(parse(R"({"seenAt":5.5})"));
        QCOMPARE(person.seenAt, 5);
    }
};

VEK_TEST(PartnerRecordsTest)
#include "tst_partner_records.moc"
