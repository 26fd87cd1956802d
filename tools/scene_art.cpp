// Paints the office scene's pictures: a tileable texture for every floor of the furniture
// catalogue and an abstract picture for every wall-art entry, all from code, the same
// pixels on every run. The build runs it and bundles its output as the resource ":/scene":
//
//     vek_scene_art <output folder>
//
// writes furniture/floor_<id>.jpg, art/<id>.jpg, clients/c<look>.png (scene_clients.cpp),
// the surroundings' pictures under outside/ (scene_art_outside.cpp), beside each PNG picture
// its smaller levels (outside/out_tower1@128.png and so on), LICENSE.md and scene_art.qrc
// there.

#include "scene_clients.h"
#include "tools/art_kit.h"
#include "vek_office/office/furniture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using namespace art;

constexpr int kTex = 256;  // floor textures: 256 px, tiling
constexpr int kArtW = 256; // wall art: 256 × 192

struct Wood {
    QColor base;
    int rows; // planks across the tile
};

QImage planks(const QString &id, const Wood &w)
{
    const std::uint32_t seed = seedOf(id);
    QImage img(kTex, kTex, QImage::Format_RGB32);
    const int h = kTex / w.rows;
    for (int r = 0; r < w.rows; ++r) {
        // Each row is split into two boards at a place of its own; the seams wrap.
        const int cut = int(rnd(seed, r) * kTex);
        for (int part = 0; part < 2; ++part) {
            const double f = 0.86 + rnd(seed, 100 + r * 2 + part) * 0.24;
            const QColor c = tone(w.base, f);
            for (int y = r * h; y < (r + 1) * h; ++y)
                for (int x = 0; x < kTex; ++x) {
                    const int local = ((x - cut) % kTex + kTex) % kTex;
                    if ((local < kTex / 2) == (part == 0))
                        img.setPixelColor(x, y, c);
                }
        }
    }
    // Grain along the boards, then the seams.
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const double u = double(x) / kTex, v = double(y) / kTex;
            const double g = noise(seed + 7, u, v, 32) * 0.5 + noise(seed + 9, u, v, 4) * 0.5;
            const double streak = 0.5 + 0.5 * std::sin((v * 64 + g * 6) * M_PI);
            img.setPixelColor(x, y, tone(img.pixelColor(x, y), 0.93 + streak * 0.1));
        }
    QPainter p(&img);
    p.setPen(QPen(tone(w.base, 0.55), 1.2));
    for (int r = 0; r < w.rows; ++r) {
        p.drawLine(QPointF(0, r * h + 0.5), QPointF(kTex, r * h + 0.5));
        const int cut = int(rnd(seed, r) * kTex);
        for (int k : {cut, (cut + kTex / 2) % kTex})
            p.drawLine(QPointF(k + 0.5, r * h), QPointF(k + 0.5, (r + 1) * h));
    }
    return img;
}

// Herringbone, basket and block parquet from small staves.
QImage parquet(const QString &id, const QColor &base, const QString &kind)
{
    const std::uint32_t seed = seedOf(id);
    QImage img(kTex, kTex, QImage::Format_RGB32);
    img.fill(tone(base, 0.6));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tone(base, 0.6), 1));
    int n = 0;
    auto stave = [&](const QPolygonF &poly) {
        p.setBrush(tone(base, 0.85 + rnd(seed, n++) * 0.28));
        for (int dx : {-kTex, 0, kTex})
            for (int dy : {-kTex, 0, kTex})
                p.drawPolygon(poly.translated(dx, dy));
    };
    if (kind == QLatin1String("herring")) {
        const double s = 16; // stave width; length 4 s
        for (int col = -1; col < kTex / (2 * s) + 1; ++col)
            for (int row = -2; row < kTex / s + 2; ++row) {
                const double x = col * 2 * s, y = row * s * 2;
                stave(QPolygonF({QPointF(x, y), QPointF(x + s, y + s), QPointF(x + s, y + 4 * s - s * 0), QPointF(x, y + 3 * s)}));
                stave(QPolygonF({QPointF(x + s, y + s), QPointF(x + 2 * s, y), QPointF(x + 2 * s, y + 3 * s), QPointF(x + s, y + 4 * s)}));
            }
    } else if (kind == QLatin1String("basket") || kind == QLatin1String("weave")) {
        const int cell = kind == QLatin1String("basket") ? 64 : 32;
        const int strips = kind == QLatin1String("basket") ? 3 : 2;
        for (int cx = 0; cx < kTex / cell; ++cx)
            for (int cy = 0; cy < kTex / cell; ++cy)
                for (int k = 0; k < strips; ++k) {
                    const double w = double(cell) / strips;
                    if ((cx + cy) % 2 == 0)
                        stave(QPolygonF(QRectF(cx * cell, cy * cell + k * w, cell, w)));
                    else
                        stave(QPolygonF(QRectF(cx * cell + k * w, cy * cell, w, cell)));
                }
    } else { // blocks
        for (int cx = 0; cx < 8; ++cx)
            for (int cy = 0; cy < 8; ++cy)
                stave(QPolygonF(QRectF(cx * 32, cy * 32, 32, 32)));
    }
    p.end();
    grain(img, seed, 0.12, 16, true);
    return img;
}

