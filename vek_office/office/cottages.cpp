// The cottage village: four rings of garden plots round the building. The ground layer
// draws the streets, the plots' paths and pools and the plots behind and left of the
// building; the near layer hands the plots in front and right of it to the item pass.

#include "vek_office/office/painter.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

const char *const kYard[4] = {"out_trampoline", "out_bbq", "out_swing", "out_topiary"};
const quint32 kCottage[4] = {0xFFF2EEE6, 0xFFE7D3B5, 0xFFDDE3E8, 0xFFB9C7D6};

} // namespace

QRectF OfficePainter::_plotRect(int code, double centre, double u0, double t0, double u1, double t1, double W,
                                double D) const
{
    const double S = _leftShift();
    const QPointF a = _plotPt(code, centre, u0, t0, W, D, S), b = _plotPt(code, centre, u1, t1, W, D, S);
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

bool OfficePainter::_plotSeen(int code, double centre, double W, double D) const
{
    const QPointF at = _plotPt(code, centre, 0, 12, W, D, _leftShift());
    return _seen(at.x(), at.y(), 19.5, 9);
}

void OfficePainter::_cottagesBack(double W, double D)
{
    const double S = _leftShift();
    const QString pavers = QStringLiteral("out_pavers"), asphalt = QStringLiteral("out_asphalt");
    _ground(QStringLiteral("out_grass"), -120, -120, W + 120, D + 120, -0.5, 4, 0xFFA9CF95);
    _ground(pavers, -1.5, D + 1, W + 4, D + 4, -0.495, 4, 0xFFD8D3CB);
    _ground(pavers, W + 1, -1.5, W + 4, D + 1, -0.495, 4, 0xFFD8D3CB);
    _ground(asphalt, -120, D + 4, W + 11, D + 11, -0.49, 7, 0xFF5C6068);
    _ground(asphalt, W + 4, -120, W + 11, D + 11, -0.49, 7, 0xFF5C6068);
    _ground(asphalt, W + 11, D + 4, W + 120, D + 11, -0.49, 7, 0xFF5C6068);
    _ground(asphalt, W + 4, D + 11, W + 11, D + 120, -0.49, 7, 0xFF5C6068);
    _roadMarks(W, D);
    for (int r = 0; 31 * r + 26 < 120; ++r) {
        const double o = 31 * r;
        _ground(asphalt, -120 - S, -31.5 - o, W + 4, -27.5 - o, -0.49, 7, 0xFF5C6068);
        _ground(asphalt, -31.5 - S - o, -2, -27.5 - S - o, D + 4, -0.49, 7, 0xFF5C6068);
        _ground(asphalt, -120 - S, D + 38.5 + o, W + 120, D + 42.5 + o, -0.49, 7, 0xFF5C6068);
        _ground(asphalt, W + 38.5 + o, -2, W + 42.5 + o, D + 4, -0.49, 7, 0xFF5C6068);
    }

    PlotItems objects;
    for (const Plot &plot : _plots(W, D, S)) {
        if (!_plotSeen(plot.code, plot.centre, W, D))
            continue;
        const PlotPlan plan = _plotPlan(plot.code);
        const double s = plan.s;
        const QRectF path = _plotRect(plot.code, plot.centre, -3.2 * s - 0.8, plot.code & 2 ? -1 : 0, -3.2 * s + 0.8,
                                      plan.F - 4.2, W, D);
        _ground(pavers, path.left(), path.top(), path.right(), path.bottom(), -0.47, 3, 0xFFD8D3CB);
        const QRectF edge = _plotRect(plot.code, plot.centre, 5 * s - 2.8, plan.p0 - 0.6, 5 * s + 2.8, plan.p1 + 0.6, W, D);
        _ground(pavers, edge.left(), edge.top(), edge.right(), edge.bottom(), -0.47, 3, 0xFFE3D9C6);
        const QRectF basin = _plotRect(plot.code, plot.centre, 5 * s - 2.2, plan.p0, 5 * s + 2.2, plan.p1, W, D);
        _floorQuad(basin.left(), basin.top(), basin.right(), basin.bottom(), k(rgba(0xFF3F93C4u)), -0.465);
        _ground(QStringLiteral("out_water"), basin.left() + 0.25, basin.top() + 0.25, basin.right(), basin.bottom(),
                -0.46, 4, 0xFF7FC3E6);
        if (!(plot.code & 2))
            _plotItems(objects, plot.code, plot.centre, plot.index, W, D);
    }
    std::stable_sort(objects.begin(), objects.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &object : std::as_const(objects))
        object.second();
}

void OfficePainter::_plotItems(PlotItems &list, int code, double centre, int index, double W, double D)
{
    const double S = _leftShift();
    const PlotPlan plan = _plotPlan(code);
    const double s = plan.s, F = plan.F;
    const bool front = code & 2;   // sides 2 and 3
    const bool alongZ = code & 1;  // sides 1 and 3: the row runs along z
    const double P = front ? 26 : 24;
    const auto at = [&](double u, double t, std::function<void(double, double)> draw, bool low = false) {
        const QPointF w = _plotPt(code, centre, u, t, W, D, S);
        const double x = w.x(), z = w.y();
        list.append({cam.depth(x, z) - (low ? 1000000 : 0), [x, z, draw = std::move(draw)] { draw(x, z); }});
    };

    // 1. The cottage.
    at(-3.2 * s, F, [this, index, alongZ](double x, double z) {
        const double a = alongZ ? 8.5 : 10, b = alongZ ? 10 : 8.5;
        if (_outArt(QStringLiteral("out_cottage%1").arg(index % 4 + 1), x, z, a, b, alongZ))
            return;
        _box(k(rgba(kCottage[index % 4])), x, z, a, 5.2, b, 2.1);
        _box(k(rgba(0xFF8A5A43u)), x, z, 0.9 * a, 1.2, 0.9 * b, 5.3);
    });
    // 2, 3. Hedges: along t at u = 13, then along u at t = P.
    const QColor hedge = k(rgba(0xFF4E9A52u));
    for (double t = front ? 0 : 0.8; t < P; t += 3) {
        const double len = std::min(t + 3, P) - t;
        at(13, t + len / 2, [this, hedge, len, alongZ](double x, double z) {
            _box(hedge, x, z, alongZ ? len : 0.45, 0.9, alongZ ? 0.45 : len, -0.05);
        }, true);
    }
    for (double u = -13; u < 13; u += 3) {
        const double len = std::min(u + 3, 13.0) - u;
        at(u + len / 2, P, [this, hedge, len, alongZ](double x, double z) {
            _box(hedge, x, z, alongZ ? 0.45 : len, 0.9, alongZ ? len : 0.45, -0.05);
        }, true);
    }
    // 4 to 7. Trees.
    at(-11.2, front ? P - 2 : P - 1, [this, index](double x, double z) {
        if (_h(index + 900) >= 0.4)
            _tree(x, z, 1.0, index);
        else
            _pine(x, z, 1.1, index);
    });
    at(11.2, front ? P - 2.2 : P - 1.2,
       [this, index](double x, double z) { _tree(x, z, 0.9 + 0.3 * _h(index + 910), index + 1); });
    at(-11.4, 0.45 * P, [this, index](double x, double z) { _tree(x, z, 0.95 + 0.3 * _h(index + 920), index + 2); });
    at(11.4, 0.55 * P, [this, index](double x, double z) {
        if (_h(index + 930) >= 0.5)
            _tree(x, z, 1.0, index + 3);
        else
            _pine(x, z, 1.0, index + 3);
    });
    // 8 to 10. Yard things and a bush: pictures only.
    const QString first = QLatin1String(kYard[index % 4]), second = QLatin1String(kYard[(index + 2) % 4]);
    const double a = first == QLatin1String("out_trampoline") ? 2.8 : 1.4;
    at(front ? 1.8 * s : 5 * s, front ? plan.p1 + 2.4 : F + 1.5,
       [this, first, a, index](double x, double z) { _outArt(first, x, z, a, a, index & 1); });
    const double b = second == QLatin1String("out_trampoline") ? 2.6 : 1.3;
    at(-5.7 * s, front ? F + 5.5 : F - 5.5, [this, second, b](double x, double z) { _outArt(second, x, z, b, b); });
    at(-s, front ? F + 4.5 : F - 4.5,
       [this, index](double x, double z) { _outArt(QStringLiteral("out_bush"), x, z, 1.3, 1.3, !(index & 1)); });
}

} // namespace vek
