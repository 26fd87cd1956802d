// Traffic on the two roads that cross at the building's front right corner: one lane per
// direction, cars that keep their distance, stop at the light and wrap round at the ends.
// The lanes are process-wide: only the first painter at a new scene time moves them.

#include "vek_office/office/cache_key.h"
#include "vek_office/office/car_wheels.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/raster_fill.h"

#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace vek {

namespace {

const quint32 kCarColours[6] = {0xFFE0533D, 0xFF3D7BE0, 0xFFF2C14E, 0xFFF5F5F2, 0xFF2E3138, 0xFF4CB28A};

// The cars' speeds (units a second) and their longest step (seconds): a frame after a
// longer pause moves them as far as this.
constexpr double kSlowest = 3.2, kFastest = 5.4, kLongestStep = 0.1;

// The floor a car stands on (units along x and along z), on a road along x or along z.
QSizeF carFloor(bool alongX)
{
    return alongX ? QSizeF(4.6, 1.9) : QSizeF(1.9, 4.6);
}

// Looks of a turning rim within one period of its pattern.
constexpr int kSpinSteps = 12;

// The tag of the j-th car of a lane ("car:<lane>:<j>"): the cars are made every frame, their
// tags once.
QString carTag(int lane, int j)
{
    thread_local std::array<QStringList, 4> tags;
    QStringList &made = tags[size_t(lane)];
    while (made.size() <= j)
        made.append(QStringLiteral("car:%1:%2").arg(lane).arg(made.size()));
    return made.at(j);
}

double laneLength(int lane, double W, double D)
{
    return lane < 2 ? W + 240 : D + 240;
}

} // namespace

OfficePainter::Lanes OfficePainter::_traffic(int n, double W, double D, double t)
{
    TrafficState &state = sceneState().traffic;
    const QString key = QStringLiteral("%1|%2|%3").arg(std::llround(W)).arg(std::llround(D)).arg(n);
    auto lanes = state.lanes.find(key);
    if (lanes == state.lanes.end()) {
        Lanes start;
        for (int i = 0; i < 4; ++i) {
            const double len = laneLength(i, W, D);
            QList<double> cars;
            for (int j = 0; j < n; ++j) {
                const double p = std::fmod(j * len / n + 17 * i, len);
                cars.append(p < 0 ? p + len : p);
            }
            start.append(cars);
        }
        lanes = state.lanes.insert(key, start);
    }
    if (t == state.t)
        return *lanes;
    const double dt = std::isnan(state.t) ? 0 : std::clamp(t - state.t, 0.0, kLongestStep);
    state.t = t;

    double phase = std::fmod(t, 16);
    if (phase < 0)
        phase += 16;
    const bool greenX = phase < 4.2, greenZ = phase >= 8 && phase < 12.2;
    for (int i = 0; i < 4; ++i) {
        QList<double> &pos = (*lanes)[i];
        const double len = laneLength(i, W, D);
        const double stop = i == 0 ? 121.6 + W : i == 2 ? 121.6 + D : 106.6;
        const bool red = !(i < 2 ? greenX : greenZ);
        QList<int> order(pos.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return pos[a] > pos[b]; });
        for (qsizetype r = 0; r < order.size(); ++r) {
            const int j = order[r];
            const double p = pos[j];
            double v = p + (kSlowest + (kFastest - kSlowest) * _h(10 * i + j)) * dt;
            if (red && p <= stop + 0.01 && v > stop)
                v = stop;
            if (order.size() > 1) {
                const double ahead = r == 0 ? pos[order.last()] : pos[order[r - 1]];
                const double a = r == 0 || ahead < p ? ahead + len : ahead;
                if (v > a - 5.5)
                    v = std::max(p, a - 5.5);
            }
            if (v >= len)
                v -= len;
            pos[j] = v;
        }
    }
    return *lanes;
}

