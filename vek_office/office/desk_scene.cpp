// One workstation: chair, desk with its accessories, monitor, and the seated figure (or the
// member's sticker) with a nameplate; at the lowest level of detail a status ring and dot.
//
// Everything is placed in the desk axes: a along the desk, b from the seated person toward
// the monitor, h up. The parts are drawn in a fixed order of steps; the steps that stand
// still under a still camera are drawn from still-item pictures (still_cache.cpp) and only
// the moving ones (pulse, typing, glow, work colours, waves, nod, sticker bob, gamer lights)
// draw live, in between, so a cached frame interleaves exactly like a live one. An idle,
// done or fired desk is one picture.

#include "vek_office/office/cache_key.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/staff_marks.h"

#include <QPolygonF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cmath>

namespace vek {

std::optional<QColor> sceneStatusColour(QStringView status)
{
    if (status == u"working")
        return QColor::fromRgba(0xFF2ECC71u);
    if (status == u"queued")
        return QColor::fromRgba(0xFF9AA3B2u);
    if (status == u"needs")
        return QColor::fromRgba(0xFFF0A81Cu);
    if (status == u"error")
        return QColor::fromRgba(0xFFE04848u);
    return std::nullopt;
}

bool showsSticker(const SceneOffice &office, const QString &staffId)
{
    if (office.isFired(staffId))
        return false;
    const std::optional<Sticker> placement = office.sticker(staffId);
    // A scale of 0 or below would make the picture endless: the figure stands in.
    if (!placement || !(placement->ppu > 0) || !std::isfinite(placement->ppu))
        return false;
    return !office.stickerImage(staffId).isNull();
}

QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : text.left(1);
}

namespace {

enum class Part {
    ring,
    chair,
    back,
    sticker,
    desk,
    deskLights,
    deskTrim,
    accessories,
    arms,
    stand,
    glow,
    body,
    waves,
    topLight,
    head,
    plate,
    logo,
    dot,
};

// A style value of a furniture or style map as text ("boss"; a number as written), or none.
std::optional<QString> styleText(const Json &map, const char *key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        return std::nullopt;
    return found->is_string() ? toQString(found->get<std::string>()) : toQString(found->dump());
}

// The icon on the monitor's back: the seat's "screen" when it is text, else the member's own.
QString logoName(const Staff &staff)
{
    if (staff.furniture.is_object()) {
        const auto screen = staff.furniture.find("screen");
        if (screen != staff.furniture.end() && screen->is_string())
            return toQString(screen->get<std::string>());
    }
    return staff.icon.value_or(QString());
}

QColor faded(QColor colour, double opacity)
{
    colour.setAlphaF(float(std::clamp(colour.alphaF() * opacity, 0.0, 1.0)));
    return colour;
}

constexpr quint32 kMugs[5] = {0xFFFFFFFFu, 0xFFF26B4Fu, 0xFF3E7CC9u, 0xFFF2C14Eu, 0xFF59B37Bu};
constexpr quint32 kPens[3] = {0xFFE04848u, 0xFF3E7CC9u, 0xFFF2C14Eu};

// The values of one workstation's draw and its local drawing functions.
struct Workstation {
    OfficePainter &p;
    const Staff &staff;
    double x = 0, z = 0;
    int index = 0;
    int lod = 0;
    double t = 0;

    bool fired = false;
    QString status;
    bool working = false;
    const Dept *dept = nullptr;
    bool director = false;
    QString deskStyle;
    QString chairStyle;
    double W = 2.2;
    bool plan = false;
    bool turned = false;
    std::optional<QColor> colour;
    double pulse = 0;
    bool sticker = false;
    std::optional<Sticker> placement;
    QImage stickerImage;
    bool deskPicture = false;
    double S = 0.815;
    bool lit = false;

