// The surroundings of the building: the ground layer (drawn into the background picture)
// and the near layer of trees, houses and traffic (items of the pass), with the figures
// they share. Where things stand comes from outside_gen.cpp; the village is cottages.cpp,
// the cars traffic.cpp.

#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

QString num(double v)
{
    return QString::number(v, 'g', 10);
}

const QColor kWhite = rgba(0xFFFFFFFFu);

// One thing of a row, drawn back to front.
struct Placed {
    double x = 0, z = 0;
    std::function<void()> draw;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Shared routines

bool OfficePainter::_seen(double x, double z, double r, double top) const
{
    const QPointF a = P(x, z, -0.5), b = P(x, z, top);
    const double m = r * cam.zoom * 1.3;
    return std::max(a.x(), b.x()) + m > 0 && std::min(a.x(), b.x()) - m < cam.viewport.width()
           && std::max(a.y(), b.y()) + m > 0 && std::min(a.y(), b.y()) - m < cam.viewport.height();
}

bool OfficePainter::_outArt(const QString &name, double x, double z, double w, double d, bool flip, double squash,
                            const std::function<void(bool, double)> &under)
{
    SpriteOpts opts;
    opts.flip = flip;
    opts.squash = squash;
    opts.under = under;
    opts.y0 = -0.5;
    return _sprite(name, x, z, w, d, opts);
}

void OfficePainter::_stillOut(const QString &key, double x, double z, double r, double top,
                              const std::function<void()> &draw)
{
    _still(key, _outBox(x, z, r, top), draw);
}

QRectF OfficePainter::_outBox(double x, double z, double r, double top) const
{
    return _screenBox(x, z, 2 * r, 2 * r, -0.6, top);
}

void OfficePainter::_ground(const QString &name, double x0, double z0, double x1, double z1, double y, double tile,
                            quint32 flat, bool circle)
{
    // A tile of the texture is tile units across: decoded at about its size on the screen.
    const QImage found = office.artStyle() ? Furn::picture(name, tile * cam.zoom * pixelRatio()) : QImage();
    if (found.isNull() || found.width() <= 0) {
        if (circle)
            _floorCircle((x0 + x1) / 2, (z0 + z1) / 2, k(flat), (x1 - x0) / 2, y);
        else
            _floorQuad(x0, z0, x1, z1, k(flat), y);
        return;
    }
    if (!circle && cam.viewport.width() > 0 && cam.viewport.height() > 0) {
        // Cut to what the viewport can show, the start snapped to the whole rectangle's grid.
        const double vw = cam.viewport.width(), vh = cam.viewport.height();
        double minX = 1e300, maxX = -1e300, minZ = 1e300, maxZ = -1e300;
        for (const QPointF corner : {QPointF(0, 0), QPointF(vw, 0), QPointF(0, vh), QPointF(vw, vh)}) {
            const QPointF at = cam.floorAt(corner);
            minX = std::min(minX, at.x());
            maxX = std::max(maxX, at.x());
            minZ = std::min(minZ, at.y());
            maxZ = std::max(maxZ, at.y());
        }
        const double m = tile + 2 + std::abs(y) + 2 * std::abs(cam.lift);
        double cx0 = std::max(x0, minX - m), cz0 = std::max(z0, minZ - m);
        const double cx1 = std::min(x1, maxX + m), cz1 = std::min(z1, maxZ + m);
        if (!(cx0 < cx1) || !(cz0 < cz1))
            return;
        cx0 = x0 + std::floor((cx0 - x0) / tile) * tile;
        cz0 = z0 + std::floor((cz0 - z0) / tile) * tile;
        x0 = cx0;
        z0 = cz0;
        x1 = cx1;
        z1 = cz1;
    }
    const double iw = found.width();
    const QImage image = pictureFor(found, dark() ? std::optional<QColor>(rgba(0x88000000u)) : std::nullopt);
    const QRectF local(0, 0, (x1 - x0) * iw / tile, (z1 - z0) * iw / tile);
    _onPlane(
        P(x0, z0, y), cam.dir(1, 0, 0), cam.dir(0, 1, 0),
        [&] {
            c->setRenderHint(QPainter::SmoothPixmapTransform, true);
            c->setPen(Qt::NoPen);
            c->setBrush(QBrush(image));
            if (circle)
                c->drawEllipse(local);
            else
                c->drawRect(local);
        },
        tile / iw);
}

void OfficePainter::_groundBand(const QString &name, const QList<QPointF> &points, quint32 flat, double half, double y,
                                double tile)
{
    const qsizetype n = points.size();
    if (n < 2)
        return;
    QList<QPointF> left, right;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = points.at(std::max<qsizetype>(i - 1, 0)), b = points.at(std::min(i + 1, n - 1));
        const double dx = b.x() - a.x(), dz = b.y() - a.y();
        const double len = std::hypot(dx, dz);
        if (!(len > 0))
            continue;
        const QPointF p = points.at(i);
        left.append({p.x() - dz * half / len, p.y() + dx * half / len});
        right.append({p.x() + dz * half / len, p.y() - dx * half / len});
    }
    QList<QPointF> band = left;
    for (auto it = right.crbegin(); it != right.crend(); ++it)
        band.append(*it);
    const QImage found = office.artStyle() ? Furn::picture(name, tile * cam.zoom * pixelRatio()) : QImage();
    if (!found.isNull() && found.width() > 0) {
        const double s = tile / found.width();
        QPolygonF local;
        for (const QPointF &p : std::as_const(band))
            local.append(p / s);
        const QImage image = pictureFor(found, dark() ? std::optional<QColor>(rgba(0x88000000u)) : std::nullopt);
        _onPlane(
            P(0, 0, y), cam.dir(1, 0, 0), cam.dir(0, 1, 0),
            [&] {
                c->setRenderHint(QPainter::SmoothPixmapTransform, true);
                c->setPen(Qt::NoPen);
                c->setBrush(QBrush(image));
                c->drawPolygon(local);
            },
            s);
        return;
    }
    scratch.clear();
    for (qsizetype i = 0; i < band.size(); ++i) {
        const QPointF p = P(band.at(i).x(), band.at(i).y(), y);
        if (i == 0)
            scratch.moveTo(p);
        else
            scratch.lineTo(p);
    }
    scratch.closeSubpath();
    fill(k(flat));
    c->drawPath(scratch);
}

