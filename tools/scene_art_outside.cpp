// Paints the surroundings' pictures: the standing things (trees, houses, towers, cottages,
// garden things, cars) as seen by the scene's usual camera, and the seamless ground
// textures. Everything is drawn from code here; see scene_art.cpp for the bundle.
//
// A standing picture covers its footprint's screen width; its bottom edge is the
// footprint's front corner, so the painter draws in the same projection: yaw 45°, the
// pitch of the office view's start (or the cars' own, car_wheels.h).

#include "tools/art_kit.h"
#include "vek_office/office/car_wheels.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace {

using namespace art;

constexpr double kSide = 0.70710678;

QColor hex(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// The projection of one picture: world (x, height, z) about the footprint's centre.
struct Iso {
    double ppu = 1, ox = 0, oy = 0, s = 0.5774, c = 0.8165;
    QPointF p(double x, double y, double z) const
    {
        return {ox + ppu * kSide * (x - z), oy + ppu * (kSide * s * (x + z) - c * y)};
    }
};

// A transparent picture for a w by d footprint reaching up to height top.
struct Sprite {
    QImage image;
    Iso iso;
    QPainter p;

    Sprite(double w, double d, double top, int width)
    {
        iso.ppu = width / ((w + d) * kSide);
        const double below = iso.ppu * kSide * iso.s * (w + d) / 2;
        const int height = int(std::ceil(below * 2 + iso.ppu * iso.c * top + 4));
        iso.ox = width / 2.0;
        iso.oy = height - below;
        image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        p.begin(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
    }
    void poly(std::initializer_list<QPointF> points, const QBrush &brush)
    {
        p.setBrush(brush);
        p.drawPolygon(QPolygonF(QList<QPointF>(points)));
    }
    // A box: its top, right (+x) and front (+z) faces, shaded.
    void box(double x, double z, double w, double d, double y0, double y1, const QColor &col)
    {
        const double x0 = x - w / 2, x1 = x + w / 2, z0 = z - d / 2, z1 = z + d / 2;
        poly({iso.p(x1, y0, z0), iso.p(x1, y0, z1), iso.p(x1, y1, z1), iso.p(x1, y1, z0)}, tone(col, 0.84));
        poly({iso.p(x0, y0, z1), iso.p(x1, y0, z1), iso.p(x1, y1, z1), iso.p(x0, y1, z1)}, tone(col, 0.7));
        poly({iso.p(x0, y1, z0), iso.p(x1, y1, z0), iso.p(x1, y1, z1), iso.p(x0, y1, z1)}, col);
    }
    // A shaded ball, lit from the upper left.
    void ball(double x, double y, double z, double r, const QColor &col, double squash = 1)
    {
        const QPointF at = iso.p(x, y, z);
        const double rx = r * iso.ppu, ry = rx * squash;
        QRadialGradient g(at + QPointF(-0.35 * rx, -0.4 * ry), 1.3 * rx);
        g.setColorAt(0, tone(col, 1.22));
        g.setColorAt(0.55, col);
        g.setColorAt(1, tone(col, 0.66));
        p.setBrush(g);
        p.drawEllipse(at, rx, ry);
    }
    // Windows on the front (+z) and right (+x) faces of a box, in rows.
    void windows(double x, double z, double w, double d, double y0, double y1, const QColor &glass, double pitch = 2.8)
    {
        for (double r = y0 + 1.2; r + 1.1 < y1; r += pitch) {
            for (double a = x - w / 2 + 0.8; a + 1.1 < x + w / 2; a += 2)
                poly({iso.p(a, r, z + d / 2 + 0.01), iso.p(a + 1.1, r, z + d / 2 + 0.01),
                      iso.p(a + 1.1, r + 1.3, z + d / 2 + 0.01), iso.p(a, r + 1.3, z + d / 2 + 0.01)},
                     tone(glass, 0.92));
            for (double b = z - d / 2 + 0.8; b + 1.1 < z + d / 2; b += 2)
                poly({iso.p(x + w / 2 + 0.01, r, b), iso.p(x + w / 2 + 0.01, r, b + 1.1),
                      iso.p(x + w / 2 + 0.01, r + 1.3, b + 1.1), iso.p(x + w / 2 + 0.01, r + 1.3, b)},
                     glass);
        }
    }
    QImage done()
    {
        p.end();
        return image;
    }
};

// ---------------------------------------------------------------------------------------
// Plants

void crown(Sprite &s, std::uint32_t seed, const QColor &col, double scale, double base)
{
    s.box(0, 0, 0.26 * scale, 0.26 * scale, 0, base + 0.4, hex(0xFF7A5034));
    for (int i = 0; i < 7; ++i) {
        const double a = rnd(seed, i) * 6.283, r = 0.45 * scale * rnd(seed, i + 10);
        s.ball(r * std::cos(a), base + 0.45 * scale + 0.6 * scale * rnd(seed, i + 20), r * std::sin(a),
               (0.55 + 0.25 * rnd(seed, i + 30)) * scale, tone(col, 0.85 + 0.3 * rnd(seed, i + 40)));
    }
}

QImage tree(std::uint32_t seed, const QColor &col, double top = 3.5)
{
    Sprite s(2.2, 2.2, top, 256);
    crown(s, seed, col, 1.6, 1.2);
    return s.done();
}

QImage birch()
{
    Sprite s(2.2, 2.2, 3.6, 256);
    s.box(0, 0, 0.2, 0.2, 0, 2.2, hex(0xFFEDEBE4));
    for (int i = 0; i < 5; ++i)
        s.box(0, 0, 0.21, 0.21, 0.3 + 0.4 * i, 0.36 + 0.4 * i, hex(0xFF2E2B28));
    for (int i = 0; i < 8; ++i)
        s.ball(0.6 * (rnd(7, i) - 0.5), 2 + 1.2 * rnd(7, i + 9), 0.6 * (rnd(7, i + 18) - 0.5), 0.45,
               tone(hex(0xFF9CC66A), 0.85 + 0.3 * rnd(7, i + 27)));
    return s.done();
}

QImage pine()
{
    Sprite s(1.9, 1.9, 3.6, 256);
    s.box(0, 0, 0.22, 0.22, 0, 0.9, hex(0xFF6E4A33));
    for (int i = 0; i < 4; ++i) {
        const double y = 0.6 + 0.7 * i, r = 0.95 - 0.2 * i;
        const QPointF l = s.iso.p(-r * kSide, y, r * kSide), rr = s.iso.p(r * kSide, y, -r * kSide);
        const QPointF tip = s.iso.p(0, y + 1.3, 0), low = s.iso.p(r * kSide, y - 0.15, r * kSide);
        s.poly({l, low, rr, tip}, tone(hex(0xFF2F6B45), 0.9 + 0.08 * i));
        s.poly({low, rr, tip}, tone(hex(0xFF2F6B45), 0.72 + 0.08 * i));
    }
    return s.done();
}

QImage bush(std::uint32_t seed, const QColor &col, double r = 0.45)
{
    Sprite s(1.4, 1.4, 1.2, 256);
    for (int i = 0; i < 6; ++i)
        s.ball(0.5 * (rnd(seed, i) - 0.5), r + 0.3 * rnd(seed, i + 6), 0.5 * (rnd(seed, i + 12) - 0.5), r,
               tone(col, 0.85 + 0.3 * rnd(seed, i + 18)));
    return s.done();
}

QImage flowers()
{
    Sprite s(2.2, 2.2, 0.9, 256);
    const QColor petals[4] = {hex(0xFFE0533D), hex(0xFFF2C14E), hex(0xFFF5F5F2), hex(0xFFC77DD1)};
    for (int i = 0; i < 40; ++i) {
        const double x = 1.8 * (rnd(11, i) - 0.5), z = 1.8 * (rnd(11, i + 50) - 0.5);
        s.ball(x, 0.15, z, 0.16, hex(0xFF5E9B4A));
        s.ball(x, 0.35, z, 0.09, petals[i % 4]);
    }
    return s.done();
}

QImage rocks(int count, double size)
{
    Sprite s(1.4, 1.4, 1.0, 256);
    for (int i = 0; i < count; ++i)
        s.ball(0.7 * (rnd(5, i) - 0.5) * (count > 1), 0.12 * size, 0.7 * (rnd(5, i + 7) - 0.5) * (count > 1),
               size * (0.32 + 0.12 * rnd(5, i + 14)), tone(hex(0xFF9A9A94), 0.9 + 0.2 * rnd(5, i + 21)), 0.65);
    return s.done();
}

QImage reeds()
{
    Sprite s(1.3, 1.3, 1.8, 256);
    for (int i = 0; i < 18; ++i) {
        const double x = 0.9 * (rnd(3, i) - 0.5), z = 0.9 * (rnd(3, i + 20) - 0.5), h = 1 + 0.7 * rnd(3, i + 40);
        s.p.setPen(QPen(tone(hex(0xFF6E9A48), 0.8 + 0.3 * rnd(3, i + 60)), s.iso.ppu * 0.05, Qt::SolidLine, Qt::RoundCap));
        s.p.drawLine(s.iso.p(x, 0, z), s.iso.p(x + 0.1 * (rnd(3, i + 80) - 0.5), h, z));
        if (i % 3 == 0) {
            s.p.setPen(QPen(hex(0xFF7A5034), s.iso.ppu * 0.09, Qt::SolidLine, Qt::RoundCap));
            s.p.drawLine(s.iso.p(x, h - 0.35, z), s.iso.p(x, h - 0.1, z));
        }
    }
    return s.done();
}

QImage lily()
{
    Sprite s(1.6, 1.6, 0.3, 256);
    for (int i = 0; i < 3; ++i) {
        const QPointF at = s.iso.p(0.5 * (rnd(9, i) - 0.5), 0.02, 0.5 * (rnd(9, i + 3) - 0.5));
        const double r = s.iso.ppu * (0.35 - 0.06 * i);
        s.p.setBrush(tone(hex(0xFF4F9A4A), 0.9 + 0.1 * i));
        s.p.drawPie(QRectF(at.x() - r, at.y() - r * s.iso.s, 2 * r, 2 * r * s.iso.s), 30 * 16, 320 * 16);
    }
    s.ball(0, 0.12, 0, 0.12, hex(0xFFF2B8D0));
    return s.done();
}

QImage willow()
{
    Sprite s(2.8, 2.8, 3.6, 256);
    s.box(0, 0, 0.3, 0.3, 0, 2.4, hex(0xFF6E5038));
    s.p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        const double a = rnd(13, i) * 6.283, r = 0.3 + 1.0 * rnd(13, i + 60);
        const QPointF top = s.iso.p(0.4 * r * std::cos(a), 2.9 + 0.4 * rnd(13, i + 120), 0.4 * r * std::sin(a));
        const QPointF low = s.iso.p(r * std::cos(a), 0.5 + 0.6 * rnd(13, i + 180), r * std::sin(a));
        s.p.setPen(QPen(tone(hex(0xFF8DBA5A), 0.75 + 0.4 * rnd(13, i + 240)), s.iso.ppu * 0.16, Qt::SolidLine,
                        Qt::RoundCap));
        s.p.drawLine(top, low);
    }
    return s.done();
}

// ---------------------------------------------------------------------------------------
// Buildings

QImage house(int i)
{
    const QColor walls[4] = {hex(0xFFE8DCC8), hex(0xFFCFB9A0), hex(0xFFB8C4CF), hex(0xFFD9A38A)};
    const double H = 10 + 3 * i;
    Sprite s(7.5, 7, H + 1.2, 512);
    s.box(0, 0, 7.5, 7, 0, H, walls[i]);
    s.windows(0, 0, 7.5, 7, 0, H, hex(0xFF8FAECB));
    s.box(0, 0, 7.7, 7.2, H, H + 0.25, tone(walls[i], 0.8));
    s.box(1.2, -1.1, 2.2, 2, H + 0.25, H + 1.1, tone(walls[i], 0.75));
    s.box(-0.4, 3.45, 1.6, 0.2, 0, 2.2, hex(0xFF5A4636)); // the door
    return s.done();
}

QImage tower(int i)
{
    const QColor glass[4] = {hex(0xFF7FA3C6), hex(0xFF5C7C9E), hex(0xFF9DBDD9), hex(0xFF6A8A8F)};
    const double H = 30 + 6 * i;
    Sprite s(8.5, 8.5, H + 4, 512);
    s.box(0, 0, 8.5, 8.5, 0, H, glass[i]);
    for (double y = 1; y < H - 1; y += 1.6) {
        s.box(0, 0, 8.56, 8.56, y + 0.55, y + 0.75, tone(glass[i], 0.78));
    }
    s.box(0, 0, 5, 5, H, H + 2.2, tone(glass[i], 0.85));
    if (i % 2 == 0)
        s.box(0, 0, 0.25, 0.25, H + 2.2, H + 4, hex(0xFFB8BEC6));
    return s.done();
}

QImage cottage(int i)
{
    const QColor walls[4] = {hex(0xFFF2EEE6), hex(0xFFE7D3B5), hex(0xFFDDE3E8), hex(0xFFB9C7D6)};
    const QColor roof = i % 2 ? hex(0xFF8A5A43) : hex(0xFF5E6B78);
    Sprite s(10, 8.5, 8, 512);
    s.box(0, 0, 8, 6.4, 0, 4.4, walls[i]);
    s.windows(0, 0, 8, 6.4, -0.2, 4.4, hex(0xFF8FAECB), 2.4);
    // A pitched roof along x: ridge at z = 0.
    const double y0 = 4.4, y1 = 7.2, w = 4.4, d = 3.6;
    s.poly({s.iso.p(-w, y0, d), s.iso.p(w, y0, d), s.iso.p(w, y1, 0), s.iso.p(-w, y1, 0)}, tone(roof, 0.95));
    s.poly({s.iso.p(w, y0, -d), s.iso.p(w, y0, d), s.iso.p(w, y1, 0)}, tone(walls[i], 0.8));
    s.box(2.2, -1, 0.8, 0.8, 5.6, 7.8, hex(0xFF9A8A7A)); // the chimney
    s.box(-1.5, 3.25, 1.4, 0.15, 0, 2.2, hex(0xFF6A4A34));
    return s.done();
}

QImage yard(const QString &name)
{
    Sprite s(2.8, 2.8, 2.6, 256);
    if (name == QLatin1String("out_trampoline")) {
        for (int k = 0; k < 6; ++k) {
            const double a = k * 1.047;
            s.box(1.1 * std::cos(a), 1.1 * std::sin(a), 0.08, 0.08, 0, 0.7, hex(0xFF3A3F4A));
        }
        const QPointF at = s.iso.p(0, 0.7, 0);
        const double r = 1.25 * s.iso.ppu;
        s.p.setBrush(hex(0xFF2E9E6A));
        s.p.drawEllipse(at, r, r * s.iso.s);
        s.p.setBrush(hex(0xFF26282E));
        s.p.drawEllipse(at, 0.9 * r, 0.9 * r * s.iso.s);
    } else if (name == QLatin1String("out_bbq")) {
        s.box(0, 0, 0.1, 0.1, 0, 0.8, hex(0xFF3A3F4A));
        s.ball(0, 0.95, 0, 0.45, hex(0xFF2E3138), 0.7);
        s.ball(0.1, 1.45, 0.1, 0.05, hex(0xFFB8BEC6));
    } else if (name == QLatin1String("out_swing")) {
        for (const double x : {-1.0, 1.0}) {
            s.box(x, -0.35, 0.1, 0.1, 0, 2.1, hex(0xFFB98B5E));
            s.box(x, 0.35, 0.1, 0.1, 0, 2.1, hex(0xFFB98B5E));
        }
        s.box(0, 0, 2.2, 0.12, 2.1, 2.22, hex(0xFF8D6A48));
        s.p.setPen(QPen(hex(0xFF5A5650), s.iso.ppu * 0.03));
        s.p.drawLine(s.iso.p(-0.3, 2.1, 0), s.iso.p(-0.3, 0.5, 0));
        s.p.drawLine(s.iso.p(0.3, 2.1, 0), s.iso.p(0.3, 0.5, 0));
        s.p.setPen(Qt::NoPen);
        s.box(0, 0, 0.8, 0.35, 0.45, 0.52, hex(0xFFE0533D));
    } else {
        s.box(0, 0, 0.6, 0.6, 0, 0.5, hex(0xFFB0573A));
        s.ball(0, 1.0, 0, 0.5, hex(0xFF3F8F4E));
        s.ball(0, 1.75, 0, 0.35, hex(0xFF4E9A52));
    }
    return s.done();
}

// ---------------------------------------------------------------------------------------
// Cars: the projection of car_wheels.h, wheel wells left open for the scene's wheels.

QImage car(const vek::CarPicture &table, int model, bool front)
{
    const QColor bodies[3] = {hex(0xFFE0533D), hex(0xFF3D7BE0), hex(0xFFF5F5F2)};
    const QColor paint = bodies[std::clamp(model, 1, 3) - 1];
    const double s = vek::kCarSlope, c = std::sqrt(1 - s * s);
    QImage image(int(vek::kCarWidthPx), int(vek::kCarHeightPx), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Iso iso;
    iso.ppu = vek::kCarWidthPx / (6.5 * kSide);
    iso.ox = 224;
    iso.oy = 275;
    iso.s = s;
    iso.c = c;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const auto poly = [&](std::initializer_list<QPointF> points, const QColor &col) {
        p.setBrush(col);
        p.drawPolygon(QPolygonF(QList<QPointF>(points)));
    };
    // Body along z: x -0.95 .. 0.95, z -2.3 .. 2.3; the front of an "f" car is at +z.
    const auto box = [&](double x0, double x1, double z0, double z1, double y0, double y1, const QColor &col) {
        poly({iso.p(x1, y0, z0), iso.p(x1, y0, z1), iso.p(x1, y1, z1), iso.p(x1, y1, z0)}, tone(col, 0.86));
        poly({iso.p(x0, y0, z1), iso.p(x1, y0, z1), iso.p(x1, y1, z1), iso.p(x0, y1, z1)}, tone(col, 0.7));
        poly({iso.p(x0, y1, z0), iso.p(x1, y1, z0), iso.p(x1, y1, z1), iso.p(x0, y1, z1)}, col);
    };
    const double roof = model == 3 ? 1.55 : model == 2 ? 1.35 : 1.45;
    box(-0.95, 0.95, -2.3, 2.3, 0.18, 0.85, paint);
    const double c0 = model == 2 ? -1.3 : -1.0, c1 = model == 2 ? 1.3 : 0.9;
    box(-0.85, 0.85, c0, c1, 0.85, roof, tone(paint, 1.02));
    // Glass: the side windows and the windscreen.
    const QColor glass = hex(0xFF2B3A4C);
    poly({iso.p(0.86, 0.92, c0 + 0.15), iso.p(0.86, 0.92, c1 - 0.15), iso.p(0.86, roof - 0.08, c1 - 0.25),
          iso.p(0.86, roof - 0.08, c0 + 0.25)},
         glass);
    poly({iso.p(-0.75, 0.92, c1 + 0.01), iso.p(0.75, 0.92, c1 + 0.01), iso.p(0.75, roof - 0.08, c1 + 0.01),
          iso.p(-0.75, roof - 0.08, c1 + 0.01)},
         tone(glass, 1.2));
    // Lights at the visible end: headlights for a car coming on, tail lights going away.
    const QColor lamp = front ? hex(0xFFFFF3C4) : hex(0xFFE0533D);
    for (const double x : {-0.65, 0.65})
        poly({iso.p(x - 0.2, 0.55, 2.31), iso.p(x + 0.2, 0.55, 2.31), iso.p(x + 0.2, 0.72, 2.31),
              iso.p(x - 0.2, 0.72, 2.31)},
             lamp);
    // The wells: open where the wheels turn.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setBrush(Qt::black);
    for (const auto &w : table.wheels) {
        const QTransform frame(w[2], -s * w[2], 0, -w[3], w[0], w[1]);
        p.save();
        p.setTransform(frame, true);
        p.drawEllipse(QPointF(0, 0), 1.12, 1.12);
        p.restore();
    }
    p.end();
    return image;
}

// ---------------------------------------------------------------------------------------
// Ground textures: 256 px, seamless.

QImage texture(const QString &name)
{
    const std::uint32_t seed = seedOf(name);
    QImage img(256, 256, QImage::Format_RGB32);
    const auto noisy = [&](const QColor &base, double amount, int cells) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const double u = x / 256.0, v = y / 256.0;
                const double n = noise(seed, u, v, cells) * 0.6 + noise(seed + 1, u, v, cells * 4) * 0.4;
                img.setPixelColor(x, y, tone(base, 1 + (n - 0.5) * amount));
            }
    };
    if (name == QLatin1String("out_grass") || name == QLatin1String("out_lawn")) {
        noisy(name == QLatin1String("out_lawn") ? hex(0xFF9DCB85) : hex(0xFFA9CF95), 0.35, 8);
        grain(img, seed + 2, 0.25, 32, false);
    } else if (name == QLatin1String("out_meadow")) {
        noisy(hex(0xFFA3CC8E), 0.4, 4);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 60; ++i) {
            const QColor dots[3] = {hex(0xFFF5F5F2), hex(0xFFF2C14E), hex(0xFFE8A0C0)};
            p.setPen(Qt::NoPen);
            p.setBrush(dots[i % 3]);
            const double x = 8 + 240 * rnd(seed, i), y = 8 + 240 * rnd(seed, i + 100);
            p.drawEllipse(QPointF(x, y), 1.6, 1.6);
        }
    } else if (name == QLatin1String("out_asphalt")) {
        noisy(hex(0xFF5C6068), 0.18, 16);
        grain(img, seed + 2, 0.3, 64, false);
    } else if (name == QLatin1String("out_pavers") || name == QLatin1String("out_path")) {
        const bool path = name == QLatin1String("out_path");
        noisy(path ? hex(0xFFE6D3AE) : hex(0xFFD8D3CB), path ? 0.2 : 0.12, 8);
        if (!path) {
            // Offset rows of paving stones, 4 × 8 to a tile.
            QPainter p(&img);
            p.setPen(QPen(hex(0xFFB9B2A6), 2));
            for (int r = 0; r < 8; ++r) {
                p.drawLine(0, r * 32, 256, r * 32);
                for (int k = 0; k < 4; ++k) {
                    const int x = k * 64 + (r % 2) * 32;
                    p.drawLine(x, r * 32, x, r * 32 + 32);
                }
            }
        } else {
            grain(img, seed + 2, 0.35, 64, false);
        }
    } else if (name == QLatin1String("out_bank")) {
        noisy(hex(0xFFE3CFA0), 0.3, 8);
        grain(img, seed + 2, 0.2, 32, false);
    } else {
        // Water: soft ripples that wrap.
        const bool river = name == QLatin1String("out_river");
        const QColor base = river ? hex(0xFF5FB8D8) : hex(0xFF7FC3E6);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const double u = x / 256.0, v = y / 256.0;
                const double wave = 0.5 + 0.5 * std::sin(6.2832 * (2 * u + 3 * v) + 4 * noise(seed, u, v, 4));
                img.setPixelColor(x, y, tone(base, 0.92 + 0.16 * wave));
            }
    }
    return img;
}