    Workstation(OfficePainter &painter, const Staff &member, QPointF seat, int i, int level, double time)
        : p(painter)
        , staff(member)
        , x(seat.x())
        , z(seat.y())
        , index(i)
        , lod(level)
        , t(time)
    {
        const SceneOffice &office = p.office;
        fired = office.isFired(staff.id);
        status = fired ? QStringLiteral("idle") : office.agent(staff.id).status;
        working = status == QLatin1String("working");
        dept = office.depts().find(staff.dept);
        director = staff.isTavo();
        const Json none = Json::object();
        const Json &deptStyle = dept ? dept->style : none;
        deskStyle = styleText(staff.furniture, "desk")
                        .value_or(styleText(deptStyle, "desk").value_or(QStringLiteral("basic")));
        chairStyle = styleText(staff.furniture, "chair")
                         .value_or(styleText(deptStyle, "chair").value_or(QStringLiteral("office")));
        W = director || deskStyle == QLatin1String("boss") ? 2.8 : 2.2;
        plan = p.cam.cosPitch < 0.2 && p.cam.sinYaw > 0.7;
        turned = !plan && office.turned().contains(staff.id);
        colour = sceneStatusColour(status);
        at(t);
        sticker = showsSticker(office, staff.id);
        if (sticker) {
            placement = office.sticker(staff.id);
            stickerImage = office.stickerImage(staff.id);
        }
        deskPicture = !plan && pictureReady(QStringLiteral("desk_") + deskStyle);
        S = deskPicture ? 0.84 : 0.815;
        lit = colour && lod >= 1 && !fired;
    }

    void at(double time)
    {
        t = time;
        pulse = std::sin((working ? 5 : 3) * t + index);
    }

    bool pictureReady(const QString &name) const
    {
        if (!p._art())
            return false;
        return Furn::available().contains(name);
    }

    void log(const char *part) const
    {
        if (p.partLog)
            p.partLog->append(QString::fromLatin1(part));
    }

    // The desk axes.
    QPointF spot(double a, double b) const
    {
        if (plan)
            return {x + b - 0.8, z - a};
        if (turned)
            return {x + b, z - a};
        return {x + a, z + b};
    }
    QPointF Q(double a, double h, double b) const
    {
        const QPointF s = spot(a, b);
        return p.P(s.x(), s.y(), h);
    }
    void bx(double w, double h, double d, const QColor &colour, double a, double hc, double b) const
    {
        const QPointF s = spot(a, b);
        if (plan || turned)
            p._box(colour, s.x(), s.y(), d, h, w, hc);
        else
            p._box(colour, s.x(), s.y(), w, h, d, hc);
    }
    QPolygonF ring(double a, double h, double b, double r) const
    {
        QPolygonF out;
        out.reserve(20);
        for (int k = 0; k < 20; ++k) {
            const double th = k * M_PI / 10;
            out.append(Q(a + r * std::cos(th), h, b + r * std::sin(th)));
        }
        return out;
    }
    void poly(const QPolygonF &points, const QColor &colour) const
    {
        p.scratch.clear();
        p.scratch.addPolygon(points);
        p.scratch.closeSubpath();
        p.fill(colour);
        p.c->drawPath(p.scratch);
    }
    void cyl(double a, double b, double r, double height, const QColor &side, const QColor &top) const
    {
        const QPolygonF bottom = ring(a, S, b, r);
        const QPolygonF upper = ring(a, S + height, b, r);
        // The leftmost and rightmost points by screen x; the earlier wins a tie.
        const auto ext = [](const QPolygonF &points) {
            int left = 0, right = 0;
            for (int i = 1; i < points.size(); ++i) {
                if (points.at(i).x() < points.at(left).x())
                    left = i;
                if (points.at(i).x() > points.at(right).x())
                    right = i;
            }
            return std::pair{left, right};
        };
        poly(bottom, side);
        const auto [l0, r0] = ext(bottom);
        const auto [l1, r1] = ext(upper);
        p._poly4(bottom.at(l0), bottom.at(r0), upper.at(r1), upper.at(l1), side);
        poly(upper, top);
    }

    QColor deptColour() const { return QColor::fromRgba(dept ? dept->color : 0xFF9E9E9Eu); }

