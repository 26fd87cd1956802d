// Where the things of the surroundings stand: the river, the park's trees, the city's blocks,
// the far rows and the village plots. Each list is a pure function of the building's size,
// the left shift and its variant, made once per key and kept; a frame only culls and draws.

#include "vek_office/office/painter.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

QString keyOf(std::initializer_list<double> values)
{
    QString key;
    for (const double v : values)
        key += QString::number(v, 'g', 17) + QLatin1Char('|');
    return key;
}

// One list per key, kept for the process (a few sizes at most; emptied past 64).
template <typename T, typename Make>
const QList<T> &remembered(const QString &key, Make make)
{
    static QHash<QString, QList<T>> lists;
    auto found = lists.constFind(key);
    if (found == lists.cend()) {
        if (lists.size() > 64)
            lists.clear();
        found = lists.insert(key, make());
    }
    return *found;
}

} // namespace

const QList<QPointF> &OfficePainter::_river(double W)
{
    return remembered<QPointF>(keyOf({W}), [W] {
        QList<QPointF> out;
        for (int i = 0; i <= 120; ++i) {
            const double t = -90 + 1.5 * i;
            const double m = (5 * std::sin(t / 9) + 2 * std::sin(t / 4.3) - 52) / 2;
            const double c = (W - 40) / 2;
            const QPointF pt(m + t + c, m - t - c);
            if (pt.x() > -115 && pt.y() > -115)
                out.append(pt);
        }
        return out;
    });
}

const QList<OfficePainter::ParkTree> &OfficePainter::_parkTrees(bool back, double W, double D, double S)
{
    return remembered<ParkTree>(keyOf({double(back), W, D, S}), [=] {
        QList<ParkTree> out;
        qint64 k = 0;
        for (double z0 = -118; z0 < D + 118; z0 += 6.5)
            for (double x0 = -118 - S; x0 < W + 118; x0 += 6.5) {
                ++k;
                const double x = x0 - 2 + 4 * _h(k + 1300), z = z0 - 2 + 4 * _h(k + 1400);
                if ((z < -2 || x < -2 - S) != back)
                    continue;
                if (-6 - S < x && x < W + 28 && -6 < z && z < D + 26)
                    continue;
                if (z > D && std::abs(x - (W - 6.75)) < 3)
                    continue;
                if (x > W && std::abs(z - 7.25) < 3)
                    continue;
                const double m = (x - z - (W - 40)) / 2;
                if (std::abs(x + z - (5 * std::sin(m / 9) - 52 + 2 * std::sin(m / 4.3))) < 8)
                    continue;
                const double e = std::max({-z, -x - S, x - W, z - D});
                if (_h(k + 1500) < (e >= 14 ? 0.6 : 0.45))
                    continue;
                out.append({x, z, 1.25 + 0.7 * _h(k + 1600), k + 2000});
            }
        return out;
    });
}

const QList<OfficePainter::Block> &OfficePainter::_cityFill(bool towers, bool back, double W, double D, double S)
{
    return remembered<Block>(keyOf({double(towers), double(back), W, D, S}), [=] {
        QList<Block> out;
        const double c = towers && back ? 17 : 14;
        const double m = towers ? -44 : -38;
        qint64 n = 5000;
        for (double zc = c / 2 - 120; zc < D + 117; zc += c)
            for (double xc = -120 - S + c / 2; xc < W + 117; xc += c) {
                n += 3;
                const double x = xc + (_h(n) - 0.5) * 0.22 * c, z = zc + (_h(n + 1) - 0.5) * 0.22 * c;
                if ((z < -2 || x < -2 - S) != back)
                    continue;
                if (m - S < x && x < W + 24 && m < z && z < D + 24)
                    continue;
                const bool tall = towers && back;
                const double w = tall ? 7 + 3 * _h(n + 2) : 6 + 3.5 * _h(n + 2);
                const double d = tall ? 8 + 2 * _h(n + 5) : 6 + 3 * _h(n + 5);
                const double height = tall ? 26 + 38 * _h(n + 7) : 8 + 16 * _h(n + 7);
                if (z - d / 2 < D + 19 && z + d / 2 > D + 1.5)
                    continue;
                if (x - w / 2 < W + 19 && x + w / 2 > W + 1.5)
                    continue;
                if (back || std::max(x - W, z - D) >= 60)
                    out.append({x, z, w, d, height, n});
                else
                    out.append({x, z, c - 3, c - 3, -1, n});
            }
        return out;
    });
}