QImage tiles(const QString &id, const QColor &a, const QColor &b, int count, const QString &kind)
{
    const std::uint32_t seed = seedOf(id);
    QImage img(kTex, kTex, QImage::Format_RGB32);
    const QColor grout = tone(a, 0.7);
    img.fill(grout);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double s = double(kTex) / count;
    int n = 0;
    for (int cx = 0; cx < count; ++cx)
        for (int cy = 0; cy < count; ++cy) {
            const bool odd = (cx + cy) % 2;
            QColor c = kind == QLatin1String("checker") && odd ? b : a;
            if (kind == QLatin1String("mosaic"))
                c = QColor::fromHsv(int(rnd(seed, n) * 60 + 170) % 360, 90 + int(rnd(seed, n + 1) * 90),
                                    150 + int(rnd(seed, n + 2) * 90));
            else if (kind == QLatin1String("stone") || kind == QLatin1String("slate"))
                c = tone(a, 0.82 + rnd(seed, n) * 0.3);
            ++n;
            p.setBrush(c);
            if (kind == QLatin1String("diamond")) {
                const QPointF m(cx * s + s / 2, cy * s + s / 2);
                p.setBrush(odd ? b : a);
                p.drawRect(QRectF(cx * s + 1, cy * s + 1, s - 2, s - 2));
                p.setBrush(odd ? a : b);
                p.drawPolygon(QPolygonF({m + QPointF(0, -s / 3), m + QPointF(s / 3, 0), m + QPointF(0, s / 3), m + QPointF(-s / 3, 0)}));
            } else {
                p.drawRect(QRectF(cx * s + 1, cy * s + 1, s - 2, s - 2));
            }
        }
    p.end();
    grain(img, seed, kind == QLatin1String("slate") ? 0.3 : 0.1, 8, false);
    return img;
}

QImage stoneLike(const QString &id, const QColor &base, double veins)
{
    const std::uint32_t seed = seedOf(id);
    QImage img(kTex, kTex, QImage::Format_RGB32);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const double u = double(x) / kTex, v = double(y) / kTex;
            const double n = noise(seed, u, v, 4) * 0.5 + noise(seed + 1, u, v, 8) * 0.3 + noise(seed + 2, u, v, 32) * 0.2;
            double f = 0.9 + n * 0.2;
            if (veins > 0) {
                const double line = std::abs(std::sin((u + v + n * 1.5) * 2 * M_PI * 2));
                f -= veins * std::pow(1 - line, 12);
            }
            img.setPixelColor(x, y, tone(base, f));
        }
    return img;
}

