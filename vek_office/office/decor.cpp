// Decorations that follow from the departments alone: a large plant in the back-left
// corner, small plants in the one-unit corridors between neighbouring rooms, glass walls
// around the director's room, a big screen in the video studio and a whiteboard with
// sticky notes in the creative room. Each is an item of the depth-sorted pass; the still
// ones come from the still-item pictures.

#include "vek_office/office/cache_key.h"
#include "vek_office/office/painter.h"

#include <algorithm>
#include <cmath>

namespace vek {

void OfficePainter::_decor(Items &items, int lod)
{
    // 1. The corner plant.
    _plant(items, 0.8, 0.8, 1.2);

    // 2. A plant in a one-unit corridor to the right of a room (exact equality: rooms of
    // one row with exactly one unit between them).
    const OrderedMap<Dept> &depts = office.depts();
    for (const auto &[id, d] : depts) {
        if (id == QLatin1String("prod"))
            continue;
        for (const auto &[otherId, e] : depts) {
            if (e.y == d.y && e.x == d.x + d.w + 1) {
                _plant(items, d.x + d.w + 0.5 + (d.y > 0 ? 0.28 : 0), d.y + 0.6, d.y <= 0 ? 0.8 : 0.6);
                break;
            }
        }
    }

    // 3. Glass walls on the director's room's right and front, unless the office is open.
    if (const Dept *dir = depts.find(QStringLiteral("dir")); dir && !_openPlan()) {
        const double X = dir->x, Z = dir->y, W = dir->w, Dp = dir->h;
        QColor glass = QColor::fromRgba(dark() ? 0xFF8FC4FFu : 0xFFBFE6FFu);
        glass.setAlphaF(0.22);
        const QColor line = k(0xFFA89A86u);
        const double width = std::max(0.08 * cam.zoom, 1.2);
        const QString room = keyNumber(X) + QLatin1Char(',') + keyNumber(Z) + QLatin1Char(',') + keyNumber(W) + QLatin1Char(',') + keyNumber(Dp);
        const double sx = X + W - 0.1, fz = Z + Dp - 0.1;
        const QRectF side = _screenBox(sx, Z + Dp / 2, 0.3, Dp, 0, 2.4);
        items.append({cam.depth(sx, Z + Dp / 2), QStringLiteral("decor:glass"), [=, this] {
                          _still(QStringLiteral("glass:side|") + room, side,
                                 [&] {
                                     if (cam.cosPitch > 0.05)
                                         _quadX(glass, sx, Z + 0.15, Z + Dp - 0.15, 0, 2.4);
                                     stroke(line, width);
                                     c->drawLine(P(sx, Z + 0.15, 2.4), P(sx, Z + Dp - 0.15, 2.4));
                                     c->drawLine(P(sx, Z + Dp - 0.1, 0), P(sx, Z + Dp - 0.1, 2.4));
                                 });
                      },
                      side});
        const QRectF front = _screenBox(X + (W - 3) / 2, fz, std::max(W - 3, 0.0), 0.3, 0, 2.4);
        items.append({cam.depth(X + (W - 3) / 2, fz), QStringLiteral("decor:glass"), [=, this] {
                          _still(QStringLiteral("glass:front|") + room, front, [&] {
                                     if (cam.cosPitch > 0.05)
                                         _quadZ(glass, fz, X, X + W - 3, 0, 2.4);
                                     stroke(line, width);
                                     c->drawLine(P(X, fz, 2.4), P(X + W - 3, fz, 2.4));
                                 });
                      },
                      front});
    }

    // 4. The video studio's screen on a stand, facing into the room.
    if (const Dept *tumo = depts.find(QStringLiteral("tumo"))) {
        const double x = tumo->x + 0.7, z = tumo->y + 4.5;
        const QRectF box = _screenBox(x, z, 0.2, 2.4, 0, 2.6);
        items.append({cam.depth(x, z), QStringLiteral("decor:screen"), [=, this] {
                          _still(QStringLiteral("screen|") + keyNumber(x) + QLatin1Char(',') + keyNumber(z), box, [&] {
                                     _box(k(0xFF333333u), x, z, 0.1, 1.6, 0.1, 0.8);
                                     _box(k(0xFF1C1C1Cu), x, z, 0.08, 1.3, 2.4, 1.9);
                                     if (cam.sinYaw > 0.05 && cam.cosPitch > 0.05)
                                         _quadX(QColor::fromRgba(0xFFFFB199u), x + 0.05, z - 1.12, z + 1.12, 1.33,
                                                2.47);
                                 });
                      },
                      box});
    }

    // 5. The creative room's whiteboard with sticky notes (near enough to read).
    if (const Dept *crea = depts.find(QStringLiteral("crea"))) {
        const double x = crea->x + 0.6, z = crea->y + 4.5;
        const QRectF box = _screenBox(x, z, 0.2, 2.8, 0, 2.3);
        items.append({cam.depth(x, z), QStringLiteral("decor:whiteboard"), [=, this] {
                          _still(QStringLiteral("board|") + keyNumber(x) + QLatin1Char(',') + keyNumber(z) + QLatin1Char('|')
                                     + QString::number(lod > 0),
                                 box, [&] {
                                     for (const double side : {-1.25, 1.25})
                                         _box(k(0xFF555555u), x, z + side, 0.06, 1.5, 0.06, 0.75);
                                     _box(dark() ? QColor::fromRgba(0xFFB9B4AAu) : QColor(Qt::white), x, z, 0.08,
                                          1.5, 2.6, 1.5);
                                     if (cam.sinYaw > 0.05 && cam.cosPitch > 0.05 && lod >= 1) {
                                         static constexpr quint32 notes[6] = {0xFFFFD54Fu, 0xFFFF8A80u, 0xFF80D8FFu,
                                                                              0xFFB9F6CAu, 0xFFFFD54Fu, 0xFFEA80FCu};
                                         for (int n = 0; n < 9; ++n) {
                                             const double nz = z + 0.9 - 0.55 * (n % 4);
                                             const double ny = 1.85 - 0.45 * (n / 4);
                                             _quadX(QColor::fromRgba(notes[n % 6]), x + 0.05, nz - 0.16, nz + 0.16,
                                                    ny - 0.16, ny + 0.16);
                                         }
                                     }
                                 });
                      },
                      box});
    }
}

void OfficePainter::_plant(Items &items, double x, double z, double s)
{
    const QRectF box = _screenBox(x, z, s, s, 0, 1.6 * s);
    items.append({cam.depth(x, z), QStringLiteral("decor:plant"), [=, this] {
                      _still(QStringLiteral("plant|") + keyNumber(x) + QLatin1Char(',') + keyNumber(z) + QLatin1Char(',') + keyNumber(s),
                             box, [&] {
                                 SpriteOpts opts;
                                 opts.fit = 1.1;
                                 if (_sprite(QStringLiteral("plant"), x, z, s / 2, s / 2, opts))
                                     return;
                                 _box(k(0xFFC8693Fu), x, z, 0.44 * s, 0.5 * s, 0.44 * s, 0.25 * s);
                                 for (int j = 0; j < 4; ++j)
                                     _ball(x + 0.12 * s * std::sin(2.1 * j), z + 0.12 * s * std::cos(2.1 * j),
                                           k(lerp(QColor::fromRgba(0xFF348A4Eu), QColor::fromRgba(0xFF55B36Fu), j / 3.0)),
                                           (0.7 + 0.28 * j) * s, (0.34 - 0.04 * j) * s);
                             });
                  },
                  box});
}

} // namespace vek
