// Furnishing sheet benchmarks on an office of 40 staff in 6 departments, each with 12
// items, the scene's pictures loaded, in a 1280 x 800 window. Goals: opening a sheet of
// each scope (office, department, seat) under 40 ms, switching between tabs already shown
// under 30 ms, the "Картины" tab shown under 100 ms (its pictures fill in after), and a
// store notification that changes nothing in the sheet under 0.5 ms.

#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/office/furniture.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/furnish_items.h"
#include "vek_office/screens/office/furnish_sheet.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using vek::FurnishScope;
using vek::FurnishSheet;
using vek::Json;

namespace {

Json officeMeta()
{
    Json depts = Json::object();
    for (int d = 0; d < 6; ++d) {
        Json items = Json::array();
        for (int i = 0; i < 12; ++i)
            items.push_back({{"k", i % 3 ? "plant" : "rug_round"}, {"x", 1 + (i % 6) * 1.4}, {"z", 1 + (i / 6) * 4.0}});
        depts["dept" + std::to_string(d)] = {{"name", "Отдел " + std::to_string(d) + " · этаж"},
                                             {"zone", {(d % 3) * 12, (d / 3) * 12, 12, 12}},
                                             {"style", {{"items", items}, {"floor", "oak"}}}};
    }
    Json staff = Json::array();
    for (int i = 0; i < 40; ++i)
        staff.push_back({{"id", "agent" + std::to_string(i)},
                         {"name", "Сотрудник " + std::to_string(i)},
                         {"role", "Аналитик"},
                         {"dept", "dept" + std::to_string(i % 6)},
                         {"furniture", {{"rug", "round"}, {"screen", "letter"}}}});
    Json icons = Json::array();
    for (int i = 0; i < 20; ++i)
        icons.push_back("icon" + std::to_string(i));
    Json levels = Json::object();
    for (int d = 0; d < 6; ++d)
        levels["dept" + std::to_string(d)] = {{"level", 1 + d % 3}, {"done", 10 * d}, {"next", 80}};
    return {{"depts", depts},   {"staff", staff},     {"actions", Json::object()}, {"director", "agent0"},
            {"iconFiles", icons}, {"levels", levels}, {"size", {36, 24}},
            {"style", {{"wall", "brick"}, {"art", Json::array({"a1", "a2"})}}}};
}

// The office shown in a window with the app's page stack, its scene pictures loaded.
struct Office {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};
    QWidget window;
    QWidget *home = new QWidget;
    vek::Navigator *nav = new vek::Navigator(home, &window);

    Office()
    {
        vek::registerFurnishTabs();
        static bool loaded = false;
        if (!loaded) {
            auto loading = Furn::load();
            while (Furn::ready().value() == 0 || !loading.isReady())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            loaded = true;
        }
        store._applyMeta(officeMeta());
        store.conn = vek::Conn::online;
        nav->setGeometry(0, 0, 1280, 800);
        window.resize(1280, 800);
        window.show();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    FurnishScope scope(int kind) const
    {
        if (kind == 0)
            return FurnishScope::office();
        if (kind == 1)
            return FurnishScope::dept(QStringLiteral("dept1"));
        return FurnishScope::staff(QStringLiteral("agent7"));
    }
};

void closeSheet(FurnishSheet *sheet)
{
    sheet->close();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opening a sheet until it is laid out and painted once.
void openScope(benchmark::State &state)
{
    Office office;
    const FurnishScope scope = office.scope(int(state.range(0)));
    for (auto _ : state) {
        FurnishSheet *sheet = FurnishSheet::open(office.home, office.store, scope);
        Office::settle();
        state.PauseTiming();
        closeSheet(sheet);
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 0 ? "office" : state.range(0) == 1 ? "department" : "seat");
}
BENCHMARK(openScope)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Going round every tab of a department's sheet, each already shown once: the time of one
// switch.
void switchTabWarm(benchmark::State &state)
{
    Office office;
    FurnishSheet *sheet = FurnishSheet::open(office.home, office.store, office.scope(int(state.range(0))));
    const QStringList tabs = vek::furnishTabs(sheet->scope().kind);
    for (const QString &tab : tabs) {
        sheet->setTab(tab);
        Office::settle();
    }
    int next = 0;
    for (auto _ : state) {
        sheet->setTab(tabs.at(next));
        Office::settle();
        next = (next + 1) % int(tabs.size());
    }
    state.SetLabel(state.range(0) == 0 ? "office" : state.range(0) == 1 ? "department" : "seat");
    closeSheet(sheet);
}
BENCHMARK(switchTabWarm)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// "Картины" shown for the first time in a fresh office sheet.
void picturesShown(benchmark::State &state)
{
    Office office;
    for (auto _ : state) {
        state.PauseTiming();
        FurnishSheet *sheet = FurnishSheet::open(office.home, office.store, FurnishScope::office());
        Office::settle();
        state.ResumeTiming();
        sheet->setTab(QStringLiteral("Картины"));
        QCoreApplication::processEvents();
        state.PauseTiming();
        closeSheet(sheet);
        state.ResumeTiming();
    }
}
BENCHMARK(picturesShown)->Unit(benchmark::kMillisecond);

// A store notification that changes nothing the sheet shows, on the tab given: "Вещи" of
// a department, "Экран" of a seat, "Картины" of the office.
void quietNotification(benchmark::State &state)
{
    Office office;
    const int kind = int(state.range(0));
    FurnishSheet *sheet = FurnishSheet::open(office.home, office.store, office.scope(kind));
    sheet->setTab(kind == 0 ? QStringLiteral("Картины") : kind == 1 ? QStringLiteral("Вещи") : QStringLiteral("Экран"));
    Office::settle();
    for (auto _ : state) {
        office.store.notify();
        office.store.flushChanges();
    }
    state.SetLabel(kind == 0 ? "office, Картины" : kind == 1 ? "department, Вещи" : "seat, Экран");
    closeSheet(sheet);
}
BENCHMARK(quietNotification)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