// ---------------------------------------------------------------------------------------
// Figures

void OfficePainter::_tree(double x, double z, double s, qint64 seed)
{
    const QString image = _h(seed + 800) >= 0.3 ? QStringLiteral("out_tree") : QStringLiteral("out_birch");
    if (_outArt(image, x, z, 2.2 * s, 2.2 * s, seed & 1))
        return;
    _box(k(rgba(0xFF8A5A3Bu)), x, z, 0.3 * s, 1.6 * s, 0.3 * s, 0.8 * s - 0.5);
    const QColor g = k(lerp(rgba(0xFF3F8F4Eu), rgba(0xFF6DB760u), _h(seed)));
    _ball(x, z, g, 2.3 * s - 0.5, 1.05 * s);
    _ball(x - 0.35 * s, z + 0.3 * s, k(shade(g, 0.9)), 2.0 * s - 0.5, 0.7 * s);
    _ball(x + 0.3 * s, z - 0.1 * s, k(lerp(g, kWhite, 0.12)), 2.8 * s - 0.5, 0.65 * s);
}

void OfficePainter::_pine(double x, double z, double s, qint64 seed)
{
    if (_outArt(QStringLiteral("out_pine"), x, z, 1.9 * s, 1.9 * s, seed & 1))
        return;
    _box(k(rgba(0xFF6E4A33u)), x, z, 0.25 * s, s, 0.25 * s, 0.5 * s - 0.5);
    const QColor g = k(lerp(rgba(0xFF2F6B45u), rgba(0xFF3F7F52u), _h(seed)));
    _ball(x, z, g, 1.4 * s - 0.5, 0.95 * s, 0.7);
    _ball(x, z, k(lerp(g, kWhite, 0.06)), 2.3 * s - 0.5, 0.7 * s, 0.8);
    _ball(x, z, k(lerp(g, kWhite, 0.12)), 3.0 * s - 0.5, 0.42 * s);
}