void OfficePainter::_nearCars(Items &items, int n, double W, double D, double t)
{
    if (!m_timedOut) {
        _cars(items, n, W, D, t);
        return;
    }
    // They come after the near layer's standing things.
    m_carried.cars = n;
    m_carried.carsAt = items.size();
    _cars(*m_timedOut, n, W, D, t);
}

void OfficePainter::_cars(Items &items, int n, double W, double D, double t)
{
    const Lanes lanes = _traffic(n, W, D, t);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < n && j < lanes[i].size(); ++j) {
            const double p = lanes[i][j];
            const int number = 3 * i + j;
            const double x = i == 0 ? p - 120 : i == 1 ? W + 120 - p : i == 2 ? W + 5.8 : W + 9.2;
            const double z = i == 0 ? D + 5.8 : i == 1 ? D + 9.2 : i == 2 ? p - 120 : D + 120 - p;
            // At night every car, in view or not, leaves its headlight, which lights the road
            // ahead of it (its lift is the one its item is drawn at, _lifted).
            if (night) {
                const double sign = i % 2 == 0 ? 1 : -1;
                const QPointF light = i < 2 ? QPointF(x + sign * headlightAhead, z) : QPointF(x, z + sign * headlightAhead);
                headlights.append(Headlight(light, cam.lift));
            }
            const QColor colour = rgba(kCarColours[number % 6]);
            const int model = number % 3 + 1;
            // A car comes from its pictures, cut to its box.
            items.append({cam.depth(x, z), carTag(i, j),
                          [this, i, colour, model, x, z, p] { _car(i < 2, colour, i % 2 == 0, model, x, z, p); },
                          _carBox(i < 2, x, z)});
        }
}

QRectF OfficePainter::_carBox(bool alongX, double x, double z) const
{
    const QSizeF floor = carFloor(alongX);
    return _screenBox(x, z, floor.width() + 1, floor.height() + 1, -0.6, 2.5);
}

void OfficePainter::_car(bool alongX, const QColor &colour, bool forward, int model, double x, double z, double p)
{
    // The rims turn in steps of a twelfth of their pattern's period (six holes a turn on
    // model 3, five openings on the others): so a wheel has a few looks.
    const int holes = model == 3 ? 6 : 5;
    const double period = 2 * M_PI / holes;
    const double turned = (forward ? p : -p) / 0.33 / period * kSpinSteps;
    const int step = int(((std::llround(turned) % kSpinSteps) + kSpinSteps) % kSpinSteps);
    const double spin = step * period / kSpinSteps;
    const double a = carFloor(alongX).width(), b = carFloor(alongX).height();
    const QPointF anchor = P(x, z, 0);
    const QRectF box = _carBox(alongX, x, z);
    // Its layers, each a picture of its own looks put on the car's point: the shadow, the
    // wheels (a look a step of their turn) and the body (one look). The body is the car's
    // own picture, copied at the size it is drawn.
    _moving((CacheKey(u"car-shadow:", 16) << int(alongX) << cam.lift).text(), anchor,
            _screenBox(x, z, a, b, -0.47, -0.47), [&] {
        QColor shadow = Qt::black;
        shadow.setAlphaF(0.18f);
        _floorQuad(x - a / 2, z - b / 2, x + a / 2, z + b / 2, shadow, -0.47);
    });
    const std::optional<CarArt> art = _carArt(alongX, forward, model, x, z);
    if (!art) {
        _moving((CacheKey(u"car-flat:", 16) << int(alongX) << colour.rgba() << cam.lift).text(), anchor, box,
                [&] { _carBody(alongX, colour, x, z); });
        return;
    }
    for (int i = 0; i < 2; ++i) {
        // The cars of both directions share a wheel's looks: the drawing reads the picture's
        // size, its wheel box and the turn, not which way the car goes.
        const double *wheel = art->picture->wheels[i];
        const QString key = (CacheKey(u"car-wheel:", 48) << model << int(alongX) << i << step << art->full.width()
                             << art->full.height() << wheel[0] << wheel[1] << wheel[2] << wheel[3]
                             << art->picture->slope << cam.lift)
                                .text();
        const QRectF around = art->frame(art->rect).mapRect(QRectF(art->wheelArea(i))).adjusted(-2, -2, 2, 2);
        _moving(key, anchor, around, [&] {
            const QRectF rect = _onPixels(art->rect).value_or(art->rect);
            c->save();
            c->setTransform(art->frame(rect), true);
            _wheel(art->picture->wheels[i], model == 3, dark(), art->picture->slope, spin);
            c->restore();
        });
    }
    _moving((CacheKey(u"car:", 24) << model << (int(forward) | int(alongX) << 1) << colour.rgba() << cam.lift).text(), anchor,
            art->rect.adjusted(-2, -2, 2, 2), [&] {
        // On whole device pixels the copy at the drawn size lands one to one.
        if (const std::optional<QRectF> rect = _onPixels(art->rect)) {
            const double ratio = c->deviceTransform().m11();
            const QSize pixels = (rect->size() * ratio).toSize();
            c->save();
            c->setRenderHint(QPainter::SmoothPixmapTransform, false);
            c->drawImage(rect->topLeft(), pictureSized(art->image, pixels, alongX, ratio));
            c->restore();
            return;
        }
        c->save();
        c->setRenderHint(QPainter::SmoothPixmapTransform, true);
        c->setTransform(art->frame(art->rect), true);
        c->scale(art->picture->refWidth / art->image.width(), art->picture->refWidth / art->image.width());
        c->drawImage(QPointF(0, 0), art->image);
        c->restore();
    });
}

