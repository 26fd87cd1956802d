// Studio benchmarks. Goals: a 1440x900 browser frame decoded and fitted under 8 ms (JPEG)
// and 25 ms (PNG), off the UI thread; painting a fitted frame under 3 ms; the video grid
// of 300 items built, laid out and painted under 40 ms, fetching thumbnails only for the
// tiles on screen.
// The remote browser as a whole, against a fake engine on 127.0.0.1 that makes a new
// 1440x900 frame every 50 ms: directly at least 15 frames a second shown with the UI
// thread's event loop idle at least 70 % of the time; over the cloud relay (a fake
// database on 127.0.0.1) one frame per 900 ms plus the request's own time. Run them with
// QT_NO_GLIB=1 to see the event loop's busy share as well as the UI thread's processor time.

#include "fake_http.h"
#include "fake_rtdb.h"

#include "vek_office/core/engine/relay.h"
#include "vek_office/core/records/video_item.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/studio/browser_page.h"
#include "vek_office/screens/studio/frame_pipeline.h"
#include "vek_office/screens/studio/studio_tab.h"
#include "vek_office/widgets/theme.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <thread>
#include <time.h>

namespace {

// A page-like picture: bands of text-like strokes on white, some photos.
QByteArray frameBytes(const char *format, quint32 seed = 7)
{
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QRandomGenerator random(seed);
    for (int y = 20; y < 900; y += 22)
        for (int x = 40; x < 1400; x += int(random.bounded(30, 90)))
            p.fillRect(x, y, int(random.bounded(20, 70)), 10, QColor::fromHsv(0, 0, int(random.bounded(20, 120))));
    for (int i = 0; i < 4; ++i) {
        QLinearGradient g(0, 0, 300, 200);
        g.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 160, 220));
        g.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 200, 90));
        p.fillRect(100 + i * 320, 500, 280, 200, g);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, format == QByteArray("JPG") ? 80 : -1);
    return bytes;
}

const QSize kBox(1200, 750); // the view in device pixels

void BM_DecodeFitJpeg(benchmark::State &state)
{
    const QByteArray bytes = frameBytes("JPG");
    for (auto _ : state)
        benchmark::DoNotOptimize(vek::decodeFrame(bytes, kBox));
    state.counters["kB"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_DecodeFitJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodeFitPng(benchmark::State &state)
{
    const QByteArray bytes = frameBytes("PNG");
    for (auto _ : state)
        benchmark::DoNotOptimize(vek::decodeFrame(bytes, kBox));
    state.counters["kB"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_DecodeFitPng)->Unit(benchmark::kMillisecond);

// The view paints the fitted pixmap as it is.
void BM_PaintFrame(benchmark::State &state)
{
    vek::FrameView view;
    view.resize(1200, 750);
    view.setFrame(*vek::decodeFrame(frameBytes("JPG"), view.fitBox()));
    QImage target(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        view.render(&p);
    }
}
BENCHMARK(BM_PaintFrame)->Unit(benchmark::kMillisecond);

struct Office {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};
    Office()
    {
        // No engine answers here: thumbnails fail at once and show their camera.
        store.api = vek::VekApi(QStringLiteral("http://127.0.0.1:9"), QString());
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < 300; ++i) {
            vek::Json item{{"f", "ready/v" + std::to_string(i) + ".mp4"},
                           {"name", "Ролик номер " + std::to_string(i)},
                           {"project", "Кофейня"},
                           {"at", now - i * 3'600'000LL}};
            if (i % 3 == 0)
                item["review"] = {{"status", "approved"}};
            if (i % 10 == 0)
                item["type"] = "carousel";
            store.videos.append(vek::VideoItem::fromJson(item));
        }
    }
};

void BM_Grid300(benchmark::State &state)
{
    Office office;
    for (auto _ : state) {
        auto grid = std::make_unique<vek::VideoGrid>(office.store);
        grid->resize(820, 900);
        grid->choose(QStringLiteral("all"));
        grid->show();
        QImage target(grid->size(), QImage::Format_RGB32);
        QPainter p(&target);
        grid->render(&p);
        p.end();
        benchmark::DoNotOptimize(grid->tiles().size());
        state.PauseTiming();
        grid.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["items"] = 300;
}
BENCHMARK(BM_Grid300)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------------------
// The remote browser end to end.

// An engine whose browser makes a new frame every 50 ms. Asked with a wait, it holds the
// request until a frame newer than "after" exists (at most the wait), as the engine does;
// asked without one (the relay), it answers at once with the newest frame.
struct FrameEngine {
    static constexpr int periodMs = 50;
    const QList<QByteArray> pictures{frameBytes("JPG", 7), frameBytes("JPG", 8), frameBytes("JPG", 9)};
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::mutex lock;
    QList<qint64> askedAtMs; // when each frame request arrived
    std::atomic<bool> stopping = false;
    vektest::FakeHttpServer server; // last: it stops, and its handlers end, before the rest goes

    FrameEngine()
    {
        server.route("GET", "/api/browser/tabs",
                     vektest::Reply::json(R"({"running":true,"tabs":[{"id":"a","title":"Кофе","url":"https://a.example/"}]})"));
        server.route("GET", "/api/browser/frame", [this](const vektest::Recorded &request) {
            const QUrlQuery query(QString::fromUtf8(request.rawQuery));
            const qint64 after = query.queryItemValue(QStringLiteral("after")).toLongLong();
            const qint64 waitMs = query.queryItemValue(QStringLiteral("wait")).toLongLong();
            const qint64 arrived = sinceStartMs();
            {
                std::lock_guard guard(lock);
                askedAtMs.append(arrived);
            }
            qint64 seq = 1 + arrived / periodMs;
            while (seq <= after && sinceStartMs() < arrived + waitMs && !stopping) {
                std::this_thread::sleep_for(std::chrono::milliseconds(periodMs - sinceStartMs() % periodMs));
                seq = 1 + sinceStartMs() / periodMs;
            }
            if (seq <= after)
                return vektest::Reply::text("", 204);
            vektest::Reply reply = vektest::Reply::text(pictures.at(int(seq % pictures.size())));
            reply.contentType = "image/jpeg";
            reply.headers = {{"x-seq", QByteArray::number(seq)}};
            return reply;
        });
    }
    ~FrameEngine() { stopping = true; }
    qint64 sinceStartMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    QList<qint64> asked()
    {
        std::lock_guard guard(lock);
        return askedAtMs;
    }
};

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The UI thread's share of busy time: wall time minus the time its event loop slept
// waiting for events, and the thread's own processor time. The loop's sleep is measured
// only on Qt's own dispatcher (QT_NO_GLIB=1): glib's does not pair its signals around a
// sleep.
class LoopMeter {
public:
    static bool measuresSleep()
    {
        return !QByteArray(QAbstractEventDispatcher::instance()->metaObject()->className()).contains("Glib");
    }
    LoopMeter()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        m_links << QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { m_blockedAt.start(); });
        m_links << QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
            if (m_blockedAt.isValid())
                m_sleptNs += m_blockedAt.nsecsElapsed();
            m_blockedAt.invalidate();
        });
    }
    ~LoopMeter()
    {
        for (const QMetaObject::Connection &link : std::as_const(m_links))
            QObject::disconnect(link);
    }
    // Runs the event loop for ms; the busy share of that time, in percent.
    void run(int ms)
    {
        m_sleptNs = 0;
        const qint64 cpu = threadCpuNs();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        m_wallNs = wall.nsecsElapsed();
        m_cpuNs = threadCpuNs() - cpu;
    }
    double busyPercent() const { return 100.0 * double(m_wallNs - m_sleptNs) / double(m_wallNs); }
    double cpuPercent() const { return 100.0 * double(m_cpuNs) / double(m_wallNs); }
    double seconds() const { return double(m_wallNs) / 1e9; }

private:
    QList<QMetaObject::Connection> m_links;
    QElapsedTimer m_blockedAt;
    qint64 m_sleptNs = 0;
    qint64 m_wallNs = 1;
    qint64 m_cpuNs = 0;
};

