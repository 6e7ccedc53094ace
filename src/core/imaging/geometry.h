#pragma once
// The two small geometry functions with which text and logo layers turn a picture about its centre.

namespace lumetra {

struct IntPoint {
    int x = 0;
    int y = 0;
    bool operator==(const IntPoint&) const = default;
};

// √((x1 − x2)² + (y1 − y2)²)
double PointDistance(double x1, double y1, double x2, double y2);

// Bearing in degrees of the vector from (x1, y1) to (x2, y2), measured from the downward vertical toward
// +x, so that dx = d·sin(angle) and dy = d·cos(angle). Uses π = 3.1415926 as the original tool did.
double PointAngle(double x1, double y1, double x2, double y2);

// Where corner (p, q) of a picture lands after the picture turns by angle degrees about (cx, cy): the (x, y)
// to give the rotated blends.
IntPoint RotateCorner(double p, double q, double cx, double cy, double angle);

}  // namespace lumetra