QImage carpet(const QString &id, const QColor &a, const QColor &b, const QString &kind)
{
    const std::uint32_t seed = seedOf(id);
    QImage img(kTex, kTex, QImage::Format_RGB32);
    img.fill(a);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(b);
    if (kind == QLatin1String("dots")) {
        for (int cx = 0; cx < 8; ++cx)
            for (int cy = 0; cy < 8; ++cy)
                p.drawEllipse(QPointF(cx * 32 + 16 + (cy % 2) * 16, cy * 32 + 16), 4, 4);
        p.drawEllipse(QPointF(0, 16), 4, 4);
    } else if (kind == QLatin1String("squares")) {
        for (int cx = 0; cx < 4; ++cx)
            for (int cy = 0; cy < 4; ++cy) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(b, 4));
                p.drawRect(QRectF(cx * 64 + 12, cy * 64 + 12, 40, 40));
            }
    } else if (kind == QLatin1String("checks")) {
        for (int cx = 0; cx < 4; ++cx)
            for (int cy = 0; cy < 4; ++cy)
                if ((cx + cy) % 2)
                    p.drawRect(QRectF(cx * 64, cy * 64, 64, 64));
    } else if (kind == QLatin1String("stripe")) {
        for (int k = 0; k < 8; ++k)
            p.drawRect(QRectF(k * 32, 0, 12, kTex));
    }
    p.end();
    // The pile: fine speckle.
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const double f = 0.9 + rnd(seed, std::uint32_t(y * kTex + x)) * 0.12
                             + (noise(seed, double(x) / kTex, double(y) / kTex, 8) - 0.5) * 0.08;
            img.setPixelColor(x, y, tone(img.pixelColor(x, y), f));
        }
    return img;
}

QImage floorTexture(const QString &id)
{
    const auto c = [](quint32 rgb) { return QColor::fromRgb(rgb); };
    // Boards
    const QHash<QString, Wood> woods = {
        {QStringLiteral("planks"), {c(0xB98A5E), 6}},    {QStringLiteral("wood"), {c(0xC49A6C), 5}},
        {QStringLiteral("laminate"), {c(0xD8C09C), 6}},  {QStringLiteral("honey"), {c(0xD29A52), 6}},
        {QStringLiteral("darkwood"), {c(0x6E4A33), 5}},  {QStringLiteral("oak"), {c(0xC8A478), 6}},
        {QStringLiteral("whitewood"), {c(0xE6DCCB), 6}}, {QStringLiteral("oak_ash"), {c(0xB8AD9C), 6}},
        {QStringLiteral("walnut"), {c(0x7A5236), 5}},    {QStringLiteral("mahogany"), {c(0x8C3F2B), 5}},
        {QStringLiteral("cherry"), {c(0xA65E3C), 6}},    {QStringLiteral("rustic"), {c(0x9C7A55), 4}},
        {QStringLiteral("oak_dark"), {c(0x5E4330), 6}},  {QStringLiteral("wenge"), {c(0x4A3528), 6}},
    };
    if (woods.contains(id))
        return planks(id, woods.value(id));
    if (id == QLatin1String("parquet"))
        return parquet(id, c(0xB98552), QStringLiteral("herring"));
    if (id == QLatin1String("herring_light"))
        return parquet(id, c(0xD9BE94), QStringLiteral("herring"));
    if (id == QLatin1String("classic"))
        return parquet(id, c(0xA8743F), QStringLiteral("weave"));
    if (id == QLatin1String("weave"))
        return parquet(id, c(0xB0804E), QStringLiteral("weave"));
    if (id == QLatin1String("basket"))
        return parquet(id, c(0xBF915E), QStringLiteral("basket"));
    if (id == QLatin1String("blocks"))
        return parquet(id, c(0xB48250), QStringLiteral("blocks"));
    if (id == QLatin1String("tiles"))
        return tiles(id, c(0xD9D4CC), c(0xD9D4CC), 4, QStringLiteral("plain"));
    if (id == QLatin1String("whitetile"))
        return tiles(id, c(0xF2F0EC), c(0xF2F0EC), 4, QStringLiteral("plain"));
    if (id == QLatin1String("checker"))
        return tiles(id, c(0xEDEAE4), c(0x34363B), 4, QStringLiteral("checker"));
    if (id == QLatin1String("diamond"))
        return tiles(id, c(0xE9E2D6), c(0x8D6E57), 4, QStringLiteral("diamond"));
    if (id == QLatin1String("stone"))
        return tiles(id, c(0xB9B1A4), c(0xB9B1A4), 2, QStringLiteral("stone"));
    if (id == QLatin1String("mosaic"))
        return tiles(id, c(0x7FA9B8), c(0x7FA9B8), 16, QStringLiteral("mosaic"));
    if (id == QLatin1String("slate"))
        return tiles(id, c(0x5B5F66), c(0x5B5F66), 2, QStringLiteral("slate"));
    if (id == QLatin1String("concrete"))
        return stoneLike(id, c(0xB5B2AC), 0);
    if (id == QLatin1String("marble"))
        return stoneLike(id, c(0xEDEAE6), 0.35);
    const QHash<QString, std::pair<quint32, quint32>> carpets = {
        {QStringLiteral("carpet"), {0x8E8B86, 0}},          {QStringLiteral("carpet_grey"), {0x9A9A9A, 0}},
        {QStringLiteral("carpet_beige"), {0xCDBB9F, 0}},    {QStringLiteral("carpet_blue"), {0x5E7FA8, 0}},
        {QStringLiteral("carpet_red"), {0xA84B45, 0}},      {QStringLiteral("carpet_sand"), {0xD6C39A, 0}},
        {QStringLiteral("carpet_white"), {0xECE8E0, 0}},    {QStringLiteral("carpet_terra"), {0xC0714F, 0}},
        {QStringLiteral("carpet_dots"), {0x6F7C8C, 0xD9DEE4}}, {QStringLiteral("carpet_squares"), {0x8A7D6C, 0xC9BBA5}},
        {QStringLiteral("carpet_navy"), {0x2E3B5C, 0x42527A}}, {QStringLiteral("carpet_green"), {0x4F6E4B, 0x6A8C62}},
        {QStringLiteral("carpet_stripe"), {0x587A55, 0x7B9C6F}},
    };
    const auto cp = carpets.value(id, {0x999999, 0});
    QString kind = QStringLiteral("plain");
    if (id == QLatin1String("carpet_dots"))
        kind = QStringLiteral("dots");
    else if (id == QLatin1String("carpet_squares"))
        kind = QStringLiteral("squares");
    else if (id == QLatin1String("carpet_navy") || id == QLatin1String("carpet_green"))
        kind = QStringLiteral("checks");
    else if (id == QLatin1String("carpet_stripe"))
        kind = QStringLiteral("stripe");
    return carpet(id, c(cp.first), c(cp.second), kind);
}

