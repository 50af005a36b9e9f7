/*
 * Computes rectangle unions, transformed rectangles, transform composition and inversion, and
 * short text forms for the geometry types. The methods leave their object untouched and return a
 * new value, so transform calls can be chained. Rectangles are stored as origin and size, but the
 * work here is done on minimum and maximum edges, which are turned back into a size at the end.
 */
#include "engine/base/Types.h"

#include <algorithm>
#include <cstdio>

namespace engine {

Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Maps all four corners, because rotation or skew can make any of them the outermost, and returns
// their upright bounding box. A 1x1 square turned by 45 degrees gives a box about 1.414 wide.
Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p1 = apply(Vec2(r.getMinX(), r.getMinY()));
    Vec2 p2 = apply(Vec2(r.getMaxX(), r.getMinY()));
    Vec2 p3 = apply(Vec2(r.getMinX(), r.getMaxY()));
    Vec2 p4 = apply(Vec2(r.getMaxX(), r.getMaxY()));
    float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::concat(const AffineTransform& t2) const {
    // Apply *this first, then t2.
    return make(a * t2.a + b * t2.c, a * t2.b + b * t2.d, c * t2.a + d * t2.c, c * t2.b + d * t2.d,
                tx * t2.a + ty * t2.c + t2.tx, tx * t2.b + ty * t2.d + t2.ty);
}

AffineTransform AffineTransform::invert() const {
    float det = a * d - b * c;
    // A determinant of 0, as after scale(0, 1), means no inverse exists; identity stands in and
    // the division below is avoided.
    if (det == 0.f) return identity();
    float inv = 1.f / det;
    return make(inv * d, -inv * b, -inv * c, inv * a, inv * (c * ty - d * tx), inv * (b * tx - a * ty));
}

// The offset is in local space and passes through the existing axes: after scale(2, 2),
// translate(3, 0) adds 6 to tx.
AffineTransform AffineTransform::translate(float x, float y) const {
    return make(a, b, c, d, tx + a * x + c * y, ty + b * x + d * y);
}

AffineTransform AffineTransform::rotate(float radians) const {
    float s = std::sin(radians), co = std::cos(radians);
    return make(a * co + c * s, b * co + d * s, c * co - a * s, d * co - b * s, tx, ty);
}

AffineTransform AffineTransform::scale(float sx, float sy) const {
    return make(a * sx, b * sx, c * sy, d * sy, tx, ty);
}

// %g keeps six significant digits and drops trailing zeros: 1.50 prints as 1.5, and 1234567 as
// 1.23457e+06.
static std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string toString(const Vec2& p) { return "(" + fmt(p.x) + "," + fmt(p.y) + ")"; }
std::string toString(const Size& s) { return fmt(s.width) + "x" + fmt(s.height); }
std::string toString(const Rect& r) { return toString(r.origin) + " " + toString(r.size); }

}  // namespace engine
