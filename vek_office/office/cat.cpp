// The office pet: its route through the office, its figure (a black cat or a small white
// dog, a few balls and lines placed around the pet and drawn back to front) and its sound
// bubble.

#include "vek_office/office/cat.h"
#include "vek_office/office/cache_key.h"
#include "vek_office/office/camera.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/scene_office.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <tuple>

namespace vek {

namespace {

struct Waypoint {
    double x, z, pause;
};

constexpr Waypoint kRoute[14] = {
    {4.6, 6.4, 7},   {7.5, 7.2, 0},   {7.5, 9.5, 0},   {19.5, 9.5, 0},  {19.5, 14.5, 4},
    {19.5, 19.5, 0}, {26.5, 19.5, 3}, {26.5, 28.2, 5}, {17.5, 28.2, 0}, {17.5, 19.5, 3},
    {9.5, 19.5, 0},  {9.5, 9.5, 0},   {7.5, 9.5, 0},   {7.5, 7.2, 0},
};
constexpr int kPoints = 14;
constexpr double kSpeed = 1.15;        // units a second
constexpr double kTurn = 0.45;         // seconds to turn onto a new leg
constexpr double kSitX = 0.55, kSitZ = 0.83; // the resting heading, as it stands

CatPose resting(int i, double phase)
{
    CatPose pose;
    pose.x = kRoute[i].x;
    pose.z = kRoute[i].z;
    pose.dirX = kSitX;
    pose.dirZ = kSitZ;
    pose.resting = true;
    pose.phase = phase;
    pose.restLeft = kRoute[i].pause - phase;
    return pose;
}

constexpr quint32 kCatWhite = 0xFFF7F5F0u;
constexpr quint32 kCatLight = 0xFF1B1B1Du, kCatDark = 0xFF303036u;
constexpr quint32 kFluffRim = 0xFFE4DED3u, kFluff = 0xFFFBFAF6u, kDogDark = 0xFF17151Au;
constexpr double kPetScale = 1.5; // the figure is drawn 1.5 times its size about its floor point

// Adds the parts of one figure; points are written (forward, side, height) around the pet.
class PetBuilder {
public:
    PetBuilder(const CatPose &pose, const Cam &cam, PetFigure &out)
        : m_pose(pose)
        , m_cam(cam)
        , m_out(out)
    {
    }

