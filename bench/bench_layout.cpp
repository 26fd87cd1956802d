// The seat layout runs on every meta or state apply and on hiring and firing; an office of
// 100 staff in 12 departments should lay out well under a millisecond.

#include "vek_office/core/store/seat_layout.h"

#include <benchmark/benchmark.h>

using vek::Json;

namespace {

struct Office {
    vek::OrderedMap<vek::Dept> depts;
    QList<vek::Staff> staff;
};

Office bigOffice()
{
    Office office;
    for (int d = 0; d < 12; ++d) {
        const QString id = d == 0 ? QStringLiteral("crea") : QStringLiteral("dept%1").arg(d);
        const double x = (d % 4) * 16.0;
        const double z = (d / 4) * 12.0;
        Json style = d % 3 == 0 ? Json{{"desk", "boss"}} : Json::object();
        office.depts.insert(id, vek::Dept::fromJson(id, Json{{"zone", {x, z, 16, 12}}, {"stage", d % 2 ? 3 : 0}, {"style", style}}));
    }
    const QStringList ids = office.depts.keys();
    for (int i = 0; i < 100; ++i) {
        Json furniture = Json::object();
        if (i % 10 == 0)
            furniture["seat"] = {{"x", 3.5}, {"z", 2.5}, {"t", i % 20 == 0}};
        const Json j = {{"id", "s" + std::to_string(i)}, {"name", "s"}, {"dept", vek::toStd(ids.at(i % 12))},
                        {"furniture", furniture}};
        office.staff.append(vek::Staff::fromJson(j));
    }
    return office;
}

void officeLayout(benchmark::State &state)
{
    const Office office = bigOffice();
    const QSet<QString> fired{QStringLiteral("s7"), QStringLiteral("s42")};
    for (auto _ : state)
        benchmark::DoNotOptimize(vek::layoutOffice(office.depts, office.staff, fired));
}
BENCHMARK(officeLayout)->Unit(benchmark::kMicrosecond);

void seatGenerator(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(vek::seats(n, vek::Zone{0, 0, 16, 12}, vek::kDeskHw));
}
BENCHMARK(seatGenerator)->Arg(4)->Arg(9)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
