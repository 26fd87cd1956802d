// The office view's hot paths, at 1x in a 1280 × 800 view.
//
// Goals: a tap's dispatch over 120 staff, 20 bubbles, 10 visitors and 2 partner shapes
// under 50 µs; the item under a press among 40 items and 20 desks under 20 µs; the floor
// tiles' list (with its free-spot searches) under 0.2 ms; a drag step from the pointer's
// move to the painted frame (N = 40) under 8 ms.
//
// The frame loop's cost over 10 s on the sample office with the real ticker (cpuWindow):
// at rest no wakeups and no CPU; pulsing (window unfocused) under 3 % of a core; focused
// (frames painted only around what moves) under 20 %: the whole app's goal of 10 % needs
// the parts of a frame painted in one pass. It also reports what each picture cache holds
// (MiB) and the pictures' budget for the window.
//
// steadyFrames: the live sample office's steady frames on a clock moved by hand, once the
// view's pictures are made: focused (a frame every 16 ms) by day and at night, and the
// pulses of an unfocused window by day and at night. Process CPU a frame; under callgrind
// (--instr-atstart=no) only the timed frames are instrumented, so the instructions of the
// run divided by its frames are those of one frame. It counts the allocations through
// operator new a frame (the lists' and texts' own buffers come from malloc and are not
// counted).
//
// coldPulses: the first state.range(1) seconds of an unfocused window from its first frame,
// by day (0) and at night (1): the pulses while the view still makes its pictures (every
// wheel look of the cars, the pet's steps). Under callgrind only those seconds are
// instrumented.

#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/office/cat.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/scene_state.h"
#include "vek_office/screens/office/frame_ticker.h"
#include "vek_office/screens/office/office_view.h"
#include "vek_office/screens/office/view_hits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

using vek::Json;

// Every allocation through operator new, counted.
static std::atomic<long long> newCalls{0};