void OfficePainter::_house(qint64 seed, double x, double z, double w, double d, double H)
{
    const qint64 pick = ((seed % 4) + 4) % 4;
    if (_outArt(QStringLiteral("out_house%1").arg(pick + 1), x, z, w, d))
        return;
    static const quint32 palette[7] = {0xFFE8DCC8, 0xFFCFB9A0, 0xFFB8C4CF, 0xFFD9A38A, 0xFFE6E1D8, 0xFF9DA9B5, 0xFFC9B7D6};
    const QColor body = rgba(palette[((seed % 7) + 7) % 7]);
    _box(k(body), x, z, w, H, d, H / 2 - 0.5);
    _box(k(shade(k(body), 0.85)), x + 0.15 * w, z - 0.15 * d, 0.3 * w, 0.9, 0.3 * d, H - 0.05);
    if (!(cam.cosPitch > 0.05) || 1.1 * cam.zoom < 3)
        return;
    const QColor cw = dark() ? rgba(0xFF253252u) : k(rgba(0xFF9FBCD6u));
    const QColor lit = rgba(0xFFFFD47Au);
    int i = 0;
    for (double r = 1.4; r < H - 1.6; r += 2.8) {
        if (cam.cosYaw > 0.02)
            for (double x0 = x - w / 2 + 1; x0 < x + w / 2 - 1.6; x0 += 2.2, ++i)
                _quadZ(dark() && _h(97 * seed + i) > 0.55 ? lit : cw, z + d / 2 + 0.01, x0, x0 + 1.2, r - 0.5, r + 0.9);
        if (cam.sinYaw > 0.02)
            for (double z0 = z - d / 2 + 1; z0 < z + d / 2 - 1.6; z0 += 2.2, ++i)
                _quadX(dark() && _h(89 * seed + i) > 0.55 ? lit : shade(cw, 0.9), x + w / 2 + 0.01, z0, z0 + 1.2,
                       r - 0.5, r + 0.9);
    }
}

void OfficePainter::_tower(qint64 seed, double x, double z, double w, double d, double H)
{
    const qint64 pick = ((seed % 4) + 4) % 4;
    if (_outArt(QStringLiteral("out_tower%1").arg(pick + 1), x, z, w, d))
        return;
    static const quint32 palette[6] = {0xFF7FA3C6, 0xFF5C7C9E, 0xFF9DBDD9, 0xFF6A8A8F, 0xFF8A97A8, 0xFF4D6A88};
    QColor c0 = rgba(palette[((seed % 6) + 6) % 6]);
    if (dark())
        c0 = shade(c0, 0.45);
    const QColor col = k(c0);
    _box(col, x, z, w, H, d, H / 2 - 0.5);
    if (_h(seed + 600) > 0.45) {
        _box(k(shade(col, 0.9)), x, z, 0.6 * w, 2.2, 0.6 * d, H + 0.6);
        if (_h(seed + 610) > 0.5)
            _box(k(rgba(0xFFB8BEC6u)), x, z, 0.25, 4, 0.25, H + 3.7);
    }
    if (!(cam.cosPitch > 0.05) || 1.1 * cam.zoom < 3)
        return;
    const QColor cw = dark() ? rgba(0xFF2B3A5Cu) : k(shade(col, 1.18));
    const QColor lit = rgba(0xFFFFD47Au);
    int b = 0;
    for (double y = 1; y < H - 1; y += 1.6, ++b) {
        const bool on = dark() && _h(71 * seed + b) > 0.6;
        if (cam.cosYaw > 0.02)
            _quadZ(on ? lit : cw, z + d / 2 + 0.01, x - w / 2 + 0.3, x + w / 2 - 0.3, y, y + 0.55);
        if (cam.sinYaw > 0.02)
            _quadX(on ? lit : shade(cw, 0.9), x + w / 2 + 0.01, z - d / 2 + 0.3, z + d / 2 - 0.3, y, y + 0.55);
    }
}