QTransform OfficePainter::CarArt::frame(const QRectF &on) const
{
    // Mirrored about the rectangle's middle when the car drives along x; the table's pixels
    // are those of a picture picture->refWidth wide.
    QTransform t;
    if (flip) {
        t.translate(on.center().x(), 0);
        t.scale(-1, 1);
        t.translate(-on.center().x(), 0);
    }
    t.translate(on.left(), on.top());
    t.scale(on.width() / picture->refWidth, on.height() / (picture->refWidth * full.height() / full.width()));
    return t;
}

QRectF OfficePainter::CarArt::wheelArea(int i) const
{
    // The tread's faces reach 2.62 radii back along the road, the face 1.62 radii round.
    const double *w = picture->wheels[i];
    const double cx = w[0], cy = w[1], rx = w[2], ry = w[3];
    const double across = 1.62 * std::hypot(picture->slope * rx, ry);
    return QRectF(QPointF(cx - 2.62 * rx, cy - picture->slope * rx - across), QPointF(cx + 1.62 * rx, cy + across));
}

std::optional<OfficePainter::CarArt> OfficePainter::_carArt(bool alongX, bool forward, int model, double x,
                                                           double z) const
{
    CarArt art;
    const QString name = QStringLiteral("out_car%1_%2").arg(model).arg(forward ? QLatin1Char('f') : QLatin1Char('b'));
    art.picture = carPicture(name);
    art.full = Furn::fullSize(name);
    if (!art.picture || art.full.isEmpty() || !_art())
        return std::nullopt;
    const QPointF o = cam.p(x, -0.5, z), along = alongX ? cam.p(x + 1, -0.5, z) : cam.p(x, -0.5, z + 1);
    const double dx = along.x() - o.x(), dy = along.y() - o.y();
    const double slope = std::abs(dx) < 0.001 ? 0 : std::abs(dy / dx);
    SpriteOpts opts;
    opts.flip = alongX;
    opts.squash = slope > 0 ? std::clamp(slope / art.picture->slope, 0.6, 1.0) : 1;
    opts.y0 = -0.5;
    const std::optional<QRectF> rect =
        _spriteRect(QSizeF(art.full), x, z, carFloor(alongX).width(), carFloor(alongX).height(), opts);
    if (!rect)
        return std::nullopt;
    // Decoded at about the size it is drawn.
    const QImage found = Furn::picture(name, c->deviceTransform().mapRect(*rect).width());
    if (found.isNull())
        return std::nullopt;
    art.image = pictureFor(found, dark() ? std::optional<QColor>(QColor::fromRgba(0x55000000u)) : std::nullopt);
    art.rect = *rect;
    art.flip = alongX;
    return art;
}

