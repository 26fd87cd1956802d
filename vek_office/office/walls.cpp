// The office's two solid walls, at the back (behind z = 0) and on the left (left of
// x = 0), in the office's wall style; their inner faces carry a pattern, a skirting,
// windows onto the surroundings, the wall pictures and the office's name plate. The front
// and right sides stay open so the camera looks into the rooms.
//
// A face is drawn in face units: hundredths of a world unit along the wall (local x) and
// downward (local y; the floor is y = 0, the wall's top y = -340).
//
// The scenery hash _h lives here too: the one randomness of the scene (window views now,
// the surroundings later).

#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/raster_fill.h"

#include <QLinearGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace vek {

namespace {

constexpr double kBackFace = -0.672; // the back face's plane z and its start along x
constexpr double kLeftFace = -0.672; // the left face's plane x
constexpr double kLeftStart = -0.675; // where the left face starts along z

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The wall is light when its colour's relative luminance is above 0.35.
bool lightWall(quint32 argb)
{
    const QColor c = QColor::fromRgba(argb);
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue()) > 0.35;
}

// Half-width of a window, the room a picture keeps from it.
double windowHalf(const QString &kind)
{
    if (kind == QLatin1String("panorama"))
        return 2.2;
    if (kind == QLatin1String("arch"))
        return 1;
    if (kind == QLatin1String("round"))
        return 0.78;
    if (kind == QLatin1String("none"))
        return 0;
    return 1.6;
}

QColor alpha(quint32 rgb, double a)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(a);
    return c;
}

} // namespace

double OfficePainter::_h(qint64 n)
{
    const double x = std::sin(double(n) * 12.9898 + 78.233) * 43758.5453;
    return x - std::floor(x);
}

QString OfficePainter::_outKind() const
{
    const Json *outside = member(office.style(), "outside");
    return outside ? textFormOf(*outside) : QStringLiteral("city");
}

void OfficePainter::_walls(double a, double b)
{
    // 1, 2. The two wall boxes in the wall style's colour.
    const Json *wallId = member(office.style(), "wall");
    const Furn::WallStyle &style = Furn::wall(wallId ? *wallId : Json());
    const QColor wall = k(style.color);
    _box(wall, (a - 0.025) / 2, -0.85, a + 2.025, 3.4, 0.35, 1.7);
    _box(wall, -0.85, (b - 0.675) / 2 + 0.5, 0.35, 3.4, b + 1.675, 1.7);

    // 3. A plan view shows the boxes only.
    if (!(cam.cosPitch > 0.05))
        return;

    // 4. The window kind.
    const Json *windows = member(office.style(), "windows");
    const QString kind = windows ? textFormOf(*windows) : QStringLiteral("classic");

    // 5-7. Window centres.
    const auto [backWindows, leftWindows] = _windowCentres(a, b);

    // 8. Pictures, and their tap targets for the office view. A bare building leaves them
    // to _wallArt; its windows give way to where they hung when a drag began.
    const QList<PlacedArt> art = _layArt(Furn::artPins(office.style()), backWindows, leftWindows, a, b);
    if (ownOffice && !bareWalls)
        _artTargets(art, a, b);
    const std::optional<Json> &held = sceneState().heldArt;
    const QList<PlacedArt> hung =
        bareWalls && held ? _layArt(Furn::artPins(Json{{"art", *held}}), backWindows, leftWindows, a, b) : art;
    QList<std::pair<double, QString>> backArt, leftArt;
    for (const PlacedArt &p : hung)
        (p.back ? backArt : leftArt).append({p.at, p.id});

    // A window gives way to a picture hanging near it.
    const double m = windowHalf(kind);
    auto clear = [m](const QList<double> &centres, const QList<std::pair<double, QString>> &pictures) {
        QList<double> out;
        for (const double w : centres) {
            const bool blocked = std::any_of(pictures.cbegin(), pictures.cend(), [&](const auto &p) {
                return std::abs(p.first - w) < m + 0.72;
            });
            if (!blocked)
                out.append(w);
        }
        return out;
    };

    // 9, 10. The faces that turn toward the camera.
    const QList<std::pair<double, QString>> none;
    if (cam.cosYaw > 0.02)
        _wallFace(true, style, clear(backWindows, backArt), kind, bareWalls ? none : backArt, kBackFace, a + 1);
    if (cam.sinYaw > 0.02)
        _wallFace(false, style, clear(leftWindows, leftArt), kind, bareWalls ? none : leftArt, kLeftStart, b + 1);

    // 11. The office's name plate.
    if (cam.cosYaw > 0.1 && cam.zoom > 9)
        _sign(a);
}