void OfficePainter::_rock(double x, double z, double s)
{
    if (_outArt(QStringLiteral("out_rock"), x, z, 1.4 * s, 1.4 * s, std::llround(7 * x + z) & 1))
        return;
    _ball(x, z, k(rgba(0xFF9A9A94u)), 0.25 * s - 0.5, 0.6 * s, 0.6);
    _ball(x + 0.25 * s, z - 0.1 * s, k(rgba(0xFFB4B3ACu)), 0.4 * s - 0.5, 0.35 * s, 0.7);
}

// ---------------------------------------------------------------------------------------
// Ground layer

namespace {

void byDepth(QList<Placed> &list, const Cam &cam)
{
    std::stable_sort(list.begin(), list.end(),
                     [&](const Placed &a, const Placed &b) { return cam.depth(a.x, a.z) < cam.depth(b.x, b.z); });
}

} // namespace

void OfficePainter::_outsideBack(double W, double D)
{
    const QString kind = _outKind();
    if (kind == QLatin1String("none"))
        return;
    if (kind == QLatin1String("cottages")) {
        _cottagesBack(W, D);
        return;
    }
    const double S = _leftShift();
    if (kind != QLatin1String("city") && kind != QLatin1String("towers")) {
        // The park.
        _ground(QStringLiteral("out_meadow"), -120, -120, W + 120, D + 120, -0.5, 5, 0xFFA3CC8E);
        const QString path = QStringLiteral("out_path");
        _ground(path, -3.5, -3.5, W + 3.5, D + 3.5, -0.49, 3, 0xFFE6D3AE);
        _ground(path, W - 8, D + 3.5, W - 5.5, D + 120, -0.49, 3, 0xFFE6D3AE);
        _ground(path, W + 3.5, 6, W + 120, 8.5, -0.49, 3, 0xFFE6D3AE);
        _ground(QStringLiteral("out_water"), W + 8, D + 6, W + 20, D + 18, -0.48, 6, 0xFF7FC3E6, true);
        _floorCircle(W + 14, D + 12, k(rgba(0xFF5FA8CFu)), 6, -0.475, 0.5);
        const QList<QPointF> &river = _river(W);
        _groundBand(QStringLiteral("out_bank"), river, 0xFFE3CFA0, 4.6, -0.49, 4);
        _groundBand(QStringLiteral("out_river"), river, 0xFF5FB8D8, 3, -0.48, 6);
        const qsizetype n = river.size();
        for (qsizetype i = 0; i < n; i += 9)
            if (_h(i + 700) < 0.45)
                _outArt(QStringLiteral("out_lily"), river[i].x() + 2 * _h(i + 710) - 1,
                        river[i].y() + 2 * _h(i + 720) - 1, 1.6, 1.6, i & 1);

        QList<Placed> objects;
        for (const ParkTree &tree : _parkTrees(true, W, D, S)) {
            const double x = tree.x, z = tree.z, s = tree.s;
            const qint64 seed = tree.seed;
            if (!_seen(x, z, 1.6 * s, 4 * s))
                continue;
            objects.append({x, z, [this, x, z, s, seed] {
                                const double q = _h(seed + 500);
                                if (q < 0.3) {
                                    _pine(x, z, s, seed);
                                    return;
                                }
                                if (q < 0.45 && _outArt(QStringLiteral("out_oak"), x, z, 2.6 * s, 2.6 * s, seed & 1))
                                    return;
                                if (q >= 0.45 && q < 0.5
                                    && _outArt(QStringLiteral("out_maple"), x, z, 2.2 * s, 2.2 * s, seed & 1))
                                    return;
                                _tree(x, z, s, seed);
                            }});
        }
        for (qsizetype j = 2; j < n - 2; j += 3) {
            const double sigma = _h(j + 800) >= 0.5 ? 1 : -1;
            const double q = _h(j + 810);
            const double dist = q < 0.14 ? 6.2 : q < 0.42 ? 3.3 : q < 0.55 ? 4 : 0;
            if (dist == 0)
                continue;
            const double x = river[j].x() + sigma * dist * 0.7071, z = river[j].y() + sigma * dist * 0.7071;
            const bool odd = j & 1;
            objects.append({x, z, [this, x, z, q, odd, j] {
                                if (q < 0.14) {
                                    if (!_outArt(QStringLiteral("out_willow"), x, z, 2.8, 2.8, odd))
                                        _tree(x, z, 1.2, j);
                                } else if (q < 0.42) {
                                    _outArt(QStringLiteral("out_reeds"), x, z, 1.3, 1.3, odd);
                                } else if (!_outArt(QStringLiteral("out_stones"), x, z, 1.5, 1.5, odd)) {
                                    _rock(x, z, 0.5);
                                }
                            }});
        }
        for (int k = 0; k <= 6; ++k) {
            const bool left = k % 2 == 0;
            const double x = left ? -3 - S - 2.5 * _h(k + 200) : 2 + k * (W - 2) / 6;
            const double z = left ? 2 + k * (D - 2) / 6 : -3 - 2.5 * _h(k + 220);
            const double s = 0.45 + 0.4 * _h(k + (left ? 210 : 230));
            objects.append({x, z, [this, x, z, s] { _rock(x, z, s); }});
        }
        byDepth(objects, cam);
        for (const Placed &p : std::as_const(objects))
            p.draw();
        return;
    }

    // City and towers.
    const bool towers = kind == QLatin1String("towers");
    _ground(QStringLiteral("out_pavers"), -120, -120, W + 120, D + 120, -0.5, 4, towers ? 0xFFC9C9C6 : 0xFFD8D3CB);
    const QString asphalt = QStringLiteral("out_asphalt");
    _ground(asphalt, -120, D + 4, W + 120, D + 11, -0.49, 7, 0xFF5C6068);
    _ground(asphalt, W + 4, -120, W + 11, D + 120, -0.49, 7, 0xFF5C6068);
    _roadMarks(W, D);
    const QColor paint = k(rgba(0xFFF2EEDFu));
    for (int i = 0; i < 5; ++i)
        _floorQuad(W - 6 + i, D + 4.3, W - 6 + i + 0.55, D + 10.7, paint, -0.48);
    const QString grass = QStringLiteral("out_grass");
    _ground(grass, -120, D + 13, W + 2, D + 17, -0.48, 4, 0xFFA9CF95);
    _ground(grass, W + 13, -120, W + 17, D + 2, -0.48, 4, 0xFFA9CF95);
    _ground(grass, W + 13, D + 13, W + 22, D + 22, -0.48, 4, 0xFFA9CF95);
    for (const Block &b : _cityFill(towers, false, W, D, S))
        if (b.height < 0 && _seen(b.x, b.z, 0.75 * b.w, 1))
            _ground(grass, b.x - b.w / 2, b.z - b.d / 2, b.x + b.w / 2, b.z + b.d / 2, -0.48, 4, 0xFFA9CF95);

    QList<Placed> far;
    for (const Block &b : _farRows(towers, W, D, S)) {
        if (!_seen(b.x, b.z, 0.75 * std::max(b.w, b.d), b.height))
            continue;
        far.append({b.x, b.z, [this, b, towers] {
                        if (towers)
                            _tower(b.seed, b.x, b.z, b.w, b.d, b.height);
                        else
                            _house(b.seed, b.x, b.z, b.w, b.d, b.height);
                    }});
    }
    byDepth(far, cam);
    for (const Placed &p : std::as_const(far))
        p.draw();
}