    // Desk colours: top, legs, front panel.
    QColor top() const
    {
        if (deskStyle == QLatin1String("wood"))
            return p.k(0xFF9A6A3Fu);
        if (deskStyle == QLatin1String("glass"))
            return faded(QColor::fromRgba(p.dark() ? 0xFF5E8FA8u : 0xFFBFE3F2u), 0.75);
        if (deskStyle == QLatin1String("gamer"))
            return p.k(0xFF1E1E24u);
        if (deskStyle == QLatin1String("boss"))
            return p.k(0xFF5B2E22u);
        if (director)
            return p.k(0xFF5B3B2Au);
        if (staff.dept == QLatin1String("pelar"))
            return p.k(0xFF3A3A3Au);
        return p.k(0xFFD7B48Au);
    }
    QColor legs() const
    {
        if (deskStyle == QLatin1String("wood"))
            return p.k(0xFF6E4A2Cu);
        if (deskStyle == QLatin1String("glass"))
            return p.k(0xFFC9CED6u);
        if (deskStyle == QLatin1String("gamer"))
            return p.k(0xFF111114u);
        if (deskStyle == QLatin1String("boss"))
            return p.k(0xFF3A1D15u);
        return p.k(0xFF3B3B3Bu);
    }
    QColor panel() const
    {
        if (deskStyle == QLatin1String("basic"))
            return p.k(director ? 0xFF2A1C14u : 0xFF2E2C2Au);
        return shade(legs(), 0.8);
    }
    QColor chairColour() const
    {
        if (director && chairStyle == QLatin1String("office"))
            return p.k(0xFF1D1B18u);
        return p.k(shade(deptColour(), 0.5));
    }
    bool facing(double limit) const { return turned ? p.cam.sinYaw > limit : p.cam.cosYaw > limit; }
    QPointF across() const { return turned ? p.cam.dir(0, -1, 0) : p.cam.dir(1, 0, 0); }
    QPointF down() const { return p.cam.dir(0, 0, -1); }
    double nod() const { return working ? 0.012 * std::sin(3 * t + index) : 0; }
    double bob() const { return working ? 0.025 * std::sin(4 * t + index) : 0; }

    // Where the sticker's picture goes, before mirroring. Its size is the picture's as
    // sent, which the anchor and ppu count in: a copy decoded smaller carries it.
    QRectF stickerRect() const
    {
        const QPointF A = Q(0, 0.74 + bob(), -0.05);
        const double s = p.cam.zoom * 1.2 / placement->ppu;
        const QSizeF sent = stickerImage.deviceIndependentSize();
        return {A.x() - placement->ax * s, A.y() - placement->ay * s, sent.width() * s, sent.height() * s};
    }

    // Where the moving steps draw in this frame: the figure, the monitor with its glow and
    // waves, the desk's lights, the floor ring when far off, the sticker. Only the sticker
    // moves it (it bobs): the rest, placed, is what stays (placedBox).
    QRectF movingBox(const QRectF &placed) const
    {
        QRectF box = placed;
        if (sticker) {
            const QRectF r = stickerRect();
            const double mirror = Q(0, 0.74 + bob(), -0.05).x();
            box |= turned ? QRectF(2 * mirror - r.right(), r.top(), r.width(), r.height()) : r;
        }
        const double m = 0.1 * p.cam.zoom + 4;
        return box.adjusted(-m, -m, m, m);
    }
    QRectF placedBox() const
    {
        const double half = std::max(W / 2 + 0.05, 1.1);
        const double nearSide = lod == 0 && colour ? -0.8 : -0.3; // the ring reaches behind the seat
        QPolygonF corners;
        for (const double a : {-half, half})
            for (const double b : {nearSide, 1.35})
                for (const double h : {0.0, 2.35})
                    corners << Q(a, h, b);
        // The glow around the screen; the waves' and limbs' line widths and their smoothing.
        const double glow = p.cam.zoom * 0.82 * 1.05 * 1.7;
        const QPointF screen = Q(0, 1.31, 0.98);
        return corners.boundingRect() | QRectF(screen - QPointF(glow, glow), screen + QPointF(glow, glow));
    }