std::pair<QList<double>, QList<double>> OfficePainter::_windowCentres(double a, double b) const
{
    // Every 5 units from 3, clear of the director's room; a room on the left wall gets one
    // window in its middle (on the back wall the office's plate stands over it instead).
    const Dept *dir = office.depts().find(QStringLiteral("dir"));
    const bool dirBack = dir && dir->y < 0.5;
    const bool dirLeft = dir && dir->x < 0.5;
    QList<double> back, left;
    for (int i = 0; 3 + 5.0 * i < a; ++i) {
        const double x = 3 + 5.0 * i;
        if (!(dirBack && x + 2.2 > dir->x && x - 2.2 < dir->x + dir->w))
            back.append(x);
    }
    for (int i = 0; 3 + 5.0 * i < b; ++i) {
        const double z = 3 + 5.0 * i;
        if (!(dirLeft && z + 2.2 > dir->y && z - 2.2 < dir->y + dir->h))
            left.append(z);
    }
    if (dirLeft)
        left.append(dir->y + dir->h / 2);
    return {back, left};
}

void OfficePainter::_wallFace(bool back, const Furn::WallStyle &style, const QList<double> &windows,
                              const QString &kind, const QList<std::pair<double, QString>> &pictures, double start,
                              double end)
{
    const double len = (end - start) * 100;
    const bool light = lightWall(style.color);
    _onFace(back, [&] {
        // 2. The pattern.
        const bool brick = style.pattern == QLatin1String("brick");
        const QColor mortar = alpha(light ? 0xFF9F968Au : 0xFFEDE3D6u, dark() ? 0.35 : 0.7);
        const std::optional<QPainterPath> path = _pattern(style.pattern, len);
        if (path && !(brick && _brickMortar(*path, mortar, 2.4))) {
            if (style.pattern == QLatin1String("stripes")) {
                fill(alpha(0xFF000000u, 0.07));
            } else if (brick) {
                stroke(mortar, 2.4);
            } else {
                stroke(alpha(0xFF000000u, 0.18), 2.2);
            }
            c->drawPath(*path);
        }
        // 3. About one brick in seven a little darker.
        if (brick) {
            QPainterPath shading;
            for (qint64 n = 0; n < 19 * len / 50; n += 7) {
                const int r = int(std::floor(19 * _h(n)));
                const int q = int(std::floor(_h(n + 3) * len / 50));
                shading.addRect(QRectF(50.0 * q + 25 * (r % 2) + 1.5, -18.0 * (r + 1) + 1.5, 47, 15));
            }
            fill(alpha(0xFF000000u, 0.09));
            c->drawPath(shading);
        }
        // 4. Skirting.
        fill(alpha(0xFF000000u, light ? 0.14 : 0.25));
        c->drawRect(QRectF(0, -12, len, 12));
        // 5. Windows, seeded by their place on the face.
        for (qsizetype i = 0; i < windows.size(); ++i)
            _window(kind, int(i) + (back ? 0 : 50), (windows.at(i) - start) * 100);
        // 6. Pictures, the right way round on both walls.
        for (const auto &[at, id] : pictures)
            _painting(id, !back, (at - start) * 100);
    });
}

void OfficePainter::_onFace(bool back, const std::function<void()> &draw)
{
    const QPointF origin = back ? P(kBackFace, kBackFace, 0) : P(kLeftFace, kLeftStart, 0);
    const QPointF along = back ? cam.dir(1, 0, 0) : cam.dir(0, 1, 0);
    _onPlane(origin, along, cam.dir(0, 0, -1), draw, 0.01);
}