const QList<OfficePainter::Block> &OfficePainter::_farRows(bool towers, double W, double D, double S)
{
    return remembered<Block>(keyOf({double(towers), W, D, S}), [=] {
        QList<Block> out;
        qint64 n = 0;
        for (int j = 0; j < 2; ++j) {
            if (towers) {
                for (double s = -18 - S + 6 * j; s < W + 18; ++n) {
                    const double w = 7 + 3 * _h(n + 400);
                    out.append({s + w / 2, -12 - 15 * j - 5 * _h(n + 440), w, 8 + 2 * _h(n + 470),
                                26 + 8 * j + 34 * _h(n + 490), n});
                    s += w + 4 + 4 * _h(n + 460) + 2 * j;
                }
                for (double s = 6 * j - 5; s < D + 14; ++n) {
                    const double d = 7 + 3 * _h(n + 400);
                    out.append({-12 - S - 15 * j - 5 * _h(n + 440), s + d / 2, 8 + 2 * _h(n + 470), d,
                                22 + 8 * j + 30 * _h(n + 490), n});
                    s += d + 4 + 4 * _h(n + 460) + 2 * j;
                }
            } else {
                for (double s = -16 - S + 5 * j; s < W + 16; ++n) {
                    const double w = 6 + 3.5 * _h(n);
                    out.append({s + w / 2, -10 - 13 * j - 4 * _h(n + 40), w, 7, 8 + 4 * j + 16 * _h(n + 90), n});
                    s += w + 3 + 3 * _h(n + 60) + 2 * j;
                }
                for (double s = 5 * j - 4; s < D + 12; ++n) {
                    const double d = 6 + 3.5 * _h(n);
                    out.append({-10 - S - 13 * j - 4 * _h(n + 40), s + d / 2, 7, d, 7 + 4 * j + 14 * _h(n + 90), n});
                    s += d + 3 + 3 * _h(n + 60) + 2 * j;
                }
            }
        }
        out.append(_cityFill(towers, true, W, D, S));
        return out;
    });
}

const QList<OfficePainter::Plot> &OfficePainter::_plots(double W, double D, double S)
{
    return remembered<Plot>(keyOf({W, D, S}), [=] {
        QList<Plot> out;
        int index = 0;
        for (int r = 0; 31 * r + 2 < 120; ++r)
            for (int j = 0; j < 4; ++j) {
                const int code = j + 4 * r;
                if (j & 1) {
                    for (double z0 = -2; z0 + 26 <= D + 3.51; z0 += 26)
                        out.append({code, z0 + 13, index++});
                    continue;
                }
                for (double x0 = W - 24; x0 + 26 > -120 - S; x0 -= 26)
                    out.append({code, x0 + 13, index++});
                for (double x0 = W + 13; x0 < W + 120; x0 += 26)
                    out.append({code, x0 + 13, index++});
            }
        return out;
    });
}

QPointF OfficePainter::_plotPt(int code, double centre, double u, double t, double W, double D, double S)
{
    const double o = 31 * (code / 4), p = centre + u;
    switch (code % 4) {
    case 0:
        return {p, -2 - o - t};
    case 1:
        return {-2 - S - o - t, p};
    case 2:
        return {p, D + 13 + o + t};
    default:
        return {W + 13 + o + t, p};
    }
}

OfficePainter::PlotPlan OfficePainter::_plotPlan(int code)
{
    PlotPlan plan;
    if (code & 2) {
        plan.F = 6;
        plan.p0 = 11;
        plan.p1 = 17;
    }
    plan.s = code & 1 ? -1 : 1;
    return plan;
}

} // namespace vek