void *operator new(std::size_t size)
{
    newCalls.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

// The sample office's assets live in a static library: registered only when asked for.
static void initSample()
{
    Q_INIT_RESOURCE(demo);
}

namespace {

// 6 departments of 18 × 14, N staff spread over them; the first holds 40 items.
Json officeMeta(int n)
{
    const char *const depts[] = {"dir", "dev", "crea", "sales", "ops", "tumo"};
    const char *const things[] = {"bookcase", "coffee", "fridge", "plant", "sofa", "beanbag", "shelf", "monstera"};
    Json all = Json::object();
    for (int k = 0; k < 6; ++k) {
        Json items = Json::array();
        for (int i = 0; i < (k == 0 ? 40 : 6); ++i)
            items.push_back({{"k", i % 9 == 0 ? "rug_round" : things[i % 8]}, {"x", 1 + (i % 8) * 2}, {"z", 1 + (i / 8) * 2.5}});
        all[depts[k]] = {{"name", "Отдел"}, {"zone", {1 + (k % 3) * 19, 1 + (k / 3) * 15, 18, 14}}, {"stage", 4},
                         {"style", {{"items", items}}}};
    }
    Json staff = Json::array();
    for (int i = 0; i < n; ++i)
        staff.push_back({{"id", "s" + std::to_string(i)}, {"name", "Сотрудник"}, {"dept", depts[i % 6]}});
    staff.push_back({{"id", "buhgalter"}, {"name", "Бух"}, {"dept", "crea"}});
    return {{"depts", all},       {"staff", staff},          {"actions", Json::object()},
            {"director", "s0"},   {"size", {58, 31}},        {"features", Json::array({"studio"})},
            {"appstatsAgent", "s2"}, {"style", {{"outside", "city"}}}};
}

class StillTicker final : public vek::FrameTicker {
public:
    using FrameTicker::FrameTicker;
    void start() override { m_on = true; }
    void stop() override { m_on = false; }
    bool running() const override { return m_on; }
    void fire(qint64 us) { Q_EMIT tick(us); }

private:
    bool m_on = false;
};

struct Office {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};
    vek::StoreOffice scene{store};
    vek::Cam cam;

    explicit Office(int n)
    {
        store._applyMeta(officeMeta(n));
        store.setNight(QStringLiteral("off")); // the day's frame, whatever the hour
        vek::resetScene();
        cam.viewport = QSizeF(1280, 800);
        const vek::Cam::Fit fit = vek::Cam::fit(QRectF(0, 0, 58, 31), cam.viewport, {}, cam.yaw, cam.pitch);
        cam.focus = fit.focus;
        cam.zoom = fit.zoom;
        cam.prep();
    }
};

void dispatch(benchmark::State &state)
{
    Office office(120);
    vek::SceneState &hits = vek::sceneState();
    for (int i = 0; i < 20; ++i)
        hits.bubbleHits.append({QStringLiteral("s%1").arg(i), QStringLiteral("k"), QRectF(40 * i, 50, 120, 40),
                                QPointF(40 * i + 110, 55)});
    for (int i = 0; i < 10; ++i) {
        vek::Visitor v;
        v.id = QString::number(i);
        hits.guestHits.append({QRectF(60 * i, 400, 20, 40), v});
    }
    for (int i = 0; i < 2; ++i) {
        QPainterPath path;
        path.addPolygon(QPolygonF({QPointF(-300, 0), QPointF(-200, 0), QPointF(-200, 100), QPointF(-300, 100)}));
        hits.partnerHits.append({path, QStringLiteral("partner:p%1").arg(i)});
    }
    // A point on the floor between desks: every list is walked, then the departments.
    const QPointF at = office.cam.p(30, 0, 28);
    for (auto _ : state)
        benchmark::DoNotOptimize(vek::tapHit(office.cam, office.store, office.scene, hits, at, true, std::nullopt));
}
BENCHMARK(dispatch)->Unit(benchmark::kMicrosecond);

void itemUnderPress(benchmark::State &state)
{
    Office office(120);
    office.cam.zoom = 40;
    office.cam.focus = QPointF(10, 8);
    office.cam.prep();
    const QPointF at = office.cam.p(9, 0.5, 6);
    for (auto _ : state)
        benchmark::DoNotOptimize(vek::itemAt(office.cam, office.store, QStringLiteral("dir"), at));
}
BENCHMARK(itemUnderPress)->Unit(benchmark::kMicrosecond);

void tileList(benchmark::State &state)
{
    Office office(120);
    for (auto _ : state)
        benchmark::DoNotOptimize(vek::hotspots(office.store, false));
}
BENCHMARK(tileList)->Unit(benchmark::kMicrosecond);

// Waits for the scene's pictures to load.
void loadPictures()
{
    auto loading = Furn::load();
    while (Furn::ready().value() == 0 || !loading.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The office of N staff in a 1280 × 800 view on the still ticker, pictures loaded, the
// camera settled on the focus (none: the whole office).
struct ViewBench {
    StillTicker *ticker = nullptr;
    Office office;
    std::unique_ptr<vek::OfficeView> view;
    qint64 t = 0;

    ViewBench(int n, std::optional<QString> focus)
        : office((vek::FrameTicker::install([this](QObject *parent) { return ticker = new StillTicker(parent); }), n))
    {
        loadPictures();
        view = std::make_unique<vek::OfficeView>(office.store);
        view->resize(1280, 800);
        view->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        view->setAnimating(true);
        view->setFocusDept(std::move(focus));
        for (int i = 0; i < 300 && !view->rig().settled(); ++i)
            ticker->fire(t += 16000);
        view->repaint();
    }
    ~ViewBench() { vek::FrameTicker::install({}); }
    // One display frame, painted.
    void frame()
    {
        ticker->fire(t += 16000);
        view->repaint();
    }
};

// One drag step: the pointer moves the item half a unit, the frame is painted.
void dragFrame(benchmark::State &state)
{
    ViewBench bench(int(state.range(0)), QStringLiteral("dir"));
    vek::OfficeView &view = *bench.view;
    bench.office.store.setArrange(QStringLiteral("dir"));
    vek::Cam &cam = view.camera();
    cam.prep();
    const QPointF from = cam.p(3, 0.5, 3.5);
    QMouseEvent press(QEvent::MouseButtonPress, from, view.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    int k = 0;
    for (auto _ : state) {
        const QPointF to = from + cam.dir(state.range(1) ? (++k % 2) * 0.5 : 0.0, 0, 0);
        QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
        bench.frame();
    }
    state.counters["frames"] = view.frames();
}
// Second argument 0: the pointer stays (the frame alone), 1: it moves the item.
BENCHMARK(dragFrame)->Args({40, 0})->Args({40, 1})->Unit(benchmark::kMillisecond);

// One step of a wall picture's drag with the picture tab open: the pointer moves the
// picture a tenth along the back wall (the building comes from its picture, the pictures
// are drawn over it), the frame is painted. Goal: under 14 ms.
void artDragFrame(benchmark::State &state)
{
    ViewBench bench(40, std::nullopt);
    vek::VekStore &store = bench.office.store;
    vek::OfficeView &view = *bench.view;
    Json style = *store.style();
    style["art"] = Json::array();
    for (int i = 0; i < 3; ++i)
        style["art"].push_back({{"id", vek::toStd(Furn::art().at(i).id)}, {"w", "b"}, {"at", 3 + 4 * i}});
    Json meta = officeMeta(40);
    meta["style"] = style;
    store._applyMeta(meta);
    store.artMode = true;
    store.notify();
    store.flushChanges();
    for (int i = 0; i < 3; ++i)
        bench.frame();
    const QList<vek::ArtHit> hits = vek::sceneState().artHits;
    const auto first = std::find_if(hits.cbegin(), hits.cend(), [](const vek::ArtHit &h) { return h.pin == 0; });
    if (first == hits.cend()) {
        state.SkipWithError("no picture on the wall");
        return;
    }
    const QPointF from = first->rect.center();
    vek::Cam &cam = view.camera();
    cam.prep();
    const QPointF tenth = cam.p(0.1, 0, 0) - cam.p(0, 0, 0);
    auto send = [&view](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    bench.frame();
    const int frames0 = view.frames();
    int k = 0;
    for (auto _ : state) {
        send(QEvent::MouseMove, from + (++k % 2) * tenth, Qt::NoButton, Qt::LeftButton);
        bench.frame();
    }
    state.counters["frames"] = view.frames() - frames0;
    send(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(artDragFrame)->Unit(benchmark::kMillisecond);

// A clock that stands still: the scene's time does not pass and no alarm rings.
class StillClock final : public vek::Clock {
public:
    qint64 nowMs() const override { return m_now; }
    vek::Alarm *alarm(qint64, QObject *context) override { return new vek::Alarm(context ? context : this); }

private:
    qint64 m_now = QDateTime::currentMSecsSinceEpoch();
};

double cpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The sample office of the app's assets; at rest: everyone idle, no visitors, no
// surroundings.
Json sampleDoc(bool rest)
{
    initSample();
    QFile file(QStringLiteral(":/assets/demo/office.json"));
    file.open(QIODevice::ReadOnly);
    Json doc = Json::parse(file.readAll().toStdString());
    for (const char *channel : {"wa", "tg"})
        for (Json &v : doc["state"][channel]["visitors"])
            v["at"] = v["at"].get<qint64>() + vek::Clock::get()->nowMs();
    if (rest) {
        doc["meta"]["style"]["outside"] = "none";
        for (auto &[id, agent] : doc["state"]["agents"].items())
            agent["status"] = "idle";
        for (const char *channel : {"wa", "tg"})
            doc["state"][channel]["visitors"] = Json::array();
    }
    return doc;
}

// The sample office (sampleDoc) in store by day, the scene afresh with its pictures.
void loadSample(vek::VekStore &store, bool rest)
{
    const Json doc = sampleDoc(rest);
    store._applyMeta(doc.at("meta"));
    store._applyState(doc.at("state"));
    store.setNight(QStringLiteral("off"));
    vek::resetScene();
    loadPictures();
}

// 10 s of the frame loop on the sample office in a 1280 × 800 window with the real ticker:
// 0 at rest (nothing moves: the scene's clock stands while the pet rests), 1 pulsing (the
// live office, window unfocused), 2 focused, 3 another tab selected.
void cpuWindow(benchmark::State &state)
{
    const int regime = int(state.range(0));
    StillClock still;
    if (regime == 0)
        vek::Clock::install(&still);
    int ticks = 0;
    vek::FrameTicker::install([&ticks](QObject *parent) {
        auto *ticker = new vek::TimerFrameTicker(parent);
        QObject::connect(ticker, &vek::FrameTicker::tick, [&ticks] { ++ticks; });
        return ticker;
    });
    {
        QTemporaryDir dir;
        vek::Prefs prefs(dir.filePath(QStringLiteral("prefs.ini")));
        vek::VekStore store(prefs);
        loadSample(store, regime == 0);
        // At rest the pet sits out its first pause.
        if (regime == 0)
            while (!vek::Cat::at(store.now()).resting)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        vek::OfficeView view(store);
        view.resize(1280, 800);
        view.show();
        view.setAnimating(regime != 3);
        view.onLifecycle(regime == 1 ? Qt::ApplicationInactive : Qt::ApplicationActive);
        // The first fit and frames settle before the window opens; the platform may
        // activate the shown window meanwhile, so an unfocused window is told again.
        QEventLoop settle;
        QTimer::singleShot(1500, &settle, &QEventLoop::quit);
        settle.exec();
        if (regime == 1)
            view.onLifecycle(Qt::ApplicationInactive);
        for (auto _ : state) {
            const int ticks0 = ticks, frames0 = view.frames(), partials0 = view.partialFrames();
            const double cpu0 = cpuSeconds();
            QElapsedTimer wall;
            wall.start();
            QEventLoop loop;
            QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
            loop.exec();
            const double cpu = cpuSeconds() - cpu0;
            state.counters["ticks"] = ticks - ticks0;
            state.counters["frames"] = view.frames() - frames0;
            state.counters["partial"] = view.partialFrames() - partials0;
            state.counters["cpu%"] = 100 * cpu / (double(wall.nsecsElapsed()) / 1e9);
            state.SetIterationTime(cpu);
        }
        // What each picture cache of the scene holds after the run (MiB), and the pictures'
        // budget for this window.
        const vek::SceneBytes bytes = vek::sceneBytes();
        const auto mib = [](qsizetype b) { return double(b) / (1 << 20); };
        state.counters["back_MiB"] = mib(bytes.background);
        state.counters["still_MiB"] = mib(bytes.still);
        state.counters["moving_MiB"] = mib(bytes.moving);
        state.counters["filtered_MiB"] = mib(bytes.filtered);
        state.counters["pictures_MiB"] = mib(bytes.pictures);
        state.counters["budget_MiB"] = mib(Furn::pictureBudget());
    }
    vek::FrameTicker::install({});
    vek::Clock::install(nullptr);
}
BENCHMARK(cpuWindow)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A clock moved by hand: an alarm rings when advance() passes its time.
class SteppedClock final : public vek::Clock {
public:
    qint64 nowMs() const override { return m_now; }
    vek::Alarm *alarm(qint64 ms, QObject *context) override
    {
        auto *alarm = new vek::Alarm(context ? context : this);
        m_waiting.append({m_now + ms, alarm});
        return alarm;
    }
    void advance(qint64 ms)
    {
        m_now += ms;
        const QList<std::pair<qint64, QPointer<vek::Alarm>>> waiting = std::exchange(m_waiting, {});
        for (const auto &[due, alarm] : waiting)
            if (alarm && due > m_now)
                m_waiting.append({due, alarm});
        for (const auto &[due, alarm] : waiting)
            if (alarm && due <= m_now)
                Q_EMIT alarm->rang();
    }
    // How long until the first alarm waiting rings; none when none waits.
    std::optional<qint64> nextIn() const
    {
        std::optional<qint64> next;
        for (const auto &[due, alarm] : m_waiting)
            if (alarm && (!next || due - m_now < *next))
                next = due - m_now;
        return next;
    }

private:
    qint64 m_now = QDateTime::currentMSecsSinceEpoch();
    QList<std::pair<qint64, QPointer<vek::Alarm>>> m_waiting;
};

// Shows view at 1280 × 800 and drives its frames by hand, 16 ms apart, until the scene
// settles; gives the ticker's time reached (µs).
qint64 showSettled(vek::OfficeView &view, SteppedClock &clock, StillTicker *ticker)
{
    view.resize(1280, 800);
    view.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    view.setAnimating(true);
    qint64 t = 0;
    for (int i = 0; i < 300 && !view.rig().settled(); ++i) {
        clock.advance(16);
        ticker->fire(t += 16000);
        QCoreApplication::processEvents();
    }
    return t;
}

// One pulse of the live sample office (cpuWindow/1) in an unfocused 1280 × 800 window: the
// scene's time moves 100 ms, the view paints what moved and shows it. Process CPU a pulse.
void pulseFrame(benchmark::State &state)
{
    SteppedClock clock;
    vek::Clock::install(&clock);
    StillTicker *ticker = nullptr;
    vek::FrameTicker::install([&ticker](QObject *parent) { return ticker = new StillTicker(parent); });
    {
        QTemporaryDir dir;
        vek::Prefs prefs(dir.filePath(QStringLiteral("prefs.ini")));
        vek::VekStore store(prefs);
        loadSample(store, false);
        vek::OfficeView view(store);
        showSettled(view, clock, ticker);
        view.onLifecycle(Qt::ApplicationInactive);
        auto pulse = [&] {
            clock.advance(100); // the pulse's alarm starts the ticker
            if (ticker->running())
                ticker->fire(16'000);
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < 5; ++i)
            pulse();
        const int frames0 = view.frames(), partials0 = view.partialFrames();
        for (auto _ : state) {
            const double cpu0 = cpuSeconds();
            pulse();
            state.SetIterationTime(cpuSeconds() - cpu0);
        }
        state.counters["frames"] = view.frames() - frames0;
        state.counters["partial"] = view.partialFrames() - partials0;
    }
    vek::FrameTicker::install({});
    vek::Clock::install(nullptr);
}
BENCHMARK(pulseFrame)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// Steady frames of the live sample office in a 1280 × 800 view: mode 0 focused by day, 1
// focused at night, 2 the pulses of an unfocused window by day, 3 at night. First the
// view's pictures are made (the visitors' and every car in all its wheels' looks: the cars
// need a thousand frames or so to come by), then state.range(1) frames are timed.
void steadyFrames(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const bool focused = mode < 2, night = mode % 2 == 1;
    const int count = int(state.range(1));
    SteppedClock clock;
    vek::Clock::install(&clock);
    StillTicker *ticker = nullptr;
    vek::FrameTicker::install([&ticker](QObject *parent) { return ticker = new StillTicker(parent); });
    {
        QTemporaryDir dir;
        vek::Prefs prefs(dir.filePath(QStringLiteral("prefs.ini")));
        vek::VekStore store(prefs);
        loadSample(store, false);
        store.setNight(night ? QStringLiteral("on") : QStringLiteral("off"));
        vek::OfficeView view(store);
        qint64 t = showSettled(view, clock, ticker);
        if (!focused)
            view.onLifecycle(Qt::ApplicationInactive);
        // One display frame ms later, or the next pulse.
        const auto step = [&](qint64 ms) {
            if (focused) {
                clock.advance(ms);
                ticker->fire(t += ms * 1000);
            } else {
                clock.advance(std::max<qint64>(1, clock.nextIn().value_or(100))); // the pulse's alarm
                if (ticker->running())
                    ticker->fire(16'000);
            }
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < 1200; ++i)
            step(100);
        for (int i = 0; i < 300; ++i)
            step(16);
        for (auto _ : state) {
            const int frames0 = view.frames(), partials0 = view.partialFrames();
            const long long news0 = newCalls.load();
            const double cpu0 = cpuSeconds();
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            for (int i = 0; i < count; ++i)
                step(16);
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("steady frames");
            const double cpu = cpuSeconds() - cpu0;
            const int frames = view.frames() - frames0;
            state.SetIterationTime(cpu);
            state.counters["frames"] = frames;
            state.counters["partial"] = view.partialFrames() - partials0;
            state.counters["ms_a_frame"] = frames > 0 ? 1000 * cpu / frames : 0;
            state.counters["news_a_frame"] = frames > 0 ? double(newCalls.load() - news0) / frames : 0;
        }
    }
    vek::FrameTicker::install({});
    vek::Clock::install(nullptr);
}
BENCHMARK(steadyFrames)
    ->ArgsProduct({{0, 1, 2, 3}, {200}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first seconds of an unfocused window, its pictures made as they are first needed.
void coldPulses(benchmark::State &state)
{
    const bool night = state.range(0) == 1;
    const qint64 seconds = state.range(1);
    SteppedClock clock;
    vek::Clock::install(&clock);
    StillTicker *ticker = nullptr;
    vek::FrameTicker::install([&ticker](QObject *parent) { return ticker = new StillTicker(parent); });
    for (auto _ : state) {
        QTemporaryDir dir;
        vek::Prefs prefs(dir.filePath(QStringLiteral("prefs.ini")));
        vek::VekStore store(prefs);
        loadSample(store, false);
        store.setNight(night ? QStringLiteral("on") : QStringLiteral("off"));
        const double cpu0 = cpuSeconds();
        CALLGRIND_ZERO_STATS;
        CALLGRIND_START_INSTRUMENTATION;
        vek::OfficeView view(store);
        view.resize(1280, 800);
        view.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        view.onLifecycle(Qt::ApplicationInactive);
        view.setAnimating(true);
        // While the ticker runs it ticks every 16 ms (counting from zero when it starts
        // again); while it sleeps the clock goes to the alarm that wakes it.
        const qint64 end = clock.nowMs() + seconds * 1000;
        qint64 t = 0;
        bool ticking = false;
        while (clock.nowMs() < end) {
            if (ticker && ticker->running()) {
                if (!ticking)
                    t = 0;
                clock.advance(16);
                ticker->fire(t += 16'000);
            } else {
                clock.advance(std::max<qint64>(1, clock.nextIn().value_or(100)));
            }
            QCoreApplication::processEvents();
            ticking = ticker && ticker->running();
        }
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT("cold pulses");
        state.SetIterationTime(cpuSeconds() - cpu0);
        state.counters["frames"] = view.frames();
        state.counters["partial"] = view.partialFrames();
        state.counters["moving_MiB"] = double(vek::sceneBytes().moving) / (1 << 20);
    }
    vek::FrameTicker::install({});
    vek::Clock::install(nullptr);
}
BENCHMARK(coldPulses)->ArgsProduct({{0, 1}, {60}})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