void OfficePainter::_wallArt(double a, double b)
{
    if (!(cam.cosPitch > 0.05))
        return;
    const auto [backWindows, leftWindows] = _windowCentres(a, b);
    const QList<PlacedArt> art = _layArt(Furn::artPins(office.style()), backWindows, leftWindows, a, b);
    _artTargets(art, a, b);
    for (const bool back : {true, false}) {
        if (!((back ? cam.cosYaw : cam.sinYaw) > 0.02))
            continue;
        const double start = back ? kBackFace : kLeftStart;
        _onFace(back, [&] {
            for (const PlacedArt &p : art)
                if (p.back == back)
                    _painting(p.id, !back, (p.at - start) * 100);
        });
    }
}

bool OfficePainter::_brickMortar(const QPainterPath &pattern, const QColor &colour, double width)
{
    // Stroked as one path, the two thousand joints of a long wall cost Qt's stroker and
    // rasteriser some fifty milliseconds a frame.
    QImage *image = directFillTarget(*c, true);
    if (!image)
        return false;
    const QTransform device = c->deviceTransform();
    const quint32 premultiplied = _directColour(ink(colour));
    const double h = width / 2;
    // The pattern is made of single lines: the courses run along the face, past its ends
    // by half a line as the round caps of a stroke; the joints stand between the courses'
    // edges.
    for (int i = 0; i + 1 < pattern.elementCount(); i += 2) {
        const QPainterPath::Element from = pattern.elementAt(i), to = pattern.elementAt(i + 1);
        const double x0 = std::min(from.x, to.x), x1 = std::max(from.x, to.x);
        const double y0 = std::min(from.y, to.y), y1 = std::max(from.y, to.y);
        const QRectF bar = from.y == to.y ? QRectF(QPointF(x0 - h, y0 - h), QPointF(x1 + h, y1 + h))
                                          : QRectF(QPointF(x0 - h, y0 + h), QPointF(x1 + h, y1 - h));
        const std::array<QPointF, 4> corners = {device.map(bar.topLeft()), device.map(bar.topRight()),
                                                device.map(bar.bottomRight()), device.map(bar.bottomLeft())};
        fillPolygon(*image, corners.data(), 4, premultiplied);
    }
    return true;
}

std::optional<QPainterPath> OfficePainter::_pattern(const QString &pattern, double len)
{
    if (pattern == QLatin1String("plain"))
        return std::nullopt;
    QHash<QString, QPainterPath> &cache = sceneState().patterns;
    const QString key = pattern + QLatin1Char('|') + QString::number(std::llround(len));
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;

    QPainterPath path;
    if (pattern == QLatin1String("brick")) {
        for (int i = 0; i <= 19; ++i) {
            path.moveTo(0, -18.0 * i);
            path.lineTo(len, -18.0 * i);
        }
        for (int i = 0; i <= 18; ++i)
            for (double x = i % 2 ? 25 : 0; x < len; x += 50) {
                path.moveTo(x, -18.0 * i);
                path.lineTo(x, -18.0 * (i + 1));
            }
    } else if (pattern == QLatin1String("panels")) {
        for (double x = 40; x < len; x += 40) {
            path.moveTo(x, -12);
            path.lineTo(x, -340);
        }
        path.moveTo(0, -95);
        path.lineTo(len, -95);
    } else if (pattern == QLatin1String("stripes")) {
        for (double x = 0; x < len; x += 32)
            path.addRect(QRectF(x, -340, 14, 328));
    } else if (pattern == QLatin1String("concrete")) {
        for (double x = 0; x <= len; x += 150) {
            path.moveTo(x, 0);
            path.lineTo(x, -340);
            for (const double y : {-40.0, -130.0, -210.0, -300.0})
                for (const double dx : {37.0, 113.0})
                    path.addEllipse(QPointF(x + dx, y), 2.5, 2.5);
        }
        for (const double y : {-85.0, -170.0, -255.0}) {
            path.moveTo(0, y);
            path.lineTo(len, y);
        }
    }
    if (cache.size() > 40)
        cache.clear();
    cache.insert(key, path);
    return path;
}