    void draw(Part part);
    void drawRing();
    void drawChair();
    void drawBack();
    void drawSticker();
    void drawDesk();
    void drawAccessories();
    void drawArms();
    void drawHead();
    void drawPlate();
    void drawDot();
};

void Workstation::draw(Part part)
{
    switch (part) {
    case Part::ring:
        drawRing();
        break;
    case Part::chair:
        drawChair();
        break;
    case Part::back:
        drawBack();
        break;
    case Part::sticker:
        drawSticker();
        break;
    case Part::desk:
        drawDesk();
        break;
    case Part::deskLights: {
        // The gamer desk's light cycles through the hues once every 6 s.
        log("gamer lights");
        const QColor light = QColor::fromHsvF(float(std::fmod(60 * t + 40.0 * index, 360) / 360), 0.7f, 1.0f);
        bx(W + 0.02, 0.03, 0.04, light, 0, 0.8, 1.28);
        bx(W - 0.1, 0.04, 0.06, light, 0, 0.13, 1.25);
        break;
    }
    case Part::deskTrim:
        log("gold trim");
        bx(W + 0.02, 0.03, 1.02, p.k(0xFFD4A64Au), 0, 0.75, 0.8);
        bx(W - 0.1, 0.03, 0.07, p.k(0xFFD4A64Au), 0, 0.7, 1.25);
        break;
    case Part::accessories:
        drawAccessories();
        break;
    case Part::arms:
        drawArms();
        break;
    case Part::stand:
        log("stand");
        bx(0.3, 0.03, 0.2, p.k(0xFF2B2B2Bu), 0, 0.83, 0.98);
        bx(0.08, 0.14, 0.08, p.k(0xFF2B2B2Bu), 0, 0.9, 0.98);
        break;
    case Part::glow: {
        log("glow");
        const double s = pulse * 0.5 + 0.5;
        const double R = p.cam.zoom * 0.82 * (working ? 1.05 : 0.9);
        const QColor hue = working ? p._workHue(index, t) : *colour;
        p._softDot(Q(0, 1.31, 0.98), faded(hue, (working ? 0.45 : 0.35) + 0.25 * s), R, 0.35 * R);
        break;
    }
    case Part::body:
        log("body");
        bx(0.82, 0.82, 0.05, lit ? (working ? p._workHue(index, t) : *colour) : p.k(0xFF232323u), 0, 1.31, 0.98);
        break;
    case Part::waves:
        log("waves");
        p._monitorWaves([this](double a, double h, double b) { return Q(a, h, b); }, index, t);
        break;
    case Part::topLight:
        log("top light");
        p._poly4(Q(-0.45, 0.83, 0.72), Q(0.45, 0.83, 0.72), Q(0.45, 0.83, 0.98), Q(-0.45, 0.83, 0.98),
                 faded(QColor::fromRgba(0xFF6FB6FFu), 0.55));
        break;
    case Part::head:
        drawHead();
        break;
    case Part::plate:
        drawPlate();
        break;
    case Part::logo:
        log("logo");
        p._monitorLogo(staff, Q(0, 1.31, 1.006), across(), down(), 0.76);
        break;
    case Part::dot:
        drawDot();
        break;
    }
}

void Workstation::drawRing()
{
    log("ring");
    const double s = pulse * 0.5 + 0.5;
    const QPointF at = spot(0, 0.3);
    // Pulsing: pictures of the two circles, laid at the pulse's alpha.
    p._cachedCircle(at.x(), at.y(), *colour, 0.1 + 0.08 * s, 1.02, 0.05);
    p._cachedCircle(at.x(), at.y(), *colour, 0.55 + 0.4 * s, 0.95, 0.06, 0.28);
}

void Workstation::drawChair()
{
    log("chair");
    const QPointF at = spot(0, -0.12);
    SpriteOpts opts;
    opts.flip = turned;
    opts.fit = chairStyle == QLatin1String("office") ? 0.95 : 1.05;
    if (p._sprite(QStringLiteral("chair_") + chairStyle, at.x(), at.y(), 0.85, 0.85, opts))
        return;
    if (chairStyle == QLatin1String("leather")) {
        const QColor leather = p.k(0xFF7A4630u), arm = p.k(0xFF63371Fu);
        bx(0.8, 0.16, 0.7, leather, 0, 0.45, 0);
        bx(0.8, 0.95, 0.16, leather, 0, 0.95, -0.34);
        bx(0.14, 0.3, 0.6, arm, -0.4, 0.6, 0);
        bx(0.14, 0.3, 0.6, arm, 0.4, 0.6, 0);
    } else if (chairStyle == QLatin1String("gamer")) {
        const QColor body = p.k(0xFF1F1F23u), stripe = p.k(0xFFD23A3Au);
        bx(0.62, 0.12, 0.58, body, 0, 0.44, 0);
        bx(0.62, 1.15, 0.12, body, 0, 1.05, -0.33);
        bx(0.1, 1.1, 0.13, stripe, -0.27, 1.05, -0.33);
        bx(0.1, 1.1, 0.13, stripe, 0.27, 1.05, -0.33);
    } else {
        const QColor C = chairColour();
        bx(0.6, 0.1, 0.56, C, 0, 0.44, 0);
        bx(0.6, 0.66, 0.09, C, 0, 0.82, -0.32);
    }
}

void Workstation::drawBack()
{
    log("back");
    const QColor hair = QColor::fromRgba(staff.look.hair), shirt = QColor::fromRgba(staff.look.shirt);
    if (staff.look.style == QLatin1String("long"))
        bx(0.44, 0.5, 0.18, hair, 0, 1.2, -0.12);
    p._limb(Q(0, 0.52, 0), Q(0, 1.02, -0.01), shirt, 0.4);
    p._limb(Q(-0.17, 1.03, 0), Q(0.17, 1.03, 0), shirt, 0.3);
}

void Workstation::drawSticker()
{
    log("sticker");
    const QRectF target = stickerRect();
    const QPointF A = Q(0, 0.74 + bob(), -0.05);
    p.c->save();
    p.c->setRenderHint(QPainter::SmoothPixmapTransform, lod > 0);
    if (turned) {
        p.c->translate(A.x(), 0);
        p.c->scale(-1, 1);
        p.c->translate(-A.x(), 0);
    }
    p.c->drawImage(target, p.pictureFor(stickerImage));
    p.c->restore();
}

void Workstation::drawDesk()
{
    const QPointF centre = spot(0, 0.8);
    if (deskPicture) {
        log("desk picture");
        SpriteOpts opts;
        opts.topY = 0.84;
        opts.lift = -0.04;
        opts.grow = 1.1;
        const bool mirroredStyle = deskStyle == QLatin1String("basic") || deskStyle == QLatin1String("wood")
                                   || deskStyle == QLatin1String("gamer");
        opts.flip = turned != mirroredStyle;
        if (p._sprite(QStringLiteral("desk_") + deskStyle, centre.x(), centre.y(), turned ? 1 : W, turned ? W : 1, opts))
            return;
    }
    if (lod >= 1) {
        log("legs");
        bx(0.06, 0.76, 0.9, legs(), -(W / 2 - 0.08), 0.38, 0.8);
        bx(0.06, 0.76, 0.9, legs(), W / 2 - 0.08, 0.38, 0.8);
    }
    log("panel");
    bx(W - 0.1, 0.64, 0.05, panel(), 0, 0.43, 1.24);
    log("top");
    bx(W, 0.07, 1.0, top(), 0, 0.78, 0.8);
}

void Workstation::drawAccessories()
{
    // Keyboard
    {
        const QPointF at = spot(-0.05, 0.55);
        SpriteOpts opts;
        opts.y0 = S;
        opts.flip = turned;
        const bool picture = !plan && p._sprite(QStringLiteral("keyboard"), at.x(), at.y(), turned ? 0.2 : 0.56,
                                                 turned ? 0.56 : 0.2, opts);
        log("keyboard");
        if (!picture) {
            bx(0.56, 0.03, 0.2, p.k(0xFFF4F1EAu), -0.05, S + 0.015, 0.55);
            if (lod == 2 && !plan) {
                log("key rows");
                const double H = S + 0.032;
                for (int k = 0; k < 3; ++k) {
                    const double r0 = 0.462 + 0.055 * k, r1 = 0.498 + 0.055 * k;
                    p._poly4(Q(-0.3, H, r0), Q(0.2, H, r0), Q(0.2, H, r1), Q(-0.3, H, r1), p.k(0xFFC9C3B8u));
                }
            }
        }
    }
    // Mug
    {
        const double a = W / 2 - 0.55;
        const QPointF at = spot(a, 0.4);
        SpriteOpts opts;
        opts.y0 = S;
        opts.fit = 1.3;
        log("mug");
        if (plan || !p._sprite(QStringLiteral("mug"), at.x(), at.y(), 0.16, 0.16, opts)) {
            const QColor M = p.k(QColor::fromRgba(kMugs[((index % 5) + 5) % 5]));
            const QColor N = lerp(M, QColor(0, 0, 0, M.alpha()), 0.18);
            const QPointF bend = Q(W / 2 - 0.41, S + 0.1, 0.4);
            p._limb(Q(W / 2 - 0.465, S + 0.13, 0.4), bend, N, 0.03);
            p._limb(bend, Q(W / 2 - 0.465, S + 0.045, 0.4), N, 0.03);
            cyl(a, 0.4, 0.075, 0.16, N, M);
            poly(ring(a, S + 0.16, 0.4, 0.058), p.k(0xFF5A3A26u));
        }
    }
    // Pen cup
    {
        const double a = -W / 2 + 0.45;
        const QPointF at = spot(a, 0.75);
        SpriteOpts opts;
        opts.y0 = S;
        opts.fit = 1.3;
        log("pens");
        if (plan || !p._sprite(QStringLiteral("pens"), at.x(), at.y(), 0.12, 0.12, opts)) {
            cyl(a, 0.75, 0.055, 0.13, p.k(0xFF2E2E2Eu), p.k(0xFF4A4A4Au));
            for (int k = 0; k < 3; ++k) {
                p.stroke(QColor::fromRgba(kPens[k]), 0.022 * p.cam.zoom);
                p.c->drawLine(Q(-W / 2 + 0.43 + 0.02 * k, S + 0.1, 0.75),
                              Q(-W / 2 + 0.4 + 0.035 * k, S + 0.26, 0.73 + 0.015 * k));
            }
        }
    }
    if (director) {
        log("plaque");
        bx(0.5, 0.12, 0.14, QColor::fromRgba(0xFFFFCC4Du), -0.8, 0.88, 0.45);
    }
    if (staff.dept == QLatin1String("music")) {
        log("music slab");
        bx(1.1, 0.06, 0.28, p.k(0xFF222222u), 0, 0.84, 0.42);
    }
}

void Workstation::drawArms()
{
    log("arms");
    const QColor shirt = QColor::fromRgba(staff.look.shirt), skin = QColor::fromRgba(staff.look.skin);
    for (const int side : {-1, 1}) {
        const double typing = working ? 0.035 * std::sin(15 * t + 1.7 * index + side) : 0;
        const QPointF H = Q(0.17 * side, 0.88 + typing, 0.52);
        const QPointF shoulder = Q(0.25 * side, 1.03, 0);
        p._limb(shoulder, H, shirt, 0.13);
        p.fill(skin);
        const double r = 0.07 * p.cam.zoom;
        p.c->drawEllipse(H, r, r);
    }
}

void Workstation::drawHead()
{
    log("head");
    const QColor skin = QColor::fromRgba(staff.look.skin), hair = QColor::fromRgba(staff.look.hair);
    const QString &style = staff.look.style;
    const double y = nod();
    const QPointF head = spot(0, 0);
    p._ball(head.x(), head.y(), skin, 1.36 + y, 0.2);
    double radius = 0.215, squash = 0.76, height = 1.44;
    if (style == QLatin1String("bob")) {
        radius = 0.235;
        squash = 0.95;
        height = 1.40;
    } else if (style == QLatin1String("buzz")) {
        radius = 0.205;
        squash = 0.7;
    } else if (style == QLatin1String("long")) {
        radius = 0.22;
        squash = 0.8;
    }
    log("hair");
    const QPointF crown = spot(0, -0.02);
    p._ball(crown.x(), crown.y(), hair, height + y, radius, squash);
    if (style == QLatin1String("bun")) {
        const QPointF bun = spot(0, -0.16);
        p._ball(bun.x(), bun.y(), hair, 1.6 + y, 0.1);
    }
    if (style == QLatin1String("messy") && lod >= 1) {
        log("tufts");
        for (int k = 0; k < 4; ++k) {
            const QPointF tuft = spot(-0.13 + 0.085 * k, -0.04);
            p._ball(tuft.x(), tuft.y(), hair, 1.6 + y + (k % 2 ? 0.03 : 0), 0.06);
        }
    }
    if (lod >= 1 && facing(0.2) && p.cam.cosPitch > 0.3) {
        log("eyes");
        p.fill(QColor::fromRgba(0xFF1D1B18u));
        const double r = std::max(0.8, 0.026 * p.cam.zoom);
        for (const int side : {-1, 1})
            p.c->drawEllipse(Q(0.07 * side, 1.36 + y, 0.19), r, r);
    }
}

void Workstation::drawPlate()
{
    log("nameplate");
    const double h = deskStyle == QLatin1String("gamer") ? 0.3 : 0.43;
    p._deskName(staff, Q(0, h, 1.266), across(), down(), fired, W - 0.2);
}

void Workstation::drawDot()
{
    log("dot");
    const QPointF at = p.P(x, z, sticker ? 2.42 : 1.75) - QPointF(0, 5);
    p.fill(Qt::white);
    p.c->drawEllipse(at, 5.5, 5.5);
    p.fill(*colour);
    p.c->drawEllipse(at, 4, 4);
}

} // namespace

