// Office tab benchmarks on an office of 40 staff (120 for the list): a notification that
// changes nothing shown (goal under 0.3 ms), one counter changing (under 1 ms), the frosted
// overlays of one frame at a pixel ratio of 2 (under 1.5 ms, on a frame that refreshes the
// frosting and on an ordinary one; the copy of the bands and the pills' pictures apart, and
// the pills as Qt repaints them), and the list mode's first build of 120 staff (under
// 30 ms) with a status change that updates one row. An office of 2,000: the list built to
// its last row, the switch to the list mode, and a department focused.

#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/office/office_parts.h"
#include "vek_office/screens/office/office_tab.h"
#include "vek_office/screens/office/staff_list.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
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
    // The card's way in runs out first, so the bands keep one size.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 400)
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

// The frosting at a pixel ratio of 2 over a moving scene, with the tab's own bands of a
// 1200 x 800 window: the header's, and the chip row's while the arrange hint is shown.
struct Frosting {
    enum Motion {
        everywhere, // every pixel of the bands changes between frames
        oneFigure,  // a figure moves in the header, under the view switch
    };
    Office office{40};
    std::unique_ptr<vek::OfficeTab> tab = shownTab(office);
    // Two frames of a moving scene, shown in turn.
    QImage frames[2] = {QImage(QSize(1200, 800) * 2, QImage::Format_ARGB32_Premultiplied),
                        QImage(QSize(1200, 800) * 2, QImage::Format_ARGB32_Premultiplied)};
    int serial = 0;
    vek::Frost frost{tab.get(), [this]() -> const QImage & { return frames[serial % 2]; }, [this] { return serial; }};
    QImage target{QSize(1200, 800) * 2, QImage::Format_ARGB32_Premultiplied};
    QList<vek::FrostPill *> pills;

    explicit Frosting(Motion motion = everywhere, bool arranging = false)
    {
        for (int i = 0; i < 2; ++i) {
            // A scene with detail to blur: stripes, moved between the two frames, or still
            // with one square moving.
            frames[i].setDevicePixelRatio(2);
            QPainter p(&frames[i]);
            p.fillRect(QRect(0, 0, 1200, 800), QColor(0x80, 0x70, 0x60));
            const int shift = motion == everywhere ? i * 20 : 0;
            for (int x = shift; x < 1200; x += 40)
                p.fillRect(QRect(x, 0, 12, 800), QColor(0x30, 0x60, 0x90));
            if (motion == oneFigure)
                p.fillRect(QRect(990 + i * 8, 20, 24, 30), QColor(0xE0, 0x50, 0x40));
        }
        target.setDevicePixelRatio(2);
        if (arranging) {
            office.store.arrangeDept = QStringLiteral("dept1");
            office.notify();
        }
        frost.setBands(tab->frost()->bandAreas());
        tab->frost()->take(); // the pills Qt repaints read the tab's own frosting
        for (vek::FrostPill *pill : tab->findChildren<vek::FrostPill *>())
            if (pill->isVisible())
                pills.append(pill);
    }
    void nextFrame() { ++serial; }
    // Every frosted pill's own paint (backdrop, fill, border) at its place.
    void paintPills()
    {
        QPainter painter(&target);
        for (vek::FrostPill *pill : std::as_const(pills)) {
            painter.save();
            painter.translate(pill->mapTo(tab.get(), QPoint(0, 0)));
            pill->paintPill(painter, &frost);
            painter.restore();
        }
    }
    int pictures() const
    {
        int made = 0;
        for (const vek::FrostPill *pill : pills)
            made += pill->pictures();
        return made;
    }
    // A frame that refreshes the frosting: a new copy of the bands, then every frosted pill
    // painted from it.
    void refreshFrame()
    {
        nextFrame();
        frost.take();
        paintPills();
    }
};

void frostCounters(benchmark::State &state, const Frosting &f, int picturesBefore)
{
    state.counters["pills"] = double(f.pills.size());
    state.counters["bands"] = double(f.frost.bandAreas().size());
    qint64 banded = 0;
    for (const QRect &band : f.frost.bandAreas())
        banded += qint64(band.width()) * band.height();
    state.counters["band_points"] = double(banded);
    state.counters["pictures_per_frame"] = double(f.pictures() - picturesBefore) / double(state.iterations());
}