void OfficePainter::_window(const QString &kind, int s, double x)
{
    if (kind == QLatin1String("none"))
        return;
    // 2. The shape, in face units (heights negative upward).
    const bool panorama = kind == QLatin1String("panorama"), loft = kind == QLatin1String("loft");
    const bool arch = kind == QLatin1String("arch"), round = kind == QLatin1String("round");
    QPainterPath shape;
    if (panorama) {
        shape.addRect(QRectF(QPointF(x - 220, -322), QPointF(x + 220, -14)));
    } else if (loft) {
        shape.addRect(QRectF(QPointF(x - 160, -292), QPointF(x + 160, -100)));
    } else if (arch) {
        shape.moveTo(x - 100, -100);
        shape.lineTo(x - 100, -225);
        shape.arcTo(QRectF(x - 100, -325, 200, 200), 180, -180);
        shape.lineTo(x + 100, -100);
        shape.closeSubpath();
    } else if (round) {
        shape.addEllipse(QPointF(x, -200), 78, 78);
    } else {
        shape.addRect(QRectF(QPointF(x - 160, -275), QPointF(x + 160, -105)));
    }
    const QRectF box = shape.boundingRect();
    const double left = box.left(), right = box.right(), top = box.top(), bottom = box.bottom();

    // 3. Glass.
    QLinearGradient glass(0, top, 0, bottom);
    glass.setColorAt(0, ink(QColor::fromRgba(dark() ? 0xFF101A33u : 0xFFAFDBFFu)));
    glass.setColorAt(1, ink(QColor::fromRgba(dark() ? 0xFF2A3A5Eu : 0xFFE4F3FFu)));
    c->setPen(Qt::NoPen);
    c->setBrush(glass);
    c->drawPath(shape);

    // 4. The view outside.
    const QString outside = _outKind();
    c->save();
    c->setClipPath(shape, Qt::IntersectClip);
    if (outside == QLatin1String("towers")) {
        QColor strip = dark() ? alpha(0xFFFFD77Au, 0.5) : alpha(0xFFFFFFFFu, 0.35);
        static constexpr quint32 towers[3] = {0xFF7D9CBDu, 0xFF5A7898u, 0xFF9DBBD8u};
        double x0 = left - 15;
        for (int i = 0; x0 < right; ++i) {
            const double w = 50 * _h(29 * s + i) + 38;
            const double ty = top + (0.45 * _h(19 * s + i) - 0.1) * (bottom - top);
            fill(QColor::fromRgba(dark() ? 0xFF1F2B45u : towers[i % 3]));
            c->drawRect(QRectF(QPointF(x0, ty), QPointF(x0 + w - 5, bottom)));
            fill(strip);
            for (double y = ty + 8; y < bottom - 4; y += 11)
                c->drawRect(QRectF(QPointF(x0 + 4, y), QPointF(x0 + w - 9, y + 3)));
            x0 += w;
        }
    } else if (outside == QLatin1String("cottages")) {
        fill(QColor::fromRgba(dark() ? 0xFF1E3B2Cu : 0xFF8CC28Au));
        for (int i = 0; i <= 4; ++i) {
            const double r = 30 * _h(7 * s + i) + 30;
            c->drawEllipse(QPointF(left + i / 4.0 * (right - left), bottom - r / 2), r, r);
        }
        static constexpr quint32 walls[3] = {0xFFF2EEE6u, 0xFFE7D3B5u, 0xFFDDE3E8u};
        static constexpr quint32 roofs[3] = {0xFF5B5F66u, 0xFFC8643Cu, 0xFF8A5A43u};
        double x0 = left + 10 - 40 * _h(s);
        for (int n = 0; x0 < right; ++n) {
            const double hw = 30 * _h(23 * s + n) + 70, hh = 20 * _h(11 * s + n) + 50;
            const int j = (s + n) % 3;
            const double g = bottom - 6;
            fill(QColor::fromRgba(dark() ? 0xFF2A3550u : walls[j]));
            c->drawRect(QRectF(QPointF(x0, g - hh), QPointF(x0 + hw, g)));
            const QPointF roof[3] = {{x0 - 8, g - hh}, {x0 + hw / 2, g - hh - 34}, {x0 + hw + 8, g - hh}};
            fill(QColor::fromRgba(dark() ? 0xFF1A2236u : roofs[j]));
            c->drawPolygon(roof, 3);
            fill(QColor::fromRgba(dark() ? 0xFFFFD77Au : 0xFF9FBCD6u));
            for (const double wx : {x0 + 12, x0 + hw - 28})
                for (const double wy : {g - hh + 10, g - hh / 2 + 4})
                    c->drawRect(QRectF(wx, wy, 16, 16));
            x0 += hw + 40 + 30 * _h(5 * s + n);
        }
    } else if (outside == QLatin1String("park")) {
        QPolygonF ridge;
        ridge << QPointF(left, bottom);
        for (int i = 0; i <= 6; ++i) {
            const double e = i % 2 ? 0.55 + 0.25 * _h(3 * s + i) : 0.3 + 0.15 * _h(s + i);
            ridge << QPointF(left + i / 6.0 * (right - left), bottom - e * (bottom - top));
        }
        ridge << QPointF(right, bottom);
        fill(QColor::fromRgba(dark() ? 0xFF22324Au : 0xFFA9BFB0u));
        c->drawPolygon(ridge);
        fill(QColor::fromRgba(dark() ? 0xFF1E3B2Cu : 0xFF8CC28Au));
        for (int i = 0; i <= 5; ++i) {
            const double r = 45 * _h(13 * s + i) + 40;
            c->drawEllipse(QPointF(left + i / 5.0 * (right - left), bottom - 0.4 * r), r, r);
        }
    } else if (outside == QLatin1String("city")) {
        double x0 = left - 20;
        for (int n = 0; x0 < right; ++n) {
            const double w = 70 * _h(31 * s + n) + 45;
            const double ty = bottom - (0.55 * _h(17 * s + n) + 0.35) * (bottom - top);
            fill(QColor::fromRgba(dark() ? 0xFF26314Du : 0xFFB9C7D6u));
            c->drawRect(QRectF(QPointF(x0, ty), QPointF(x0 + w - 6, bottom)));
            if (dark()) {
                fill(QColor::fromRgba(0xFFFFD77Au));
                for (double y = ty + 12; y < bottom - 10; y += 22)
                    for (double wx = x0 + 8; wx < x0 + w - 18; wx += 16)
                        if (_h(s + std::llround(7 * wx + y)) > 0.55)
                            c->drawRect(QRectF(wx, y, 7, 9));
            }
            x0 += w;
        }
    }
    c->restore();

    // 5, 6. Frame and bars.
    const QColor frame = loft       ? QColor::fromRgba(0xFF26272Bu)
                         : panorama ? QColor::fromRgba(0xFF3B3E45u)
                         : dark()   ? QColor::fromRgba(0xFFB8B2A8u)
                                    : QColor(Qt::white);
    stroke(frame, loft ? 6 : 8);
    c->drawPath(shape);
    stroke(frame, loft ? 4 : 5);
    auto bar = [&](double x0, double y0, double x1, double y1) { c->drawLine(QPointF(x0, y0), QPointF(x1, y1)); };
    if (panorama) {
        for (double bx = left + 110; bx < right - 5; bx += 110)
            bar(bx, top, bx, bottom);
        bar(left, -240, right, -240);
    } else if (loft) {
        for (double bx = left + 80; bx < right - 5; bx += 80)
            bar(bx, top, bx, bottom);
        for (double by = top + 64; by < bottom - 5; by += 64)
            bar(left, by, right, by);
    } else if (arch) {
        bar(x, top, x, bottom);
        bar(left, -225, right, -225);
    } else if (round) {
        bar(x, top, x, bottom);
        bar(left, -200, right, -200);
    } else {
        bar(x, top, x, bottom);
    }

    // 7. Sill.
    if (!panorama && !round) {
        fill(alpha(0xFF000000u, 0.12));
        c->drawRect(QRectF(QPointF(left - 12, bottom), QPointF(right + 12, bottom + 8)));
    }
}

} // namespace vek
