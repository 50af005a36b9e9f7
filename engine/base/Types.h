// Geometry and colour value types of the engine: points, sizes, rectangles,
// affine transforms and colours. Coordinates follow the usual 2D convention of
// the scene graph: x to the right, y upwards, rotation in degrees clockwise.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

// Equality compares the floats exactly, so positions that come out of arithmetic are better
// compared with fuzzyEquals.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // Tests each axis on its own, limits included, so the tolerance area is a square: with eps 1,
    // (0,0) and (1,1) match although they are 1.414 apart.
    bool fuzzyEquals(const Vec2& o, float eps) const { return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps; }
};
using Point = Vec2;

struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;
    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct Size {
    float width = 0.f;
    float height = 0.f;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    Size operator*(float s) const { return {width * s, height * s}; }
};

// Holds the minimum corner and the size; the maximum edges are computed on each call. Nothing
// reorders the edges, so the tests below expect a width and height of at least 0: with x 10 and
// width -5, getMaxX() is 5, below getMinX().
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2.f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2.f; }
    float getMaxY() const { return origin.y + size.height; }
    // Inclusive on every edge.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Looks for a gap on either axis and negates the answer. The comparisons are strict, so
    // rectangles that merely touch do intersect: x ranges 0 to 10 and 10 to 15 share the edge at
    // 10.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator==(const Rect& r) const { return equals(r); }
    // Smallest rectangle that covers both. One of zero size still counts as a point: (0,0,0,0)
    // joined with (10,10,5,5) gives (0,0,15,15).
    Rect unionWithRect(const Rect& r) const;
};

// Row-major 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity. (a, b) is the image of the x unit vector, (c, d) that of the
    // y unit vector, and (tx, ty) is where the origin lands.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
    static AffineTransform identity() { return {}; }
    static AffineTransform make(float a, float b, float c, float d, float tx, float ty) {
        AffineTransform t;
        t.a = a;
        t.b = b;
        t.c = c;
        t.d = d;
        t.tx = tx;
        t.ty = ty;
        return t;
    }
    // With a = d = 2, b = c = 0, tx = 5 and ty = 0, the point (3,4) becomes (11,8).
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The result is axis-aligned, so a rotation followed by its inverse can return a larger
    // rectangle than the one put in.
    Rect apply(const Rect& r) const;
    // this applied after `other`: result(p) = this(other(p)).
    AffineTransform concat(const AffineTransform& t2) const;
    // Undoes the translation as well as the linear part. Returns identity when a*d - b*c is
    // exactly 0.
    AffineTransform invert() const;
    // translate, rotate and scale each put the new step before the existing ones, as a point sees
    // it: identity().translate(10, 0).scale(2, 2) scales first and takes (1,1) to (12,2).
    AffineTransform translate(float x, float y) const;
    // Takes radians, and a positive angle turns from the x axis towards the y axis. An angle in
    // clockwise degrees therefore has to be converted and negated first.
    AffineTransform rotate(float radians) const;
    AffineTransform scale(float sx, float sy) const;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t ar, uint8_t ag, uint8_t ab) : r(ar), g(ag), b(ab) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
    static constexpr Color3B red() { return {255, 0, 0}; }
    static constexpr Color3B green() { return {0, 255, 0}; }
    static constexpr Color3B blue() { return {0, 0, 255}; }
    static constexpr Color3B yellow() { return {255, 255, 0}; }
    static constexpr Color3B gray() { return {166, 166, 166}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t ar, uint8_t ag, uint8_t ab, uint8_t aa) : r(ar), g(ag), b(ab), a(aa) {}
    // Alpha must be given, so a Color3B never turns into a Color4B without the caller choosing the
    // opacity.
    constexpr Color4B(const Color3B& c, uint8_t aa) : r(c.r), g(c.g), b(c.b), a(aa) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Full intensity is 1 here, against 255 in the byte colours. The constructor stores its arguments
// unclamped, and byte values have to be divided by 255 before they are passed in.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Source and destination blend factors, recorded for inspection only.
struct BlendFunc {
    // The default pair suits colours already multiplied by their alpha: the source is added as it
    // is, and the destination is scaled by 1 - alpha.
    uint32_t src = 1;      // ONE
    uint32_t dst = 0x303;  // ONE_MINUS_SRC_ALPHA
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
};
namespace blend {
// The numbers are those of the OpenGL blend factor enums.
constexpr uint32_t ZERO = 0, ONE = 1, SRC_COLOR = 0x300, ONE_MINUS_SRC_COLOR = 0x301, SRC_ALPHA = 0x302,
                   ONE_MINUS_SRC_ALPHA = 0x303, DST_ALPHA = 0x304, ONE_MINUS_DST_ALPHA = 0x305, DST_COLOR = 0x306,
                   ONE_MINUS_DST_COLOR = 0x307;
}

// The factor is pi / 180, so 180 gives about 3.14159. The sign is kept, and with it the direction
// of the turn.
inline float degreesToRadians(float d) { return d * 0.01745329252f; }
inline float radiansToDegrees(float r) { return r * 57.29577951f; }

std::string toString(const Vec2& p);
std::string toString(const Size& s);
std::string toString(const Rect& r);

}  // namespace engine