void OfficePainter::_seatPart(bool desk, const QString &style)
{
    Staff member;
    member.furniture = Json{{desk ? "desk" : "chair", toStd(style)}};
    Workstation station(*this, member, QPointF(0, 0), 0, 2, 0);
    if (desk) {
        station.draw(Part::desk);
        station.draw(Part::accessories);
    } else {
        station.draw(Part::chair);
    }
}

namespace {

// A workstation as a frame draws it: its look, its steps, its label and its boxes, worked
// out once for all the parts of the frame.
struct Station {
    Workstation ws;
    // The steps in drawing order, each marked when it moves.
    std::array<std::pair<Part, bool>, 20> steps;
    int n = 0;
    OfficePainter::Label label;
    QString key; // what the still steps read
    QRectF bounds;
    QRectF placed; // what of moving stays while the time moves
    QRectF moving;

    Station(OfficePainter &p, const Staff &staff, QPointF seat, int index, int lod, double t)
        : ws(p, staff, seat, index, lod, t)
    {
        const Cam &cam = p.cam;
        const bool figure = !ws.fired && !ws.sticker;
        const bool working = ws.working;
        const auto add = [&](Part part, bool moves) { steps[size_t(n++)] = {part, moves}; };
        if (lod == 0 && ws.colour)
            add(Part::ring, true);
        if (lod >= 1)
            add(Part::chair, false);
        if (figure)
            add(Part::back, false);
        if (ws.sticker)
            add(Part::sticker, working);
        add(Part::desk, false);
        if (lod >= 1 && !ws.deskPicture && ws.deskStyle == QLatin1String("gamer"))
            add(Part::deskLights, true);
        if (lod >= 1 && !ws.deskPicture && ws.deskStyle == QLatin1String("boss"))
            add(Part::deskTrim, false);
        if (lod >= 1)
            add(Part::accessories, false);
        if (figure && lod >= 1)
            add(Part::arms, working);
        add(Part::stand, false);
        if (ws.lit)
            add(Part::glow, true);
        add(Part::body, working);
        if (working && lod >= 1 && cam.cosPitch >= 0.2)
            add(Part::waves, true);
        if (working && cam.cosPitch < 0.2)
            add(Part::topLight, true);
        if (figure)
            add(Part::head, working);
        const bool upright = cam.cosPitch > 0.35 && !ws.plan && lod >= 1 && ws.facing(0.1);
        if (upright)
            add(Part::plate, false);
        if (upright && !ws.fired)
            add(Part::logo, false);
        if (lod == 0 && ws.colour && !ws.fired)
            add(Part::dot, false);

        // The label entry: over the head in the usual views, on the floor before the desk in
        // steep ones.
        const bool above = cam.cosPitch > 0.35;
        const QPointF at = above ? p.P(ws.x, ws.z, ws.fired ? 1.0 : ws.sticker ? 2.4 : 1.72) : ws.Q(0, 0, 0.3);
        label = {&staff, at, above};

        const QString logoIcon = logoName(staff);
        CacheKey k(u"desk:", 160);
        k << staff.id << ws.x << ws.z << lod << ws.status << ws.deskStyle << ws.chairStyle
          << (int(ws.fired) | int(ws.turned) << 1 | int(ws.director) << 2 | int(ws.sticker) << 3) << index % 5
          << ws.deptColour().rgba() << staff.look.skin << staff.look.hair << staff.look.shirt << staff.look.style
          << staff.name << staff.badge.value_or(QString()) << logoIcon
          << (logoIcon.isEmpty() ? 0 : p.office.icon(logoIcon).cacheKey());
        if (ws.sticker)
            k << ws.placement->ax << ws.placement->ay << ws.placement->ppu << ws.stickerImage.cacheKey();
        key = k.text();

        const QPointF middle = ws.spot(0, 0.42);
        const double side = std::max(ws.W, 2.0) + 0.6;
        bounds = p._screenBox(middle.x(), middle.y(), side, side, 0, ws.sticker ? 2.5 : 1.9).adjusted(-12, -14, 12, 4);
        if (ws.sticker)
            bounds |= ws.stickerRect().adjusted(-2, -2, 2, 2);
        placed = ws.placedBox();
        moving = ws.movingBox(placed);
    }

