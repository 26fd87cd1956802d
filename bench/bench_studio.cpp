// Studio benchmarks. Goals: a 1440x900 browser frame decoded and fitted under 8 ms (JPEG)
// and 25 ms (PNG), off the UI thread; painting a fitted frame under 3 ms; the video grid
// of 300 items built, laid out and painted under 40 ms, fetching thumbnails only for the
// tiles on screen.

#include "vek_office/core/records/video_item.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/studio/browser_page.h"
#include "vek_office/screens/studio/frame_pipeline.h"
#include "vek_office/screens/studio/studio_tab.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A page-like picture: bands of text-like strokes on white, some photos.
QByteArray frameBytes(const char *format)
{
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QRandomGenerator random(7);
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

} // namespace