void OfficePainter::_carBody(bool alongX, const QColor &colour, double x, double z)
{
    // The flat car, where there is no picture.
    const double a = carFloor(alongX).width(), b = carFloor(alongX).height();
    _box(k(colour), x, z, a, 0.8, b, 0.15);
    const double A = alongX ? 2.3 : 1.634, B = alongX ? 1.634 : 2.3;
    _box(k(rgba(0xFF9FC6E0u)), x, z, A, 0.6, B, 0.85);
    _box(k(shade(colour, 0.95)), x, z, 0.96 * A, 0.06, 0.96 * B, 1.18);
}

namespace {

QColor wheelInk(quint32 argb, bool dk)
{
    const QColor c = QColor::fromRgba(argb);
    return dk ? lerp(c, QColor::fromRgba(0xFF000000u), 0.33) : c;
}

// The wheel's ellipse: a unit circle in (u, v) onto the picture, sheared by the road's slope.
QTransform wheelFrame(const double *box, double slope, double shift)
{
    const double cx = box[0], cy = box[1], rx = box[2], ry = box[3];
    return QTransform(rx, -slope * rx, 0, -ry, cx - rx * shift, cy - slope * rx * shift);
}

} // namespace

// Qt draws an ellipse by flattening its curves in the painter's units: in the wheel's frame,
// where a unit is a few device pixels, that makes hundreds of points of every disc of a few
// pixels. The wheel's discs and rings are filled as polygons instead, within a twentieth of
// a device pixel of the circle (each with the circle's area), the solid ones straight into
// a raster canvas's pixels.
int OfficePainter::_wheelCircle(QPointF *points, QPointF at, double r, bool reversed) const
{
    const QTransform &device = c->deviceTransform();
    const double reach = r * std::max(std::hypot(device.m11(), device.m12()), std::hypot(device.m21(), device.m22()));
    const int n = std::clamp(int(std::ceil(M_PI * std::sqrt(std::max(reach, 0.0) / 0.1))), 8, kWheelPoints);
    const double R = r * std::sqrt(2 * M_PI / (n * std::sin(2 * M_PI / n)));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (reversed ? n - i : i) / n;
        points[i] = at + QPointF(R * std::cos(a), R * std::sin(a));
    }
    return n;
}

bool OfficePainter::_wheelFill(QPointF *points, int count)
{
    QImage *image = c->brush().style() == Qt::SolidPattern ? directFillTarget(*c, true) : nullptr;
    if (!image)
        return false;
    const QTransform &device = c->deviceTransform();
    for (int i = 0; i < count; ++i)
        points[i] = device.map(points[i]);
    fillPolygon(*image, points, count, _directColour(c->brush().color()));
    return true;
}

void OfficePainter::_wheelDisc(QPointF at, double r, const QBrush &brush)
{
    c->setPen(Qt::NoPen);
    c->setBrush(brush);
    std::array<QPointF, kWheelPoints> points;
    const int n = _wheelCircle(points.data(), at, r);
    if (!_wheelFill(points.data(), n))
        c->drawPolygon(points.data(), n);
}

void OfficePainter::_wheelRing(double r, const QColor &colour, double width)
{
    // The outer circle, then the inner one the other way round: their coverage cancels in
    // the hole, and the edges joining them cancel each other.
    c->setPen(Qt::NoPen);
    c->setBrush(colour);
    std::array<QPointF, 2 * kWheelPoints + 2> points;
    const int outer = _wheelCircle(points.data(), QPointF(), r + width / 2);
    points[std::size_t(outer)] = points[0];
    const int inner = _wheelCircle(points.data() + outer + 1, QPointF(), r - width / 2, true);
    points[std::size_t(outer + 1 + inner)] = points[std::size_t(outer + 1)];
    if (_wheelFill(points.data(), outer + inner + 2))
        return;
    c->setPen(QPen(colour, width));
    c->setBrush(Qt::NoBrush);
    c->drawEllipse(QPointF(0, 0), r, r);
}

