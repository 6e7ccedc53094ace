#include "core/imaging/geometry.h"

#include <cmath>

#include "core/imaging/rounding.h"

namespace lumetra {

namespace {
// The shortened π of the original tool: angles and corners computed with it are what stored designs and
// their placements were made with.
constexpr double kPi = 3.1415926;
constexpr double kTwoPi = 6.2831852;
}  // namespace

double PointDistance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

double PointAngle(double x1, double y1, double x2, double y2) {
    double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0) dx = y2 >= y1 ? 0.0001 : -0.0001;
    if (dy == 0) dy = x2 >= x1 ? 0.0001 : -0.0001;
    const double q = std::atan(std::abs(dx / dy));
    if (dx > 0 && dy > 0) return q * 180 / kPi;
    if (dx > 0 && dy < 0) return (kPi - q) * 180 / kPi;
    if (dx < 0 && dy < 0) return (q + kPi) * 180 / kPi;
    return (kTwoPi - q) * 180 / kPi;  // dx < 0, dy > 0
}

IntPoint RotateCorner(double p, double q, double cx, double cy, double angle) {
    const double r = PointDistance(p, q, cx, cy);
    const double phi = PointAngle(p, q, cx, cy);
    const double a = (phi - angle) * kPi / 180;
    return {static_cast<int>(Round(cx - r * std::sin(a))), static_cast<int>(Round(cy - r * std::cos(a)))};
}

}  // namespace lumetra
