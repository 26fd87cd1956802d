// Office tab benchmarks on an office of 40 staff (120 for the list): a notification that
// changes nothing shown (goal under 0.3 ms), one counter changing (under 1 ms), the frosted
// overlays of one frame at a pixel ratio of 2 (under 1.5 ms), and the list mode's first
// build of 120 staff (under 30 ms) with a status change that updates one row.

#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/office/office_parts.h"
#include "vek_office/screens/office/office_tab.h"
#include "vek_office/screens/office/staff_list.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QDateTime>
#include <QLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using vek::Json;

namespace {

QString agentId(int i)
{
    return QStringLiteral("agent%1").arg(i);
}

Json officeMeta(int staffCount)
{
    Json depts = Json::object();
    for (int d = 0; d < 6; ++d)
        depts["dept" + std::to_string(d)] = {{"name", "Отдел " + std::to_string(d)}, {"zone", {d * 10, 0, 10, 12}}};
    Json staff = Json::array();
    for (int i = 0; i < staffCount; ++i)
        staff.push_back({{"id", vek::toStd(agentId(i))},
                         {"name", "Сотрудник " + std::to_string(i)},
                         {"role", "Аналитик"},
                         {"dept", "dept" + std::to_string(i % 6)}});
    return {{"depts", depts}, {"staff", staff}, {"actions", Json::object()}, {"director", "agent0"}};
}

struct Office {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};

    explicit Office(int staff)
    {
        store._applyMeta(officeMeta(staff));
        store.conn = vek::Conn::online;
        for (int i = 0; i < staff; i += 3)
            store.agents[agentId(i)].status = QStringLiteral("working");
        store.feed.prepend(vek::FeedEvent{QStringLiteral("Сотрудник 1 взял задачу"),
                                          QDateTime::currentMSecsSinceEpoch(), agentId(1)});
    }
    void notify()
    {
        store.notify();
        store.flushChanges();
    }
};

std::unique_ptr<vek::OfficeTab> shownTab(Office &office)
{
    auto tab = std::make_unique<vek::OfficeTab>(office.store, nullptr, nullptr);
    tab->resize(1200, 800);
    tab->show();
    tab->state()._setFocus(QStringLiteral("dept1"));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return tab;
}

void BM_QuietNotification(benchmark::State &state)
{
    Office office(40);
    auto tab = shownTab(office);
    const int before = tab->overlayUpdates();
    for (auto _ : state)
        office.notify();
    state.counters["overlay_changes"] = tab->overlayUpdates() - before;
}
BENCHMARK(BM_QuietNotification)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OneCounterChanges(benchmark::State &state)
{
    Office office(40);
    auto tab = shownTab(office);
    bool working = false;
    for (auto _ : state) {
        working = !working;
        office.store.agents[agentId(1)].status = working ? QStringLiteral("working") : QStringLiteral("idle");
        office.notify();
    }
}
BENCHMARK(BM_OneCounterChanges)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One frame's frosting at a pixel ratio of 2: a new frosted copy of the scene's frame and
// every overlay that samples it painted.
void BM_FrostedOverlays2x(benchmark::State &state)
{
    Office office(40);
    auto tab = shownTab(office);
    QImage frame(QSize(1200, 800) * 2, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(0x80, 0x70, 0x60));
    frame.setDevicePixelRatio(2);
    vek::Frost frost(tab.get(), [&]() -> const QImage & { return frame; });
    QList<vek::FrostPill *> pills = tab->findChildren<vek::FrostPill *>();
    QImage target(QSize(1200, 800) * 2, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    int n = 0;
    for (auto _ : state) {
        frame.fill(QColor(0x80, 0x70, n++ % 200)); // a moving scene: every frame differs
        frost.take();
        QPainter painter(&target);
        for (vek::FrostPill *pill : pills)
            if (pill->isVisible())
                pill->render(&painter, pill->mapTo(tab.get(), QPoint(0, 0)), QRegion(), QWidget::RenderFlags());
    }
    state.counters["pills"] = double(pills.size());
}
BENCHMARK(BM_FrostedOverlays2x)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The frosted copy alone: what a frame of a moving scene costs at most every 100 ms.
void BM_FrostCopy2x(benchmark::State &state)
{
    QWidget scene;
    scene.resize(1200, 800);
    QImage frame(QSize(1200, 800) * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    vek::Frost frost(&scene, [&]() -> const QImage & { return frame; });
    int n = 0;
    for (auto _ : state) {
        frame.fill(QColor(0x80, 0x70, n++ % 200));
        frost.take();
    }
}
BENCHMARK(BM_FrostCopy2x)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ListBuild120(benchmark::State &state)
{
    Office office(120);
    for (auto _ : state) {
        auto list = std::make_unique<vek::StaffList>(office.store, nullptr);
        list->resize(700, 900);
        list->set(std::nullopt, 104, 62);
        list->show();
        list->widget()->layout()->activate();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list->rowIds());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListBuild120)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ListStatusChange(benchmark::State &state)
{
    Office office(120);
    vek::StaffList list(office.store, nullptr);
    list.resize(700, 900);
    list.set(std::nullopt, 104, 62);
    list.show();
    QCoreApplication::processEvents();
    const int builds = list.builds();
    bool working = false;
    long updated = 0;
    for (auto _ : state) {
        working = !working;
        office.store.agents[agentId(1)].status = working ? QStringLiteral("working") : QStringLiteral("idle");
        int before = 0;
        for (const QString &id : list.rowIds())
            before += list.row(id)->updates();
        list.refresh();
        int after = 0;
        for (const QString &id : list.rowIds())
            after += list.row(id)->updates();
        updated += after - before;
    }
    state.counters["rows_updated_per_change"] = double(updated) / double(state.iterations());
    state.counters["rebuilds"] = list.builds() - builds;
}
BENCHMARK(BM_ListStatusChange)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