void OfficePainter::_wheel(const double *box, bool model3, bool dk, double slope, double spin)
{
    const auto face = [&](double s, const std::function<void()> &draw) {
        c->save();
        c->setTransform(wheelFrame(box, slope, s), true);
        draw();
        c->restore();
    };
    // The tread: the face repeated back to front.
    for (int i = 6; i >= 1; --i)
        face(i / 6.0, [&] { _wheelDisc(QPointF(0, 0), 1.62, ink(wheelInk(0xFF1F1F21, dk))); });
    face(0, [&] {
        QRadialGradient tyre(QPointF(-0.3, 0.35), 1.944);
        tyre.setColorAt(0, ink(wheelInk(0xFF4A4A4D, dk)));
        tyre.setColorAt(1, ink(wheelInk(0xFF26262A, dk)));
        _wheelDisc(QPointF(0, 0), 1.62, tyre);
        _wheelRing(1.5714, ink(wheelInk(0xFF161618, dk)), 0.05);
        _wheelDisc(QPointF(0, 0), 1.1, ink(wheelInk(0xFF1B1B1D, dk)));
    });
    _wheelRim(box, model3, dk, slope, spin);
}

void OfficePainter::_wheelRim(const double *box, bool model3, bool dk, double slope, double spin)
{
    const auto colour = [&](quint32 argb) { return ink(wheelInk(argb, dk)); };
    c->save();
    c->setTransform(wheelFrame(box, slope, 0), true);
    QRadialGradient rim(QPointF(0, 0), 1.05);
    rim.setColorAt(0, colour(0xFFD6D2CA));
    rim.setColorAt(0.75, colour(0xFFA8A39A));
    rim.setColorAt(1, colour(0xFF6E6A64));
    _wheelDisc(QPointF(0, 0), 1.05, rim);
    if (model3) {
        _wheelRing(0.74, colour(0xFF8E8981), 0.07);
        for (int k = 0; k < 6; ++k) {
            const double a = k * M_PI / 3 + spin;
            _wheelDisc(QPointF(0.87 * std::cos(a), 0.87 * std::sin(a)), 0.11, colour(0xFF2B2A2A));
        }
        _wheelDisc(QPointF(0, 0), 0.5, colour(0xFFC9C5BD));
        _wheelDisc(QPointF(-0.12, 0.15), 0.22, colour(0x55FFFFFF));
    } else {
        c->setPen(Qt::NoPen);
        for (int k = 0; k < 5; ++k) {
            const double a = 2 * M_PI * k / 5 + spin;
            const auto at = [](double r, double th) { return QPointF(r * std::cos(th), r * std::sin(th)); };
            // The outer arc as a polyline, angles measured as in the wheel's own frame.
            std::array<QPointF, 11> opening;
            opening[0] = at(0.4, a - 0.198);
            for (int s = 0; s <= 8; ++s)
                opening[std::size_t(s + 1)] = at(0.86, a - 0.36 + 0.72 * s / 8);
            opening[10] = at(0.4, a + 0.198);
            c->setBrush(colour(0xFF2B2A2A));
            if (!_wheelFill(opening.data(), int(opening.size())))
                c->drawPolygon(opening.data(), int(opening.size()));
        }
        _wheelDisc(QPointF(0, 0), 0.3, colour(0xFFBDB8B0));
        _wheelDisc(QPointF(0, 0), 0.12, colour(0xFF77736C));
    }
    _wheelRing(1.0, colour(0xFF5A5650), 0.06);
    c->restore();
}

} // namespace vek