void OfficePainter::_roadMarks(double W, double D)
{
    const QColor kerb = k(rgba(0xFFBDB6AAu)), paint = k(rgba(0xFFF2EEDFu));
    _floorQuad(-120, D + 3.7, W + 4, D + 4, kerb, -0.485);
    _floorQuad(W + 3.7, -120, W + 4, D + 4, kerb, -0.485);
    for (double x0 = -120; x0 < W + 120; x0 += 4)
        if (!(W + 3 < x0 && x0 < W + 12))
            _floorQuad(x0, D + 7.4, x0 + 2, D + 7.6, paint, -0.48);
    for (double z0 = -120; z0 < D + 120; z0 += 4)
        if (!(D + 3 < z0 && z0 < D + 12))
            _floorQuad(W + 7.4, z0, W + 7.6, z0 + 2, paint, -0.48);
}

// ---------------------------------------------------------------------------------------
// Near layer

namespace {

struct Plant {
    const char *image;
    double dx; // from W (or from 0 for the last)
    double dz; // from D
    double size;
    bool fromW = true;
};

const Plant kPlants[15] = {
    {"out_flowers", 6.5, 5, 2.2},    {"out_flowers", 21, 9, 2.2},   {"out_flowers", 9, 19.5, 2.2},
    {"out_bush", 20, 17, 1.6},       {"out_bush", 4.5, 13, 1.5},    {"out_bush", -10, 5, 1.4},
    {"out_bush", -3.5, 16, 1.5},     {"out_lily", 12, 10.5, 1.8},   {"out_lily", 16.5, 14, 1.5},
    {"out_reeds", 19.2, 8.2, 1.3},   {"out_reeds", 8.6, 15.5, 1.2}, {"out_stones", 15, 18.6, 1.4},
    {"out_maple", -16, 14, 2.4},     {"out_oak", 25, -4, 2.8},      {"out_stones", -6, 9, 1.4, false},
};

} // namespace