    // The time of a later frame: only what moves follows it.
    void at(double t)
    {
        if (t == ws.t)
            return;
        ws.at(t);
        if (ws.sticker)
            moving = ws.movingBox(placed); // the sticker bobs
    }

    // The still picture's key of the run of still steps that begins with step i.
    const QString &runKey(int i)
    {
        QString &k = runKeys[size_t(i)];
        if (k.isNull())
            k = (CacheKey(key) << i).text();
        return k;
    }
    std::array<QString, 20> runKeys;
};

} // namespace

void OfficePainter::_station(const Staff &staff, QPointF seat, int index, int lod, QList<Label> &labels, double t)
{
    m_t = t;
    _stationItem(staff, seat, index, lod, labels)();
}

std::function<void()> OfficePainter::_stationItem(const Staff &staff, QPointF seat, int index, int lod,
                                                  QList<Label> &labels)
{
    // Made on its first drawing; the frame's other parts, and later frames while only the
    // time moves, draw the same.
    auto made = std::make_shared<std::optional<Station>>();
    return [this, &staff, seat, index, lod, &labels, made] {
        if (!*made)
            made->emplace(*this, staff, seat, index, lod, m_t);
        Station &station = **made;
        station.at(m_t);
        labels.append(station.label);
        const auto &steps = station.steps;
        // Where it moves counts in every part of the frame: a sticker bobs out of its box; the
        // rest of a desk moves within it.
        if (std::any_of(steps.cbegin(), steps.cbegin() + station.n, [](const auto &step) { return step.second; })) {
            if (station.ws.sticker)
                motion.moveIn(station.moving);
            else
                motion.moveWithin(station.moving);
        }
        // Outside the part of the frame being painted only the label counts (its bubble may
        // reach into the part).
        if (!inArea(station.bounds | station.moving))
            return;
        for (int i = 0; i < station.n;) {
            if (steps[size_t(i)].second) {
                station.ws.draw(steps[size_t(i)].first);
                ++i;
                continue;
            }
            int j = i;
            while (j < station.n && !steps[size_t(j)].second)
                ++j;
            _still(station.runKey(i), station.bounds, [&station, i, j] {
                for (int k = i; k < j; ++k)
                    station.ws.draw(station.steps[size_t(k)].first);
            });
            i = j;
        }
    };
}

