// Overlays drawn in screen pixels after the item pass: glows and hand-off flights (the night
// lights are in night_lights.cpp).

#include "vek_office/core/store/store.h"
#include "vek_office/office/painter.h"

#include <QRadialGradient>

#include <cmath>

namespace vek {

namespace {

// The ease-in-out cubic of control points (0.42, 0) and (0.58, 1): y at x = u.
double easeInOut(double u)
{
    const auto bez = [](double s, double p1, double p2) {
        const double r = 1 - s;
        return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
    };
    // x(s) rises monotonically: halve the interval until it is tight.
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (bez(mid, 0.42, 0.58) < u)
            lo = mid;
        else
            hi = mid;
    }
    return bez((lo + hi) / 2, 0, 1);
}

} // namespace

void OfficePainter::_glow(double x, double z, const QColor &colour, double height, double radius, double opacity,
                          QPainter::CompositionMode mode)
{
    const double r = radius * cam.zoom;
    if (!(r >= 2))
        return;
    const QPointF centre = P(x, z, height);
    QColor full = colour, half = colour, none = colour;
    full.setAlphaF(float(opacity));
    half.setAlphaF(float(0.45 * opacity));
    none.setAlphaF(0);
    QRadialGradient gradient(QPointF(0, 0), r);
    gradient.setColorAt(0, full);
    gradient.setColorAt(0.45, half);
    gradient.setColorAt(1, none);
    c->save();
    // A soft disc needs no antialiasing: its edge is transparent already.
    c->setRenderHint(QPainter::Antialiasing, false);
    c->translate(centre);
    c->scale(1, std::max(0.2, std::abs(cam.sinPitch)));
    c->setCompositionMode(mode);
    c->setPen(Qt::NoPen);
    c->setBrush(gradient);
    c->drawEllipse(QPointF(0, 0), r, r);
    c->restore();
}

void OfficePainter::_flights(double t)
{
    const QHash<QString, QPointF> &seats = office.deskSeats();
    for (const Flight &flight : office.flights()) {
        const double a = (t - flight.start) / flightSeconds;
        if (!(a >= 0 && a <= 1))
            continue;
        const auto from = seats.constFind(flight.from), to = seats.constFind(flight.to);
        if (from == seats.cend() || to == seats.cend())
            continue;
        for (int j = 0; j < 7; ++j) {
            double u = std::clamp(a - 0.03 * j, 0.0, 1.0);
            if (u > 0 && u < 1)
                u = easeInOut(u);
            const QPointF at = *from + (*to - *from) * u;
            const QPointF dot = P(at.x(), at.y(), 1.6 + 2.6 * std::sin(u * M_PI));
            const double r = std::max(2.5, (0.22 - 0.025 * j) * cam.zoom);
            QColor colour = QColor::fromRgba(0xFFFF6A2Bu);
            colour.setAlphaF(float((1 - j / 7.0) * 0.9));
            fill(colour);
            c->drawEllipse(dot, r, r);
        }
    }
}

} // namespace vek