// An abstract picture for a wall-art entry: a palette and a composition from its id.
QImage artPicture(const QString &id, int index)
{
    const std::uint32_t seed = seedOf(id);
    QImage img(kArtW, kArtW * 3 / 4, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int hue = int(rnd(seed, 1) * 360);
    auto col = [&](int k, int s, int v) { return QColor::fromHsv((hue + k) % 360, s, v); };
    const double W = img.width(), H = img.height();
    if (id == QLatin1String("square")) {
        img.fill(QColor(0xF1ECE2));
        p.fillRect(QRectF(W * 0.2, H * 0.14, W * 0.6, H * 0.72), QColor(0x141414));
        return img;
    }
    QLinearGradient sky(0, 0, 0, H);
    sky.setColorAt(0, col(0, 120, 230));
    sky.setColorAt(1, col(40, 90, 160));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    switch (index % 5) {
    case 0: // swirls
        for (int k = 0; k < 14; ++k) {
            p.setBrush(col(180 + k * 7, 160, 200 + int(rnd(seed, k) * 55)));
            p.drawEllipse(QPointF(rnd(seed, 10 + k) * W, rnd(seed, 30 + k) * H * 0.7), 6 + rnd(seed, 50 + k) * 16,
                          6 + rnd(seed, 50 + k) * 16);
        }
        break;
    case 1: { // waves
        for (int k = 0; k < 5; ++k) {
            QPainterPath wave;
            const double y = H * (0.45 + k * 0.11);
            wave.moveTo(0, H);
            wave.lineTo(0, y);
            for (int x = 0; x <= 16; ++x)
                wave.lineTo(W * x / 16, y + std::sin(x * 0.9 + k + rnd(seed, k) * 6) * H * 0.05);
            wave.lineTo(W, H);
            p.setBrush(col(190 + k * 10, 150, 120 + k * 25));
            p.drawPath(wave);
        }
        break;
    }
    case 2: // a figure
        p.setBrush(col(20, 80, 60));
        p.drawRect(QRectF(0, 0, W, H));
        p.setBrush(col(30, 60, 220));
        p.drawEllipse(QPointF(W / 2, H * 0.42), W * 0.13, H * 0.2);
        p.setBrush(col(200, 150, 150));
        p.drawRoundedRect(QRectF(W * 0.3, H * 0.6, W * 0.4, H * 0.45), 30, 30);
        break;
    case 3: // fields
        for (int k = 0; k < 6; ++k) {
            p.setBrush(col(60 + k * 15, 140, 150 + k * 15));
            p.drawRect(QRectF(0, H * (0.5 + k * 0.09), W, H * 0.1));
        }
        p.setBrush(col(40, 200, 250));
        p.drawEllipse(QPointF(W * (0.2 + rnd(seed, 3) * 0.6), H * 0.25), 18, 18);
        break;
    default: // blocks
        for (int k = 0; k < 9; ++k) {
            p.setBrush(col(k * 40, 170, 170 + int(rnd(seed, k) * 80)));
            p.drawRect(QRectF(rnd(seed, 60 + k) * W * 0.8, rnd(seed, 80 + k) * H * 0.8, W * 0.25, H * 0.25));
        }
        break;
    }
    p.end();
    return img;
}

bool save(const QImage &image, const QString &path, QStringList &files, const QString &root)
{
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path, "JPG", 88))
        return false;
    files.append(QDir(root).relativeFilePath(path));
    return true;
}