QColor OfficePainter::_workHue(int index, double t, double cc) const
{
    const double hue = 185 + 45 * std::sin(0.9 * t + index + cc / 30);
    return QColor::fromHsvF(float(std::fmod(hue + 360, 360) / 360), 0.72f, 1.0f);
}

void OfficePainter::_monitorWaves(const std::function<QPointF(double, double, double)> &Q, int index, double t)
{
    // Each segment glows: a wide faint band under a thin bright line, both with round ends.
    const double w = std::max(2.0, 0.065 * cam.zoom);
    const auto beat = [&](double phase, double side) {
        const double v = 0.6 * std::sin(6.1 * t + 9 * phase + 2.2 * side + index)
                         + 0.4 * std::sin(9.7 * t - 5 * phase + side + 0.5 * index);
        return std::min(std::abs(v), 1.0) * 0.55 + 0.45;
    };
    const auto line = [&](QPointF a, QPointF b, const QColor &colour, double g) {
        _glowLine(a, b, 2.6 * w, faded(colour, 0.3 * g), w, faded(lerp(colour, Qt::white, 0.25), g));
    };
    for (int k = 0; k < 3; ++k) {
        double phi = std::fmod(0.9 * t + k / 3.0 + 0.13 * index, 1.0);
        if (phi < 0)
            phi += 1;
        const double g = std::pow(1 - phi, 1.3);
        const double m = 0.06 + 0.5 * phi, o = 1 + 0.4 * phi;
        for (const int r : {-1, 1}) {
            const double l = 0.41 * beat(phi, r) * o;
            const double a = r * (0.41 + m);
            line(Q(a, 1.31 - l, 0.98), Q(a, 1.31 + l, 0.98), _workHue(index, t, r < 0 ? 25 * k : 50 + 25 * k), g);
        }
        const double l = 0.41 * beat(phi, 3) * o;
        line(Q(-l, 1.72 + m, 0.98), Q(l, 1.72 + m, 0.98), _workHue(index, t, 25 + 25 * k), g);
    }
}

void OfficePainter::_monitorLogo(const Staff &staff, QPointF centre, QPointF across, QPointF down, double size)
{
    const QString name = logoName(staff);
    _onPlane(
        centre, across, down, [&] { _icon(staff, QRectF(-50, -50, 100, 100), name, 0.08); }, size / 100);
}

} // namespace vek
