// Pictures on the walls: the office style's "art" pins laid out on the back and left
// walls (pinned ones where they were put, the others on the windows' places and between
// them), their tap rectangles, and one framed picture drawn on a wall face.

#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

quint32 frameOf(const QString &id)
{
    static const QSet<QString> darkFrames = {QStringLiteral("square"), QStringLiteral("brunelt"),
                                             QStringLiteral("scream"), QStringLiteral("kiss"),
                                             QStringLiteral("talmira")};
    static const QSet<QString> goldFrames = {
        QStringLiteral("orvena"),     QStringLiteral("pearl"),     QStringLiteral("venus"),
        QStringLiteral("harvesters"), QStringLiteral("pitcher"),   QStringLiteral("hay"),
        QStringLiteral("ninthwave"),  QStringLiteral("bears"),     QStringLiteral("wanderer"),
        QStringLiteral("whaleship")};
    if (darkFrames.contains(id))
        return 0xFF1D1B18u;
    if (goldFrames.contains(id))
        return 0xFFC9A14Au;
    return 0xFF7A5230u;
}

} // namespace

QList<OfficePainter::PlacedArt> OfficePainter::_layArt(const QList<Furn::ArtPin> &pins,
                                                       const QList<double> &backWindows,
                                                       const QList<double> &leftWindows, double a, double b) const
{
    QList<PlacedArt> pinned, automatic;
    // Pinned pictures where they were put, kept on the wall. A wall too short for the
    // range 0.1 .. length - 0.75 keeps its pins at 0.1.
    for (qsizetype i = 0; i < pins.size(); ++i) {
        const Furn::ArtPin &pin = pins.at(i);
        if (!pin.at || !pin.back)
            continue;
        const double high = (*pin.back ? a : b) - 0.75;
        const double at = high < 0.1 ? 0.1 : std::clamp(*pin.at, 0.1, high);
        pinned.append({std::isnan(at) ? 0.1 : at, *pin.back, int(i), pin.id});
    }
    // Places: the windows first, then the middles between neighbouring windows.
    QList<std::pair<bool, double>> places;
    for (const double x : backWindows)
        places.append({true, x});
    for (const double z : leftWindows)
        places.append({false, z});
    for (qsizetype i = 1; i < backWindows.size(); ++i)
        places.append({true, (backWindows.at(i - 1) + backWindows.at(i)) / 2});
    for (qsizetype i = 1; i < leftWindows.size(); ++i)
        places.append({false, (leftWindows.at(i - 1) + leftWindows.at(i)) / 2});
    auto taken = [&](bool back, double at) {
        auto near = [&](const PlacedArt &p) { return p.back == back && std::abs(p.at - at) < 1.6; };
        return std::any_of(pinned.cbegin(), pinned.cend(), near)
               || std::any_of(automatic.cbegin(), automatic.cend(), near);
    };
    for (qsizetype i = 0; i < pins.size(); ++i) {
        const Furn::ArtPin &pin = pins.at(i);
        if (pin.at && pin.back)
            continue;
        for (const auto &[back, at] : std::as_const(places))
            if (!taken(back, at)) {
                automatic.append({at, back, int(i), pin.id});
                break;
            }
    }
    return pinned + automatic;
}

void OfficePainter::_artTargets(const QList<PlacedArt> &art, double a, double b) const
{
    SceneState &g = sceneState();
    g.artWalls = ArtWalls{a - 0.75, b - 0.75};
    g.artHits.clear();
    for (const PlacedArt &p : art)
        if (p.back ? cam.cosYaw > 0.02 : cam.sinYaw > 0.02)
            g.artHits.append(ArtHit{p.i, p.back, p.at, _artRect(p.back, p.at)});
}

QRectF OfficePainter::_artRect(bool back, double at) const
{
    auto corner = [&](double along, double height) {
        return back ? P(along, -0.672, height) : P(-0.672, along, height);
    };
    const QPointF pts[4] = {corner(at - 0.7, 1.04), corner(at + 0.7, 2.6), corner(at - 0.7, 2.6),
                            corner(at + 0.7, 1.04)};
    double left = pts[0].x(), right = left, top = pts[0].y(), bottom = top;
    for (const QPointF &p : pts) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void OfficePainter::_painting(const QString &id, bool mirrored, double x)
{
    const QString key = QStringLiteral("art_") + id;
    const QSize full = Furn::fullSize(key);
    const bool hasImage = !full.isEmpty();
    const double aspect = hasImage ? double(full.width()) / full.height() : 0.8;
    double w = 120, h = 120 / aspect;
    if (h > 140) {
        h = 140;
        w = 140 * aspect;
    }
    const QRectF picture(x - w / 2, -182 - h / 2, w, h);
    const QRectF frame = picture.adjusted(-8, -8, 8, 8);
    const QColor frameColour = QColor::fromRgba(frameOf(id));

    QColor shadow(Qt::black);
    shadow.setAlphaF(dark() ? 0.35 : 0.18);
    fill(shadow);
    c->drawRect(frame.translated(5, 7));
    fill(k(frameColour));
    c->drawRect(frame);
    fill(k(shade(frameColour, 0.78)));
    c->drawRect(frame.adjusted(3.6, 3.6, -3.6, -3.6));

    // The arrange highlight: steady on the picture being dragged, pulsing on the others.
    if (office.artMode()) {
        const std::optional<QString> &dragged = sceneState().draggedArt;
        QColor mark = QColor::fromRgba(0xFFFF7A3Du);
        mark.setAlphaF(dragged && *dragged == id ? 0.95 : 0.3 + 0.25 * (1 + std::sin(6 * office.now())));
        stroke(mark, 7);
        c->drawRect(frame.adjusted(-6, -6, 6, 6));
    }

    // Decoded at about the size it is drawn.
    const QImage found = hasImage ? Furn::picture(key, c->deviceTransform().mapRect(picture).width()) : QImage();
    if (found.isNull()) {
        fill(QColor::fromRgba(0xFF9A948Au));
        c->drawRect(picture);
        return;
    }
    const QImage image = pictureFor(found, dark() ? std::optional<QColor>(QColor::fromRgba(0x55000000u)) : std::nullopt);
    c->save();
    c->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (mirrored) {
        c->translate(2 * x, 0);
        c->scale(-1, 1);
    }
    c->drawImage(picture, image);
    c->restore();
}

} // namespace vek