// Writes beside each painted PNG picture the levels the scene decodes it at when it is drawn
// smaller, read from the saved file as the scene would read them, so that drawing small
// decodes a small file. Adds their paths, relative to out, to files.
bool saveLevels(const QString &out, QStringList &files)
{
    const QSet<QString> painted(files.cbegin(), files.cend());
    for (const Furn::ImageFile &f : Furn::imageFiles()) {
        if (!painted.contains(f.file) || Furn::levelFile(f.file, f.width).isEmpty())
            continue;
        const QString path = out + QLatin1Char('/') + f.file;
        for (const QSize level : Furn::levelSizes(Furn::fullSizeOf(QImageReader(path).size(), f.width))) {
            QImageReader reader(path);
            const QString file = Furn::levelFile(f.file, level.width());
            const QImage image = Furn::readAt(reader, level);
            if (image.isNull() || !art::savePng(image, out + QLatin1Char('/') + file))
                return false;
            files.append(file);
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        QTextStream(stderr) << "usage: vek_scene_art <output folder>\n";
        return 2;
    }
    const QString out = app.arguments().at(1);
    QStringList files;
    for (const Furn::FurnItem &f : Furn::floors()) {
        const auto key = f.asset();
        if (key && !save(floorTexture(f.id), out + QStringLiteral("/furniture/") + *key + QStringLiteral(".jpg"), files, out))
            return 1;
    }
    int i = 0;
    for (const Furn::ArtEntry &a : Furn::art())
        if (!save(artPicture(a.id, i++), out + QStringLiteral("/art/") + a.id + QStringLiteral(".jpg"), files, out))
            return 1;
    if (!paintClients(out, files))
        return 1;

    if (!paintOutside(out, files) || !saveLevels(out, files))
        return 1;

    QFile licence(out + QStringLiteral("/LICENSE.md"));
    if (!licence.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    licence.write("The scene pictures in this folder are painted by tools/scene_art.cpp of Vekmora at build\n"
                  "time: original work of the project, dedicated to the public domain under CC0 1.0 Universal\n"
                  "(https://creativecommons.org/publicdomain/zero/1.0/).\n");
    licence.close();
    files.append(QStringLiteral("LICENSE.md"));

    QFile qrc(out + QStringLiteral("/scene_art.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream s(&qrc);
    s << "<RCC>\n  <qresource prefix=\"/scene\">\n";
    for (const QString &f : std::as_const(files))
        s << "    <file>" << f << "</file>\n";
    s << "  </qresource>\n</RCC>\n";
    return 0;
}