void OfficePainter::_outsideNear(Items &items, double W, double D, double t)
{
    const QString kind = _outKind();
    if (kind == QLatin1String("none"))
        return;
    const double S = _leftShift();
    const auto tree = [this, &items](const QString &tag, double x, double z, double s, qint64 seed) {
        items.append({cam.depth(x, z), tag,
                      [this, x, z, s, seed] {
                          _stillOut(QStringLiteral("tree|%1|%2|%3|%4").arg(num(x), num(z), num(s)).arg(seed), x, z,
                                    1.6 * s, 6 * s, [this, x, z, s, seed] { _tree(x, z, s, seed); });
                      },
                      _outBox(x, z, 1.6 * s, 6 * s)});
    };

    if (kind == QLatin1String("park")) {
        for (int i = 0; i <= 8; ++i) {
            const double x = i * (W + 10) / 8 - 4, z = D + 7 + 6 * _h(i + 60);
            if (W - 9 < x && x < W - 4)
                continue;
            tree(QStringLiteral("out:edge"), x, z, 0.9 + 0.4 * _h(i), i + 70);
        }
        for (int i = 0; i <= 5; ++i) {
            const double z = i * (D + 2) / 5 - 2, x = W + 6 + 5 * _h(i + 80);
            if (5 < z && z < 9.5)
                continue;
            tree(QStringLiteral("out:edge"), x, z, 0.9 + 0.4 * _h(i + 5), i + 90);
        }
        for (const Plant &plant : kPlants) {
            const double x = (plant.fromW ? W : 0) + plant.dx, z = D + plant.dz, size = plant.size;
            const QString image = QLatin1String(plant.image);
            const bool flip = std::llround(x + z) & 1;
            items.append({cam.depth(x, z), QStringLiteral("out:plant"),
                          [this, image, x, z, size, flip] { _outArt(image, x, z, size, size, flip); }});
        }
        for (const ParkTree &p : _parkTrees(false, W, D, S)) {
            const double x = p.x, z = p.z, s = p.s;
            const qint64 seed = p.seed;
            if (!_seen(x, z, 1.6 * s, 4 * s))
                continue;
            items.append({cam.depth(x, z), QStringLiteral("out:park"), [this, x, z, s, seed] {
                              _stillOut(QStringLiteral("park|%1|%2|%3|%4").arg(num(x), num(z), num(s)).arg(seed), x, z,
                                        1.6 * s, 6 * s, [this, x, z, s, seed] {
                                            const double q = _h(seed + 500);
                                            if (q < 0.3)
                                                _pine(x, z, s, seed);
                                            else if (!(q < 0.45
                                                       && _outArt(QStringLiteral("out_oak"), x, z, 2.6 * s, 2.6 * s, seed & 1)))
                                                _tree(x, z, s, seed);
                                        });
                          },
                          _outBox(x, z, 1.6 * s, 6 * s)});
        }
        return;
    }

    if (kind == QLatin1String("cottages")) {
        PlotItems list;
        for (const Plot &plot : _plots(W, D, S))
            if ((plot.code % 4) >= 2 && _plotSeen(plot.code, plot.centre, W, D))
                _plotItems(list, plot.code, plot.centre, plot.index, W, D);
        for (auto &[depth, draw] : list)
            items.append({depth, QStringLiteral("out:plot"), std::move(draw)});
        _nearCars(items, 1, W, D, t);
        return;
    }

    const bool towers = kind == QLatin1String("towers");
    for (const Block &b : _cityFill(towers, false, W, D, S)) {
        if (!_seen(b.x, b.z, 0.75 * std::max(b.w, b.d), std::max(b.height, 4.0)))
            continue;
        if (b.height >= 0) {
            const double r = 0.75 * std::max(b.w, b.d), top = std::max(b.height, 3 * std::max(b.w, b.d)) + 2;
            items.append({cam.depth(b.x, b.z), QStringLiteral("out:house"),
                          [this, b, r, top] {
                              _stillOut(QStringLiteral("house|%1|%2|%3|%4|%5|%6")
                                            .arg(b.seed)
                                            .arg(num(b.x), num(b.z), num(b.w), num(b.d), num(b.height)),
                                        b.x, b.z, r, top, [this, b] { _house(b.seed, b.x, b.z, b.w, b.d, b.height); });
                          },
                          _outBox(b.x, b.z, r, top)});
            continue;
        }
        const double s = 0.9 + 0.3 * _h(b.seed + 7);
        for (const QPointF off : {QPointF(-b.w / 4, -b.w / 4), QPointF(b.w / 4, -0.05 * b.w), QPointF(-0.075 * b.w, b.w / 4)}) {
            const double x = b.x + off.x() + _h(b.seed + std::llround(off.x())) - 0.5, z = b.z + off.y();
            tree(QStringLiteral("out:lawn"), x, z, s, b.seed + std::llround(off.y()));
        }
    }
    for (double x = -117; x < W; x += 7)
        if (_seen(x, D + 15, 1.5, 3))
            tree(QStringLiteral("out:road"), x, D + 15, 0.8, std::llround(x));
    for (double z = -117; z < D; z += 7)
        if (_seen(W + 15, z, 1.5, 3))
            tree(QStringLiteral("out:road"), W + 15, z, 0.8, std::llround(z) + 300);
    _nearCars(items, 3, W, D, t);
}

} // namespace vek
