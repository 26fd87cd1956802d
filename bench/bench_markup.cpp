// The markup page over a 2048 x 1536 picture with 200 finished strokes: the repaint after
// one more point of the stroke being drawn (the picture and the finished strokes come
// from cached layers), a cold repaint that builds those layers, and the finished picture
// (render and PNG) that Done hands back.

#include "vek_office/screens/media/markup_page.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace vek;

namespace {

QImage picture()
{
    QImage image(2048, 1536, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 2048, 1536);
    sky.setColorAt(0, QColor(0x2E, 0x4A, 0x8C));
    sky.setColorAt(1, QColor(0xF2, 0xA6, 0x5A));
    painter.fillRect(image.rect(), sky);
    return image;
}

QList<MarkStroke> strokes(int count)
{
    QRandomGenerator random(7);
    QList<MarkStroke> out;
    for (int s = 0; s < count; ++s) {
        MarkStroke stroke;
        stroke.color = MarkupPage::palette()[s % 6];
        stroke.width = MarkupPage::widths()[s % 3].first;
        QPointF p(random.generateDouble(), random.generateDouble());
        for (int i = 0; i < 40; ++i) {
            p += QPointF(random.generateDouble() * 0.02 - 0.01, random.generateDouble() * 0.02 - 0.01);
            stroke.points << QPointF(std::clamp(p.x(), 0.0, 1.0), std::clamp(p.y(), 0.0, 1.0));
        }
        out << stroke;
    }
    return out;
}

// A canvas the size of a laptop window's page, with its picture and strokes.
struct Scene {
    MarkupCanvas canvas;
    QImage target{QSize(1280, 760), QImage::Format_ARGB32_Premultiplied};
    Scene()
    {
        canvas.resize(target.size());
        canvas.setAttribute(Qt::WA_DontShowOnScreen);
        canvas.show();
        canvas.setImage(picture());
        canvas.strokes = strokes(200);
    }
    void paint() { canvas.render(&target); }
};

void BM_MarkupPoint(benchmark::State &state)
{
    Scene scene;
    scene.paint(); // layers built once
    const QRectF d = scene.canvas.display();
    scene.canvas.pointerDown();
    scene.canvas.scaleStart(d.center(), 1);
    int i = 0;
    for (auto _ : state) {
        scene.canvas.scaleUpdate(d.center() + QPointF(i % 300, (i / 300) % 200), 1, 1);
        scene.paint();
        ++i;
    }
}
BENCHMARK(BM_MarkupPoint)->Unit(benchmark::kMillisecond);

void BM_MarkupColdRepaint(benchmark::State &state)
{
    Scene scene;
    for (auto _ : state) {
        scene.canvas.dropLayers();
        scene.paint();
    }
}
BENCHMARK(BM_MarkupColdRepaint)->Unit(benchmark::kMillisecond);

void BM_MarkupDone(benchmark::State &state)
{
    const QImage image = picture();
    const QList<MarkStroke> all = strokes(200);
    for (auto _ : state) {
        const QImage result = MarkupPage::render(image, all);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        result.save(&buffer, "PNG", MarkupPage::pngQuality);
        benchmark::DoNotOptimize(png.size());
    }
}
BENCHMARK(BM_MarkupDone)->Unit(benchmark::kMillisecond);

} // namespace