// A frame that refreshes the frosting (goal: under 1.5 ms; in the app there is at most one
// such frame per 100 ms): of a scene moving everywhere; the same while the arrange hint is
// shown (its band and the widest pill too); and when one figure moves in the header, where
// only the pills over it are painted anew.
void BM_FrostedOverlays2x(benchmark::State &state, Frosting::Motion motion, bool arranging)
{
    Frosting f(motion, arranging);
    const int before = f.pictures();
    for (auto _ : state)
        f.refreshFrame();
    frostCounters(state, f, before);
}
BENCHMARK_CAPTURE(BM_FrostedOverlays2x, movingScene, Frosting::everywhere, false)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_FrostedOverlays2x, arranging, Frosting::everywhere, true)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_FrostedOverlays2x, oneFigure, Frosting::oneFigure, false)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The copy of the bands alone.
void BM_FrostCopy2x(benchmark::State &state)
{
    Frosting f;
    for (auto _ : state) {
        f.nextFrame();
        f.frost.take();
    }
    state.counters["bands"] = double(f.frost.bandAreas().size());
}
BENCHMARK(BM_FrostCopy2x)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The pills' pictures made anew from a new copy, the copy itself not counted.
void BM_FrostPictures2x(benchmark::State &state)
{
    Frosting f;
    const int before = f.pictures();
    for (auto _ : state) {
        state.PauseTiming();
        f.nextFrame();
        f.frost.take();
        state.ResumeTiming();
        f.paintPills();
    }
    frostCounters(state, f, before);
}
BENCHMARK(BM_FrostPictures2x)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// An ordinary frame: the pills paint the pictures they keep.
void BM_FrostPills2x(benchmark::State &state)
{
    Frosting f;
    f.nextFrame();
    f.frost.take();
    for (auto _ : state)
        f.paintPills();
}
BENCHMARK(BM_FrostPills2x)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What Qt spends when the frosting changes: every frosted pill repainted through
// QWidget::render, its children (labels, icons) included, at a pixel ratio of 2.
void BM_FrostedPillsRendered2x(benchmark::State &state)
{
    Frosting f;
    QPainter painter(&f.target);
    for (auto _ : state)
        for (vek::FrostPill *pill : std::as_const(f.pills))
            pill->render(&painter, pill->mapTo(f.tab.get(), QPoint(0, 0)), QRegion(), QWidget::DrawChildren);
}
BENCHMARK(BM_FrostedPillsRendered2x)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void listBuild(benchmark::State &state, int staff)
{
    Office office(staff);
    for (auto _ : state) {
        auto list = std::make_unique<vek::StaffList>(office.store, nullptr);
        list->resize(700, 900);
        list->show(); // a hidden list is built once it shows
        list->set(std::nullopt, 104, 62);
        list->widget()->layout()->activate();
        // To the last row: a long list makes its rows a batch per turn.
        do
            QCoreApplication::processEvents();
        while (list->filling());
        benchmark::DoNotOptimize(list->rowIds());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
void BM_ListBuild120(benchmark::State &state)
{
    listBuild(state, 120);
}
BENCHMARK(BM_ListBuild120)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// An engine that lists 2,000 staff: the list's build to its last row, the turn that switches
// the tab to the list mode (goal: well under 100 ms) and focusing a department of some 330
// members (its card and staff strip).
void BM_ListBuild2000(benchmark::State &state)
{
    listBuild(state, 2000);
}
BENCHMARK(BM_ListBuild2000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The office tab switched to the list mode: the turn that builds the list and paints it.
void BM_ListModeCrowd(benchmark::State &state)
{
    Office office(2000);
    auto tab = shownTab(office);
    tab->state()._setFocus(std::nullopt);
    QCoreApplication::processEvents();
    int turn = 0;
    for (auto _ : state) {
        tab->state().setMode(vek::OfficeMode::list);
        tab->repaint();
        state.PauseTiming();
        tab->state().setMode(vek::OfficeMode::iso);
        // A department renamed makes the next switch build the list again.
        office.store.depts.find(QStringLiteral("dept0"))->name = QStringLiteral("Отдел %1").arg(++turn);
        office.notify();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListModeCrowd)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FocusCrowdedDept(benchmark::State &state)
{
    Office office(2000);
    auto tab = shownTab(office);
    int turn = 0;
    for (auto _ : state) {
        tab->state()._setFocus(turn++ % 2 ? QStringLiteral("dept1") : QStringLiteral("dept2"));
        office.notify();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FocusCrowdedDept)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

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