// The page in a window as the app shows it, counting the frames that reach the view.
struct Watching {
    QTemporaryDir dir;
    vek::Prefs prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    vek::VekStore store{prefs};
    QWidget window;
    vek::BrowserPage *page = nullptr;
    int shown = 0;

    explicit Watching(const vek::VekApi &api)
    {
        store.api = api;
        auto *box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        page = new vek::BrowserPage(store, QStringLiteral("Аня"));
        box->addWidget(page);
        QObject::connect(page->decoder(), &vek::FrameDecoder::ready, page, [this] { ++shown; });
        window.resize(1280, 860);
        window.show();
        // Until the first frame is on screen.
        QElapsedTimer waited;
        waited.start();
        while (shown == 0 && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

void BM_BrowserDirect(benchmark::State &state)
{
    FrameEngine engine;
    Watching watching(vek::VekApi(engine.server.baseUrl(), QString()));
    LoopMeter meter;
    for (auto _ : state) {
        watching.shown = 0;
        meter.run(5'000);
        state.counters["frames_per_s"] = watching.shown / meter.seconds();
        if (LoopMeter::measuresSleep())
            state.counters["ui_busy_pct"] = meter.busyPercent();
        state.counters["ui_cpu_pct"] = meter.cpuPercent();
    }
}
BENCHMARK(BM_BrowserDirect)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_BrowserRelay(benchmark::State &state)
{
    FrameEngine engine;
    vektest::FakeRtdb db;
    const QString token = QStringLiteral("tok-bench");
    vektest::EngineBot bot(db, token, engine.server.baseUrl());
    vek::Relay::setDatabaseUrl(db.baseUrl());
    auto relay = std::make_shared<vek::Relay>(token);
    {
        Watching watching(vek::VekApi(vek::VekApi::relayBase(), token, relay));
        LoopMeter meter;
        for (auto _ : state) {
            watching.shown = 0;
            const qsizetype before = engine.asked().size();
            meter.run(9'000);
            const QList<qint64> asked = engine.asked().mid(before);
            qint64 shortest = std::numeric_limits<qint64>::max();
            for (qsizetype i = 1; i < asked.size(); ++i)
                shortest = std::min(shortest, asked[i] - asked[i - 1]);
            state.counters["frames_per_s"] = watching.shown / meter.seconds();
            state.counters["gap_ms"] = asked.size() > 1 ? double(asked.last() - asked.first()) / double(asked.size() - 1) : 0;
            state.counters["shortest_gap_ms"] = asked.size() > 1 ? double(shortest) : 0;
            if (LoopMeter::measuresSleep())
                state.counters["ui_busy_pct"] = meter.busyPercent();
            state.counters["ui_cpu_pct"] = meter.cpuPercent();
        }
    }
    relay->close();
    vek::Relay::setDatabaseUrl({});
}
BENCHMARK(BM_BrowserRelay)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2)->UseRealTime();

} // namespace