    PetPoint at(double a, double b, double y) const
    {
        return {m_pose.x + a * m_pose.dirX - b * m_pose.dirZ, m_pose.z + a * m_pose.dirZ + b * m_pose.dirX, y};
    }
    PetPart &part(const char *name, PetPoint depthAt)
    {
        PetPart &p = m_out.parts[std::size_t(std::min(m_out.count, int(m_out.parts.size()) - 1))];
        m_out.count = std::min(m_out.count + 1, int(m_out.parts.size()));
        p = PetPart();
        p.name = name;
        // Nearer the viewer and higher up is later; a view from straight above orders by height.
        p.depth = (depthAt.x * m_cam.sinYaw + depthAt.z * m_cam.cosYaw) * m_cam.cosPitch + depthAt.y * m_cam.sinPitch;
        return p;
    }
    static void shape(PetPart &p, PetShape::Kind kind, std::initializer_list<PetPoint> points, double size,
                      quint32 colour)
    {
        if (p.count >= int(p.shapes.size()))
            return;
        PetShape &s = p.shapes[std::size_t(p.count++)];
        s.kind = kind;
        std::copy(points.begin(), points.end(), s.points.begin());
        s.size = size;
        s.colour = colour;
    }
    static void ball(PetPart &p, PetPoint c, double r, quint32 colour) { shape(p, PetShape::ball, {c}, r, colour); }
    PetPart &ball(const char *name, PetPoint c, double r, quint32 colour)
    {
        PetPart &p = part(name, c);
        ball(p, c, r, colour);
        return p;
    }
    // A white puff with a thin beige-grey rim: every piece of the dog's coat.
    void fluff(const char *name, PetPoint c, double r)
    {
        PetPart &p = part(name, c);
        ball(p, c, r + 0.014, kFluffRim);
        ball(p, c, r, kFluff);
    }

private:
    const CatPose &m_pose;
    const Cam &m_cam;
    PetFigure &m_out;
};

void addCat(PetBuilder &f, const CatPose &pose, double t, bool sound, bool darkTheme, double zoom)
{
    const quint32 C = darkTheme ? kCatDark : kCatLight, W = kCatWhite;
    double hx = 0.34, hy = 0.42;
    if (!pose.resting) {
        const double w = 0.07 * std::sin(4.5 * pose.phase);
        PetPart &tail = f.part("tail", f.at(-0.36, 0, 0.45));
        PetBuilder::shape(tail, PetShape::polyline, {f.at(-0.27, 0, 0.3), f.at(-0.4, 0, 0.46), f.at(-0.42, w, 0.62)},
                          0.055, C);
        const double swing = 0.07 * std::sin(9 * pose.phase);
        for (const double a : {0.17, -0.17})
            for (const double side : {-1.0, 1.0}) {
                const double m = swing * (a > 0 ? side : -side);
                const PetPoint foot = f.at(a + m, 0.07 * side, 0.04);
                PetPart &leg = f.part("leg", f.at(a + m, 0.07 * side, 0.1));
                PetBuilder::shape(leg, PetShape::line, {f.at(a, 0.07 * side, 0.22), foot}, 0.065, C);
                PetBuilder::ball(leg, foot, 0.042, W);
            }
        PetPart &body = f.part("body", f.at(0, 0, 0.27));
        PetBuilder::shape(body, PetShape::line, {f.at(-0.2, 0, 0.27), f.at(0.18, 0, 0.28)}, 0.23, C);
        PetPart &chest = f.part("chest", f.at(0.25, 0, 0.23));
        PetBuilder::ball(chest, f.at(0.25, 0, 0.22), 0.08, W);
    } else {
        const double w = 0.06 * std::sin(2.2 * t);
        PetPart &tail = f.part("tail", f.at(-0.15, 0, 0.02));
        PetBuilder::shape(tail, PetShape::polyline,
                          {f.at(-0.1, 0, 0.05), f.at(-0.2, 0.16, 0.05), f.at(-0.06, 0.3 + w, 0.05)}, 0.06, C);
        PetPart &body = f.part("body", f.at(0, 0, 0.2));
        PetBuilder::shape(body, PetShape::line, {f.at(-0.04, 0, 0.14), f.at(0.03, 0, 0.36)}, 0.27, C);
        f.ball("chest", f.at(0.11, 0, 0.26), 0.1, W);
        for (const double side : {-1.0, 1.0})
            f.ball("paw", f.at(0.15, 0.06 * side, 0.05), 0.045, W);
        hx = 0.08;
        hy = sound ? 0.55 : 0.52;
    }
    const auto head = [&](double a, double b, double y) { return f.at(hx + a, b, hy + y); };
    f.ball("head", head(0, 0, 0), 0.13, C);
    for (const double side : {-1.0, 1.0})
        f.ball("ear", head(-0.01, 0.075 * side, 0.11), 0.048, C);
    PetPart &face = f.part("face", head(0.085, 0, -0.035));
    PetBuilder::ball(face, head(0.085, 0, -0.04), 0.066, W);
    if (zoom > 20) {
        PetBuilder::ball(face, head(0.14, 0, -0.02), 0.018, 0xFFE58FA0u);
        if (sound)
            PetBuilder::ball(face, head(0.13, 0, -0.075), 0.028, 0xFF7A2E3Au);
        for (const double side : {-1.0, 1.0})
            PetBuilder::ball(face, head(0.115, 0.052 * side, 0.03), 0.022, 0xFFD6E86Au);
    }
}

void addDog(PetBuilder &f, const CatPose &pose, double t, bool sound, double zoom)
{
    double hx = 0.22, hy = 0.3;
    if (!pose.resting) {
        const double bob = 0.012 * std::abs(std::sin(13 * pose.phase));
        const double swing = 0.05 * std::sin(13 * pose.phase);
        for (const double a : {0.12, -0.11})
            for (const double side : {-1.0, 1.0})
                f.ball("paw", f.at(a + swing * (a > 0 ? side : -side), 0.06 * side, 0.03), 0.035, kFluffRim);
        for (const double a : {-0.12, 0.0, 0.12})
            f.fluff("body", f.at(a, 0, 0.14 + bob), 0.1);
        f.fluff("tail", f.at(-0.17, 0.05 * std::sin(6 * pose.phase), 0.27 + bob), 0.06);
        hy += bob;
    } else {
        for (const double side : {-1.0, 1.0})
            f.fluff("paw", f.at(0.1, 0.07 * side, 0.06), 0.062);
        for (const double side : {-1.0, 1.0})
            f.fluff("haunch", f.at(-0.08, 0.07 * side, 0.06), 0.075);
        f.fluff("body", f.at(-0.03, 0, 0.17), 0.13);
        f.fluff("chest", f.at(0.05, 0, 0.26), 0.1);
        f.fluff("tail", f.at(-0.13, 0.04 * std::sin(7 * t), 0.33), 0.065);
        hx = 0.08;
        hy = sound ? 0.43 : 0.41;
    }
    const auto head = [&](double a, double b, double y) { return f.at(hx + a, b, hy + y); };
    f.fluff("head", head(0, 0, 0), 0.112);
    for (const double side : {-1.0, 1.0}) {
        f.fluff("ear", head(-0.02, 0.085 * side, -0.05), 0.05);
        f.fluff("ear", head(-0.03, 0.085 * side, -0.12), 0.04);
    }
    PetPart &face = f.part("face", head(0.08, 0, -0.02));
    PetBuilder::ball(face, head(0.08, 0, -0.03), 0.055, kFluff);
    if (zoom > 14) {
        for (const double side : {-1.0, 1.0})
            PetBuilder::ball(face, head(0.075, 0.042 * side, 0.025), 0.019, kDogDark);
        PetBuilder::ball(face, head(0.13, 0, -0.015), 0.022, kDogDark);
        if (sound)
            PetBuilder::ball(face, head(0.12, 0, -0.07), 0.026, 0xFFE8788Eu);
    }
    PetPart &bow = f.part("bow", head(-0.02, 0, 0.1));
    for (const double side : {-1.0, 1.0})
        PetBuilder::ball(bow, head(-0.02, 0.025 * side, 0.1), 0.025, 0xFFF07AA0u);
}

} // namespace

PetFigure petFigure(const CatPose &pose, double t, bool sound, bool dog, bool darkTheme, const Cam &cam)
{
    PetFigure out;
    PetBuilder builder(pose, cam, out);
    if (dog)
        addDog(builder, pose, t, sound, cam.zoom);
    else
        addCat(builder, pose, t, sound, darkTheme, cam.zoom);
    // Back to front; parts of equal depth keep the order they were added in.
    for (int i = 1; i < out.count; ++i)
        for (int j = i; j > 0 && OfficePainter::partOrder(out.parts[std::size_t(j)].depth,
                                                          out.parts[std::size_t(j - 1)].depth) < 0;
             --j)
            std::swap(out.parts[std::size_t(j)], out.parts[std::size_t(j - 1)]);
    return out;
}

PetLook petLook(const CatPose &pose, double t, bool dog)
{
    // The walk's swing repeats over its period (the cat's legs and tail together; the
    // dog's paws and tail), the resting tail's sway over its own; a step of either lasts
    // some 40 to 60 ms. The turn goes in eighths.
    constexpr int kWalkSteps = 32, kTurnSteps = 8;
    const double stride = 2 * M_PI / 4.5 / kWalkSteps; // units walked a step
    const int walkLooks = dog ? int(std::lround(2 * M_PI / stride)) : kWalkSteps;
    const double sway = 2 * M_PI / (dog ? 7 : 2.2); // seconds
    const int restSteps = dog ? 18 : 48;
    PetLook look;
    look.pose = pose;
    look.t = t;
    const auto step = [](double v, double unit, int count) {
        const qint64 n = std::isfinite(v / unit) ? std::llround(v / unit) : 0;
        return int(((n % count) + count) % count);
    };
    if (pose.resting) {
        look.step = step(t, sway / restSteps, restSteps);
        look.t = look.step * sway / restSteps;
        return look;
    }
    look.step = step(pose.phase, stride, walkLooks);
    look.pose.phase = look.step * stride;
    if (pose.leg >= 0 && pose.turn < 1)
        std::tie(look.pose.dirX, look.pose.dirZ) =
            Cat::heading(pose.leg, std::floor(pose.turn * kTurnSteps) / kTurnSteps);
    // Legs of one heading work it out with different roundings: held to a fine grid, the
    // heading is the same number on each of them, and so is its look.
    constexpr double kGrid = 1 << 20;
    look.pose.dirX = std::round(look.pose.dirX * kGrid) / kGrid;
    look.pose.dirZ = std::round(look.pose.dirZ * kGrid) / kGrid;
    return look;
}

double Cat::_dist(int i)
{
    const Waypoint &a = kRoute[i], &b = kRoute[(i + 1) % kPoints];
    return std::hypot(b.x - a.x, b.z - a.z);
}

std::pair<double, double> Cat::_dir(int i)
{
    const double len = _dist(i);
    if (len < 1e-6)
        return {0, 1};
    const Waypoint &a = kRoute[i], &b = kRoute[(i + 1) % kPoints];
    return {(b.x - a.x) / len, (b.z - a.z) / len};
}

std::pair<double, double> Cat::heading(int i, double turn)
{
    const auto [px, pz] = _dir((i + kPoints - 1) % kPoints);
    const auto [cx, cz] = _dir(i);
    const double bx = px + (cx - px) * turn, bz = pz + (cz - pz) * turn;
    const double len = std::hypot(bx, bz);
    if (len >= 0.2)
        return {bx / len, bz / len};
    return {cx, cz};
}

const QList<double> &Cat::_legTime()
{
    static const QList<double> times = [] {
        QList<double> out;
        for (int i = 0; i < kPoints; ++i)
            out.append(_dist(i) / kSpeed);
        return out;
    }();
    return times;
}

double Cat::_cycle()
{
    static const double cycle = [] {
        double sum = 0;
        for (int i = 0; i < kPoints; ++i)
            sum += kRoute[i].pause + _legTime().at(i);
        return sum;
    }();
    return cycle;
}

CatPose Cat::at(const SceneOffice &office, double t)
{
    Q_UNUSED(office);
    return at(t);
}

CatPose Cat::at(double t)
{
    const double cycle = _cycle();
    double u = std::fmod(t, cycle);
    if (u < 0)
        u += cycle;
    if (!std::isfinite(u) || u >= cycle)
        u = 0;
    const QList<double> &legs = _legTime();
    for (int i = 0; i < kPoints; ++i) {
        if (u < kRoute[i].pause)
            return resting(i, u);
        u -= kRoute[i].pause;
        if (u >= legs.at(i)) {
            u -= legs.at(i);
            continue;
        }
        const double f = u / legs.at(i);
        const Waypoint &a = kRoute[i], &b = kRoute[(i + 1) % kPoints];
        CatPose pose;
        pose.x = a.x + (b.x - a.x) * f;
        pose.z = a.z + (b.z - a.z) * f;
        // Turning from the arriving leg onto this one during its first 0.45 s.
        pose.leg = i;
        pose.turn = std::clamp(u / kTurn, 0.0, 1.0);
        std::tie(pose.dirX, pose.dirZ) = heading(i, pose.turn);
        pose.resting = false;
        pose.phase = u * kSpeed;
        return pose;
    }
    return resting(0, 0);
}

void OfficePainter::_cat(const CatPose &pose, double t)
{
    if (office.petIsDog()) {
        _dog(pose, t);
        return;
    }
    _pet(pose, t, false);
}

void OfficePainter::_dog(const CatPose &pose, double t)
{
    _pet(pose, t, true);
}

QRectF OfficePainter::_petFigureBox(const CatPose &pose) const
{
    // The figure reaches about 0.55 units from its floor point and 0.72 up, 1.5 times that
    // drawn; its shadow 0.27.
    return _screenBox(pose.x, pose.z, 1.8, 1.8, 0, 1.2);
}

void OfficePainter::_pet(const CatPose &pose, double t, bool dog)
{
    // Each look is a picture, kept while the view stays, put on its floor point.
    const bool sound = office.now() - office.lastMeowAt() < Cat::soundSeconds;
    const PetLook look = petLook(pose, t, dog);
    const int flags = int(dog) | int(sound) << 1 | int(dark()) << 2 | int(pose.resting) << 3;
    const QString key = (CacheKey(u"pet:", 32) << flags << look.pose.dirX << look.pose.dirZ << look.step).text();
    _moving(key, P(pose.x, pose.z, 0), _petFigureBox(pose), [&] {
        const PetFigure figure = petFigure(look.pose, look.t, sound, dog, dark(), cam);
        if (dog)
            _petFigure(pose, figure, QColor::fromRgba(0x26000000u), 0.24);
        else
            _petFigure(pose, figure, QColor::fromRgba(0x24000000u), 0.27);
    });
}

void OfficePainter::_petFigure(const CatPose &pose, const PetFigure &figure, const QColor &shadow, double shadowR)
{
    const QPointF F = P(pose.x, pose.z, 0);
    c->save();
    c->translate(F);
    c->scale(kPetScale, kPetScale);
    c->translate(-F);
    _floorCircle(pose.x, pose.z, shadow, shadowR, 0.04);
    const auto at = [this](const PetPoint &p) { return P(p.x, p.z, p.y); };
    // A picture of the figure is drawn a band of a few rows at a time: on an image, a shape
    // wholly outside it (its points, the reach of its radius or half its width, and a
    // margin for the edge's smoothing) is left out.
    const QTransform device = c->deviceTransform();
    const QImage *image =
        c->device() && c->device()->devType() == QInternal::Image ? static_cast<const QImage *>(c->device()) : nullptr;
    const auto outside = [&](const PetShape &s) {
        if (!image)
            return false;
        const int n = s.kind == PetShape::ball ? 1 : s.kind == PetShape::line ? 2 : 3;
        const double reach = (s.kind == PetShape::ball ? s.size : s.size / 2) * cam.zoom;
        QRectF box;
        for (int k = 0; k < n; ++k) {
            const QPointF p = at(s.points[std::size_t(k)]);
            box |= device.mapRect(QRectF(p - QPointF(reach, reach), p + QPointF(reach, reach)));
        }
        return !box.adjusted(-2, -2, 2, 2).intersects(QRectF(QPointF(0, 0), QSizeF(image->size())));
    };
    for (int i = 0; i < figure.count; ++i) {
        const PetPart &part = figure.parts[std::size_t(i)];
        for (int j = 0; j < part.count; ++j) {
            const PetShape &s = part.shapes[std::size_t(j)];
            if (outside(s))
                continue;
            const QColor colour = QColor::fromRgba(s.colour);
            switch (s.kind) {
            case PetShape::ball:
                _ball(s.points[0].x, s.points[0].z, colour, s.points[0].y, s.size);
                break;
            case PetShape::line:
                _limb(at(s.points[0]), at(s.points[1]), colour, s.size);
                break;
            case PetShape::polyline: {
                // The tail: one path with round joins.
                scratch.clear();
                scratch.moveTo(at(s.points[0]));
                scratch.lineTo(at(s.points[1]));
                scratch.lineTo(at(s.points[2]));
                stroke(colour, s.size * cam.zoom);
                QPen pen = c->pen();
                pen.setJoinStyle(Qt::RoundJoin);
                c->setPen(pen);
                c->drawPath(scratch);
                break;
            }
            }
        }
    }
    c->restore();
}

void OfficePainter::_catBubble(const CatPose &pose, double t)
{
    if (!(t - office.lastMeowAt() < Cat::soundSeconds))
        return;
    const bool dog = office.petIsDog();
    const double h = dog ? (pose.resting ? 0.62 : 0.5) : (pose.resting ? 0.78 : 0.66);
    const QPointF anchor = cam.cosPitch > 0.35 ? P(pose.x, pose.z, 1.5 * h) : P(pose.x, pose.z, 0);
    const QPointF centre = anchor - QPointF(0, 18);
    TextStyle style;
    style.font = nunito(12.5, 800);
    style.color = QColor::fromRgba(0xFF1D1B18u);
    const auto laid =
        _tp(office.petName() + QStringLiteral(": ") + (dog ? QStringLiteral("Гав!") : QStringLiteral("Мяу!")), style);
    const double w = laid->width() + 18;
    const QRectF box(centre.x() - w / 2, centre.y() - 12, w, 24);
    fill(QColor::fromRgba(0x2A000000u));
    c->drawRoundedRect(box.translated(0, 1.5), 12, 12);
    fill(Qt::white);
    c->drawRoundedRect(box, 12, 12);
    scratch.clear();
    scratch.moveTo(centre.x() - 5, box.bottom() - 1);
    scratch.lineTo(centre.x(), box.bottom() + 6);
    scratch.lineTo(centre.x() + 5, box.bottom() - 1);
    scratch.closeSubpath();
    c->drawPath(scratch);
    text(*laid, QPointF(centre.x() - laid->width() / 2, centre.y() - laid->height() / 2));
}

} // namespace vek