bool save(const QImage &image, const QString &out, const QString &file, QStringList &files)
{
    const QString path = out + QStringLiteral("/outside/") + file;
    QDir().mkpath(QFileInfo(path).path());
    const bool jpeg = file.endsWith(QLatin1String(".jpg"));
    if (jpeg ? !image.save(path, "JPG", 88) : !art::savePng(image, path))
        return false;
    files.append(QStringLiteral("outside/") + file);
    return true;
}

} // namespace

bool paintOutside(const QString &out, QStringList &files)
{
    QList<std::pair<QString, QImage>> sprites;
    for (int i = 0; i < 4; ++i) {
        sprites.append({QStringLiteral("out_tower%1").arg(i + 1), tower(i)});
        sprites.append({QStringLiteral("out_house%1").arg(i + 1), house(i)});
        sprites.append({QStringLiteral("out_cottage%1").arg(i + 1), cottage(i)});
    }
    sprites.append({QStringLiteral("out_tree"), tree(21, hex(0xFF5DA552))});
    sprites.append({QStringLiteral("out_oak"), tree(22, hex(0xFF4A8A44), 3.8)});
    sprites.append({QStringLiteral("out_maple"), tree(23, hex(0xFFD9823B))});
    sprites.append({QStringLiteral("out_birch"), birch()});
    sprites.append({QStringLiteral("out_pine"), pine()});
    sprites.append({QStringLiteral("out_bush"), bush(31, hex(0xFF4E9A52))});
    sprites.append({QStringLiteral("out_topiary"), yard(QStringLiteral("out_topiary"))});
    sprites.append({QStringLiteral("out_rock"), rocks(1, 1.4)});
    sprites.append({QStringLiteral("out_stones"), rocks(4, 0.7)});
    sprites.append({QStringLiteral("out_flowers"), flowers()});
    sprites.append({QStringLiteral("out_reeds"), reeds()});
    sprites.append({QStringLiteral("out_lily"), lily()});
    sprites.append({QStringLiteral("out_willow"), willow()});
    for (const char *thing : {"out_trampoline", "out_bbq", "out_swing"})
        sprites.append({QLatin1String(thing), yard(QLatin1String(thing))});
    for (const vek::CarPicture &table : vek::kCarPictures) {
        const QString name = QLatin1String(table.name);
        sprites.append({name, car(table, name.at(7).digitValue(), name.endsWith(QLatin1Char('f')))});
    }
    for (const auto &[name, image] : std::as_const(sprites))
        if (!save(image, out, name + QStringLiteral(".png"), files))
            return false;
    for (const char *name : {"out_grass", "out_asphalt", "out_pavers", "out_path", "out_water", "out_meadow",
                             "out_river", "out_bank", "out_lawn"})
        if (!save(texture(QLatin1String(name)), out, QLatin1String(name) + QStringLiteral(".jpg"), files))
            return false;
    return true;
}
