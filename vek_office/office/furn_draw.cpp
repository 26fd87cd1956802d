// Furniture drawing: one decoration of the catalogue standing on the floor (its painted
// picture when there is one, else a few vector shapes), and rugs painted flat.
//
// An item's local axes: x along its catalogue width, z along its depth with its front
// toward +z, y up. Turned, local x runs along world z and local z along world x (the
// front faces +x).

#include "vek_office/office/cache_key.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"

#include <algorithm>
#include <cmath>

namespace vek {

void OfficePainter::_furn(const Furn::FurnItem &item, double x, double z, bool turned)
{
    const double W = item.width, D = item.depth, H = item.height;
    const double hw = W / 2, hd = D / 2;
    const QString &id = item.id;

    // 1, 2. The painted picture over the footprint, when there is one.
    SpriteOpts opts;
    opts.fit = id == QLatin1String("lamp") ? 1.2 : 1.05;
    opts.flip = turned;
    if (const std::optional<QString> key = item.asset();
        key && _sprite(*key, x, z, turned ? D : W, turned ? W : D, opts))
        return;

    // 3. The vector shapes, through three local helpers in the item's axes.
    auto bx = [&](double w, double h, double d, const QColor &colour, double ox, double oy, double oz) {
        if (turned)
            _box(colour, x + oz, z + ox, d, h, w, oy);
        else
            _box(colour, x + ox, z + oz, w, h, d, oy);
    };
    const bool facing = cam.cosPitch >= 0.05 && (turned ? cam.sinYaw > 0.02 : cam.cosYaw > 0.02);
    auto face = [&](double f, double a, double b, double y0, double y1, const QColor &colour) {
        if (!facing)
            return;
        if (turned)
            _quadX(colour, x + f, z + a, z + b, y0, y1);
        else
            _quadZ(colour, z + f, x + a, x + b, y0, y1);
    };
    auto bl = [&](double ox, double oy, double oz, double r, const QColor &colour, double s = 1) {
        _ball(turned ? x + oz : x + ox, turned ? z + ox : z + oz, colour, oy, r, s);
    };
    auto K = [this](quint32 argb) { return k(argb); };

    if (id == QLatin1String("plant") || id == QLatin1String("monstera")) {
        const double e = id == QLatin1String("plant") ? 1 : 1.4;
        bx(0.44 * e, 0.5 * e, 0.44 * e, K(e == 1 ? 0xFFC8693Fu : 0xFFF1ECE4u), 0, 0.25 * e, 0);
        for (int i = 0; i < 4; ++i)
            bl(0.12 * e * std::sin(2.1 * i), (0.7 + 0.28 * i) * e, 0.12 * e * std::cos(2.1 * i), (0.34 - 0.04 * i) * e,
               k(lerp(rgba(0xFF2F7D45u), rgba(0xFF55B36Fu), i / 3.0)));
    } else if (id == QLatin1String("lamp")) {
        bx(0.36, 0.05, 0.36, K(0xFFB8913Fu), 0, 0.03, 0);
        bx(0.05, 1.5, 0.05, K(0xFFB8913Fu), 0, 0.78, 0);
        bl(0, 1.62, 0, 0.3, rgba(0x55FFD98Au));
        bx(0.42, 0.32, 0.42, K(0xFFF6E7C4u), 0, 1.68, 0);
    } else if (id == QLatin1String("shelf") || id == QLatin1String("trophy")) {
        const bool shelf = id == QLatin1String("shelf");
        static constexpr quint32 books[5] = {0xFFC0392Bu, 0xFF2980B9u, 0xFFF1C40Fu, 0xFF27AE60u, 0xFF8E44ADu};
        bx(W, H, D, K(shelf ? 0xFF9A6B45u : 0xFF7A5034u), 0, H / 2, 0);
        for (int i = 0; i < 3; ++i) {
            const double c0 = 0.2 + 0.5 * i;
            face(hd + 0.005, -hw + 0.08, hw - 0.08, c0, c0 + 0.38, K(0xFF4A3424u));
            for (int j = 0; j < 5; ++j) {
                const double e = -hw + 0.16 + j * (W - 0.32) / 4;
                if (shelf)
                    face(hd + 0.01, e - 0.06, e + 0.06, c0 + 0.02, c0 + 0.34, K(books[(i + j) % 5]));
                else if (j % 2)
                    bl(e, c0 + 0.14, hd - 0.1, 0.09, rgba(0xFFE8B83Au));
            }
        }
    } else if (id == QLatin1String("poster") || id == QLatin1String("whiteboard")) {
        const bool poster = id == QLatin1String("poster");
        for (const double side : {-1.0, 1.0})
            bx(0.06, H - 0.3, 0.06, K(0xFF8A6A4Au), side * (hw - 0.1), (H - 0.3) / 2, 0);
        const QColor board = poster ? K(0xFF8A6A4Au) : dark() ? rgba(0xFFB9B4AAu) : rgba(0xFFFFFFFFu);
        bx(W, 0.55 * H, 0.06, board, 0, 0.66 * H, 0);
        if (poster) {
            face(0.035, -hw + 0.08, hw - 0.08, 0.42 * H, 0.9 * H, K(0xFFFFB347u));
            face(0.04, -hw + 0.08, hw - 0.08, 0.42 * H, 0.6 * H, K(0xFF4FA36Bu));
        } else {
            static constexpr quint32 notes[4] = {0xFFFFD54Fu, 0xFFFF8A80u, 0xFF80D8FFu, 0xFFB9F6CAu};
            for (int i = 0; i < 6; ++i) {
                const double a = -hw + 0.25 + (i % 3) * (W - 0.5) / 2, b = 0.78 * H - 0.3 * (i / 3);
                face(0.04, a - 0.1, a + 0.1, b - 0.1, b + 0.1, rgba(notes[i % 4]));
            }
        }
    } else if (id == QLatin1String("coffee")) {
        bx(W, 0.9, D, K(0xFFC77A45u), 0, 0.45, 0);
        bx(0.45, 0.5, 0.4, K(0xFFEF8A3Cu), -0.15, 1.15, 0);
        bx(0.12, 0.1, 0.12, rgba(0xFFFFFFFFu), 0.25, 0.95, 0.05);
    } else if (id == QLatin1String("cooler")) {
        bx(0.45, 0.9, 0.45, K(0xFFF0EADFu), 0, 0.45, 0);
        bl(0, 1.15, 0, 0.2, rgba(0xCC6FB6FFu));
    } else if (id == QLatin1String("fridge")) {
        bx(W, H, D, K(0xFF8ED9BFu), 0, H / 2, 0);
        face(hd + 0.005, hw - 0.14, hw - 0.1, 0.45 * H, 0.8 * H, K(0xFFF4F1EAu));
    } else if (id == QLatin1String("bookcase")) {
        bx(W, H, D, K(0xFF8B6A4Eu), 0, H / 2, 0);
        if (cam.sinYaw > 0.1 && cam.cosPitch > 0.1) {
            static constexpr quint32 books[6] = {0xFFC0392Bu, 0xFF2980B9u, 0xFFF1C40Fu,
                                                 0xFF27AE60u, 0xFF8E44ADu, 0xFFE67E22u};
            for (int i = 0; i < 4; ++i) {
                const double c0 = 0.35 + 0.5 * i;
                for (int j = 0; j < 6; ++j) {
                    const double e = -hw + 0.3 + j * (W - 0.6) / 5;
                    face(hd + 0.01, e - 0.06, e + 0.06, c0 - 0.19, c0 + 0.19, K(books[(i + j) % 6]));
                }
            }
        }
    } else if (id == QLatin1String("sofa_boss")) {
        bx(W - 0.1, 0.6, 0.25, K(0xFF7A4B3Au), 0, 0.7, -hd + 0.15);
        bx(W - 0.1, 0.4, D - 0.1, K(0xFF7A4B3Au), 0, 0.3, 0.05);
        for (const double side : {-1.0, 1.0})
            bx(0.25, 0.55, D - 0.1, K(0xFF6B4032u), side * (hw - 0.17), 0.45, 0.05);
    } else if (id == QLatin1String("reception")) {
        bx(W - 0.1, 0.1, D - 0.06, K(0xFF2A2622u), 0, 0.05, 0.02);
        bx(W, 1.0, D, K(0xFFEDE6DAu), 0, 0.6, 0);
        bx(W + 0.12, 0.07, D + 0.14, K(0xFF8A5A3Bu), 0, 1.135, 0);
        bx(0.92 * W, 0.14, 0.03, K(0xFFFF6A2Bu), 0, 0.78, hd + 0.015);
        bx(0.92 * W, 0.04, 0.03, K(0xFF8A5A3Bu), 0, 0.5, hd + 0.015);
        bx(W - 0.8, 0.58, 0.06, K(0xFF2A2622u), 0, 1.47, hd - 0.2);
        bx(W - 0.2, 0.05, 0.45, K(0xFF8A5A3Bu), 0, 0.76, -hd - 0.22);
        bl(hw - 0.4, 1.22, 0.05, 0.09, K(0xFFD9B44Au), 0.6);
        bx(0.2, 0.2, 0.2, K(0xFFC8693Fu), -hw + 0.4, 1.27, 0);
        bl(-hw + 0.4, 1.5, 0, 0.2, K(0xFF4F8A4Bu), 1.2);
    } else if (id == QLatin1String("sofa")) {
        bx(W, 0.6, 0.25, K(0xFF2F8A86u), 0, 0.7, -hd + 0.15);
        bx(W, 0.4, D, K(0xFF2F8A86u), 0, 0.3, 0);
        for (const double side : {-1.0, 1.0})
            bx(0.25, 0.55, D, K(0xFF267370u), side * (hw - 0.12), 0.45, 0);
    } else if (id == QLatin1String("armchair")) {
        bx(W, 0.7, 0.22, K(0xFF8A5032u), 0, 0.65, -hd + 0.12);
        bx(W, 0.4, D, K(0xFFA0603Cu), 0, 0.25, 0);
        for (const double side : {-1.0, 1.0})
            bx(0.2, 0.55, D, K(0xFF8A5032u), side * (hw - 0.1), 0.38, 0);
    } else if (id == QLatin1String("beanbag")) {
        bl(0, 0.3, 0, 0.45, K(0xFFF08A3Au), 0.7);
        bl(0, 0.55, -0.15, 0.3, K(0xFFF59B50u), 0.8);
    } else if (id == QLatin1String("aquarium")) {
        bx(W, 0.7, D, K(0xFFF3E6ECu), 0, 0.35, 0);
        bx(W - 0.1, 0.6, D - 0.1, rgba(0x8899D8F0u), 0, 1.0, 0);
        static constexpr quint32 fish[3] = {0xFFFF8A3Du, 0xFF3D8BFFu, 0xFFFFD23Du};
        for (int i = 0; i < 3; ++i)
            bl(-hw + 0.3 + 0.3 * i, 0.9 + 0.15 * (i % 2), hd - 0.1, 0.05, rgba(fish[i]));
    } else if (id == QLatin1String("arcade") || id == QLatin1String("jukebox") || id == QLatin1String("vending")) {
        const quint32 body = id == QLatin1String("arcade")    ? 0xFFA58BE0u
                             : id == QLatin1String("jukebox") ? 0xFFF08A5Du
                                                              : 0xFF6CC2B5u;
        bx(W, H, D, K(body), 0, H / 2, 0);
        face(hd + 0.005, -hw + 0.12, hw - 0.12, 0.45 * H, 0.85 * H,
             rgba(id == QLatin1String("jukebox") ? 0xFFFFD27Au : 0xFFBFF3FFu));
    } else if (id == QLatin1String("pingpong")) {
        for (const double side : {-1.0, 1.0})
            bx(0.08, 0.7, 0.08, K(0xFF2B3A55u), side * (hw - 0.3), 0.35, 0);
        bx(W, 0.06, D, K(0xFF3D6FD6u), 0, 0.74, 0);
        bx(0.04, 0.16, D, rgba(0xFFFFFFFFu), 0, 0.85, 0);
    }
}

void OfficePainter::_rug(const QString &id, double x, double z, double w, double d, const QColor &deptColour)
{
    // Rugs lie flat under everything of the pass: each is a still picture of its own.
    const QString key = (CacheKey(u"rug:") << id << x << z << w << d << deptColour.rgba()).text();
    _still(key, _screenBox(x, z, w, d, 0.045, 0.045), [&] { _rugShapes(id, x, z, w, d, deptColour); });
}

void OfficePainter::_rugShapes(const QString &id, double x, double z, double w, double d, const QColor &deptColour)
{
    constexpr double y = 0.045;
    const quint32 base = id == QLatin1String("stripe")    ? 0xFF3E6E8Eu
                         : id == QLatin1String("shag")    ? 0xFFF2E6D0u
                         : id == QLatin1String("persian") ? 0xFF9B2F2Fu
                                                          : 0xFFE7A65Au;
    const QColor colour = k(lerp(rgba(base), deptColour, 0.15));
    const double m = std::min(w, d);
    if (id == QLatin1String("boss")) {
        _floorCircle(x, z, k(0xFFC94F3Du), m / 2, y);
        _floorCircle(x, z, k(0xFFE0B470u), 0.86 * m / 2, y, 0.05);
    } else if (id == QLatin1String("round")) {
        _floorCircle(x, z, colour, m / 2, y);
        _floorCircle(x, z, k(0xFFF6D7A8u), 0.78 * m / 2, y, 0.07);
        _floorCircle(x, z, k(0xFFD9824Au), 0.45 * m / 2, y);
    } else if (id == QLatin1String("stripe")) {
        _floorQuad(x - w / 2, z - d / 2, x + w / 2, z + d / 2, colour, y);
        for (int i = 0; i < 5; ++i) {
            const double cz = z - d / 2 + (i + 0.5) * d / 5;
            _floorQuad(x - w / 2, cz - d / 20, x + w / 2, cz + d / 20, k(i % 2 ? 0xFFE2B34Au : 0xFFF2EBDDu), y);
        }
    } else if (id == QLatin1String("shag")) {
        _floorQuad(x - w / 2, z - d / 2, x + w / 2, z + d / 2, colour, y);
        for (int i = 0; i < 18; ++i)
            _floorCircle(x - w / 2 + 0.15 + (37 * i % 17) * (w - 0.3) / 16,
                         z - d / 2 + 0.15 + (11 * i % 13) * (d - 0.3) / 12, k(0xFFE5D5B8u), 0.06, y);
    } else {
        _floorQuad(x - w / 2, z - d / 2, x + w / 2, z + d / 2, k(0xFFD9B25Au), y);
        _floorQuad(x - w / 2 + 0.12, z - d / 2 + 0.12, x + w / 2 - 0.12, z + d / 2 - 0.12, colour, y);
        _floorQuad(x - w / 4, z - d / 4, x + w / 4, z + d / 4, k(0xFF1F3B5Cu), y);
        _floorCircle(x, z, k(0xFFD9B25Au), m / 6, y);
    }
}

} // namespace vek
