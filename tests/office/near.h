#pragma once

// Whether two numbers, or two points, agree within a tolerance.

#include <QPointF>

#include <cmath>

namespace vektest {

inline bool near(double a, double b, double eps = 1e-6)
{
    return std::abs(a - b) <= eps;
}

inline bool near(QPointF a, QPointF b, double eps = 0.01)
{
    return std::abs(a.x() - b.x()) <= eps && std::abs(a.y() - b.y()) <= eps;
}

} // namespace vektest
