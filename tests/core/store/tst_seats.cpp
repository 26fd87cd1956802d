#include "test_registry.h"

#include "vek_office/core/store/seat_layout.h"

#include <QTest>

using vek::Json;
using vek::Seat;
using vek::Zone;

// Declared before the first table that uses it (a release build insists).
Q_DECLARE_METATYPE(vek::Zone)

namespace {

// "x,z" or "x,z,t" (turned) per seat, separated by ";".
QList<Seat> seatList(const QString &text)
{
    QList<Seat> out;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = part.split(u',');
        out.append(Seat{QPointF(f.at(0).toDouble(), f.at(1).toDouble()), f.size() > 2});
    }
    return out;
}

QString show(const QList<Seat> &seats)
{
    QStringList parts;
    for (const Seat &s : seats)
        parts.append(QStringLiteral("%1,%2%3").arg(s.at.x()).arg(s.at.y()).arg(s.turned ? ",t" : ""));
    return parts.join(u';');
}

bool near(const QList<Seat> &a, const QList<Seat> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::abs(a[i].at.x() - b[i].at.x()) > 1e-3 || std::abs(a[i].at.y() - b[i].at.y()) > 1e-3
            || a[i].turned != b[i].turned)
            return false;
    return true;
}

vek::Staff seatMember(const QString &id, const QString &dept, const Json &furniture = Json::object())
{
    Json j = {{"id", vek::toStd(id)}, {"name", vek::toStd(id)}, {"dept", vek::toStd(dept)}, {"furniture", furniture}};
    return vek::Staff::fromJson(j);
}

vek::Dept dept(const QString &id, double x, double z, double w, double d, double stage = 0, Json style = Json::object())
{
    return vek::Dept::fromJson(id, Json{{"zone", {x, z, w, d}}, {"stage", stage}, {"style", style}});
}

} // namespace

class SeatsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seatTable_data()
    {
        QTest::addColumn<Zone>("zone");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("boss");
        QTest::addColumn<bool>("wall");
        QTest::addColumn<QString>("expected");
        const Zone z12{0, 0, 12, 10};
        QTest::newRow("nobody") << z12 << 0 << false << false << "";
        QTest::newRow("one") << z12 << 1 << false << false << "6,1.4";
        QTest::newRow("two: no head desk") << z12 << 2 << false << false << "3,1.4;9,1.4";
        QTest::newRow("three: head desk") << z12 << 3 << false << false << "0.8,2,t;5.175,1.4;9.725,1.4";
        QTest::newRow("four: head desk, short row") << z12 << 4 << false << false
                                                    << "0.8,4.1,t;5.175,1.4;9.725,1.4;5.175,5.6";
        QTest::newRow("four boss desks: grid") << z12 << 4 << true << false << "3,1.4;9,1.4;3,5.6;9,5.6";
        QTest::newRow("four by the decor wall") << z12 << 4 << false << true << "3,1.4;9,1.4;3,5.6;9,5.6";
        QTest::newRow("seven: short second row stays left")
            << Zone{10, 5, 16, 12} << 7 << false << false
            << "12,6.4;16,6.4;20,6.4;24,6.4;12,10.6;16,10.6;20,10.6";
        QTest::newRow("eight in a small zone: squeezed")
            << Zone{0, 0, 8, 8} << 8 << false << false
            << "2,1.4;6,1.4;2,3.11667;6,3.11667;2,4.83333;6,4.83333;2,6.55;6,6.55";
    }
    void seatTable()
    {
        QFETCH(Zone, zone);
        QFETCH(int, n);
        QFETCH(bool, boss);
        QFETCH(bool, wall);
        QFETCH(QString, expected);
        std::optional<vek::WallRange> range;
        if (wall)
            range = vek::WallRange{3.0, 6.0};
        const QList<Seat> got = vek::seats(n, zone, boss ? vek::kBossDeskHw : vek::kDeskHw, true, range);
        QVERIFY2(near(got, seatList(expected)), qPrintable(show(got)));
    }

    void seatCheck_data()
    {
        QTest::addColumn<QString>("seats");
        QTest::addColumn<bool>("ok");
        QTest::newRow("grid fits") << "3,1.4;9,1.4;3,5.6;9,5.6" << true;
        QTest::newRow("head desk may reach past the left edge") << "0.8,4.1,t;5.175,1.4;9.725,1.4;5.175,5.6" << true;
        QTest::newRow("outside on the right") << "11,1.4" << false;
        QTest::newRow("too close to the top") << "6,0.9" << false;
        QTest::newRow("turned desk far below the rows") << "0.8,8,t;5,1.4;9,1.4" << false;
        // Desks 2.5 wide grown by 0.15 each side touch exactly at a pitch of 2.8.
        QTest::newRow("touching at the least pitch passes") << "2,1.4;4.8,1.4" << true;
        QTest::newRow("overlapping") << "2,1.4;4.7,1.4" << false;
    }
    void seatCheck()
    {
        QFETCH(QString, seats);
        QFETCH(bool, ok);
        QCOMPARE(vek::seatsOk(seatList(seats), Zone{0, 0, 12, 10}, vek::kDeskHw), ok);
    }

    void officeLayout()
    {
        vek::OrderedMap<vek::Dept> depts;
        depts.insert("dir", dept("dir", 20, 0, 10, 8));
        depts.insert("dev", dept("dev", 0, 0, 12, 10));
        depts.insert("crea", dept("crea", 0, 10, 12, 10));
        const QList<vek::Staff> staff{
            seatMember("boss", "dir"), seatMember("vice", "dir"),
            seatMember("a", "dev"), seatMember("b", "dev", Json{{"seat", {{"x", 2.5}}}}), // no "z": ignored
            seatMember("gone", "dev", Json{{"seat", {{"x", 1}, {"z", 1}}}}),           // fired
            seatMember("c", "dev"), seatMember("d", "dev"),
            seatMember("lost", "nowhere"),
            seatMember("e", "crea"), seatMember("f", "crea"), seatMember("g", "crea", Json{{"seat", {{"x", 6}, {"z", 3}, {"t", true}}}}),
            seatMember("h", "crea"),
        };
        const vek::SeatPlan plan = vek::layoutOffice(depts, staff, {"gone"});

        // Everyone in "dir" sits on one point.
        QCOMPARE(plan.seats.value("boss"), QPointF(24.6, 3.4));
        QCOMPARE(plan.seats.value("vice"), QPointF(24.6, 3.4));
        // The fired member takes no seat, so four take the head desk and three desks.
        QCOMPARE(plan.seats.value("a"), QPointF(0.8, 4.1));
        QVERIFY(plan.turned.contains("a"));
        QCOMPARE(plan.seats.value("d"), QPointF(5.175, 5.6));
        QVERIFY(!plan.seats.contains("gone"));
        QVERIFY(!plan.seats.contains("lost"));
        // Next to the decor wall: no head desk; then the manual seat wins, turned.
        QCOMPARE(plan.seats.value("e"), QPointF(3, 11.4));
        QCOMPARE(plan.seats.value("g"), QPointF(6, 13));
        QVERIFY(plan.turned.contains("g"));
        QCOMPARE(plan.seats.size(), 10);
    }

    void manualSeatWithoutTurnUnturnsTheHeadDesk()
    {
        vek::OrderedMap<vek::Dept> depts;
        depts.insert("dev", dept("dev", 0, 0, 12, 10));
        const QList<vek::Staff> staff{seatMember("a", "dev", Json{{"seat", {{"x", 1.5}, {"z", 2.25}}}}), seatMember("b", "dev"),
                                      seatMember("c", "dev")};
        const vek::SeatPlan plan = vek::layoutOffice(depts, staff, {});
        QCOMPARE(plan.seats.value("a"), QPointF(1.5, 2.25));
        QVERIFY(!plan.turned.contains("a"));
    }

    void stageIsUsedOnlyWhenNeeded()
    {
        // Beside the stage the four do not fit; over the full width they do.
        vek::OrderedMap<vek::Dept> depts;
        depts.insert("dev", dept("dev", 0, 0, 12, 10, 8));
        QList<vek::Staff> staff;
        for (const char *id : {"a", "b", "c", "d"})
            staff.append(seatMember(id, "dev"));
        const vek::SeatPlan plan = vek::layoutOffice(depts, staff, {});
        QCOMPARE(plan.seats.value("b"), QPointF(5.175, 1.4));

        // Two fit beside it, one behind the other, and keep off the stage.
        staff = {seatMember("a", "dev"), seatMember("b", "dev")};
        QCOMPARE(vek::layoutOffice(depts, staff, {}).seats.value("b"), QPointF(2, 5.6));
    }

    void bossDesks()
    {
        const vek::Dept plain = dept("dev", 0, 0, 12, 10);
        const vek::Dept bossy = dept("dev", 0, 0, 12, 10, 0, Json{{"desk", "boss"}});
        const vek::Staff a = seatMember("a", "dev");
        const vek::Staff own = seatMember("o", "dev", Json{{"desk", "plain"}});
        QCOMPARE(vek::deskHalfWidth("a", &a, &plain, "tavo"), vek::kDeskHw);
        QCOMPARE(vek::deskHalfWidth("a", &a, &bossy, "tavo"), vek::kBossDeskHw);
        QCOMPARE(vek::deskHalfWidth("o", &own, &bossy, "tavo"), vek::kDeskHw); // own furniture wins
        QCOMPARE(vek::deskHalfWidth("tavo", nullptr, nullptr, "tavo"), vek::kBossDeskHw);
        QCOMPARE(vek::deskHalfWidth("ghost", nullptr, nullptr, "tavo"), vek::kDeskHw);

        // One boss desk makes the whole department use boss spacing.
        vek::OrderedMap<vek::Dept> depts;
        depts.insert("dev", plain);
        QList<vek::Staff> staff{seatMember("a", "dev", Json{{"desk", "boss"}}), seatMember("b", "dev"), seatMember("c", "dev"),
                                seatMember("d", "dev")};
        QCOMPARE(vek::layoutOffice(depts, staff, {}).seats.value("d"), QPointF(9, 5.6));
    }

    void seatClamping_data()
    {
        QTest::addColumn<QPointF>("asked");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<double>("w");
        QTest::addColumn<QPointF>("held");
        QTest::newRow("inside stays") << QPointF(5, 5) << false << 12.0 << QPointF(5, 5);
        QTest::newRow("far right and below") << QPointF(99, 99) << false << 12.0 << QPointF(10.65, 8.65);
        QTest::newRow("far left and above") << QPointF(-9, -9) << false << 12.0 << QPointF(1.35, 1.0);
        QTest::newRow("turned, far out") << QPointF(99, -9) << true << 12.0 << QPointF(10.65, 1.35);
        QTest::newRow("zone narrower than the desk") << QPointF(5, 5) << false << 2.0 << QPointF(1.35, 5);
    }
    void seatClamping()
    {
        QFETCH(QPointF, asked);
        QFETCH(bool, turned);
        QFETCH(double, w);
        QFETCH(QPointF, held);
        const QPointF got = vek::clampSeat(asked, turned, vek::kDeskHw, w, 10);
        QVERIFY2(std::abs(got.x() - held.x()) < 1e-9 && std::abs(got.y() - held.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2").arg(got.x()).arg(got.y())));
    }
};

VEK_TEST(SeatsTest)
#include "tst_seats.moc"
