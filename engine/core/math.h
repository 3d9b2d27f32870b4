// Small value types shared by every engine layer: vectors, colours, rects.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bf {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float LengthSquared() const { return x * x + y * y; }
  // A vector no longer than 1e-12 comes back as zero, so nothing is divided by a vanishing length;
  // callers must cope with a result that isn't unit length. {3, 4} has length 5 and gives {0.6,
  // 0.8}.
  Vec2 Normalized() const {
    float l = Length();
    return l > 1e-12f ? Vec2{x / l, y / l} : Vec2{};
  }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// Signed area of the parallelogram on a and b: positive when b lies counter-clockwise of a with y
// up, and zero when they are parallel. Affine2 uses it as its determinant.
constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
inline Vec2 Rotate(Vec2 v, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}
// t isn't clamped, so values outside 0..1 extrapolate: Lerp(2, 4, 1.5) is 5. Pass t through
// Clamp01 where overshoot isn't wanted.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
constexpr float Clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

// 3-component vector for places that carry a z (scale tweens, world text depth).
struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr bool operator==(const Vec3&) const = default;
};

// Linear RGBA colour with components in 0..1, as authored content gives them.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // From 0..255 components, as colour pickers give them.
  static constexpr Color Bytes(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};
constexpr Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// Axis-aligned rectangle: min corner and size.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // All four edges count as inside, so a point on the border shared by two touching rects is in
  // both. A negative w or h contains nothing.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// 2x3 affine matrix: columns a (x axis), b (y axis), translation t.
struct Affine2 {
  Vec2 a{1, 0}, b{0, 1}, t{0, 0};
  static Affine2 TRS(Vec2 pos, float rot, Vec2 scale) {
    float c = std::cos(rot), s = std::sin(rot);
    // Scale acts first, then rotation, then translation. With pos {5, 0}, a quarter turn and scale
    // {2, 1}, the point {1, 0} becomes {2, 0}, then {0, 2}, then {5, 2}.
    return {{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, pos};
  }
  constexpr Vec2 Apply(Vec2 p) const { return a * p.x + b * p.y + t; }
  constexpr Vec2 ApplyVector(Vec2 v) const { return a * v.x + b * v.y; }
  constexpr Affine2 operator*(const Affine2& o) const {
    // The right-hand matrix acts first, so a parent's matrix goes on the left of its child's. o.t
    // is a point and needs the translation; the axes are directions and must not get it.
    return {ApplyVector(o.a), ApplyVector(o.b), Apply(o.t)};
  }
  Affine2 Inverse() const {
    float det = Cross(a, b);
    // A matrix flattened to near-zero area has no inverse; the identity is returned and the caller
    // gets no other signal.
    if (std::fabs(det) < 1e-20f) return {};
    float id = 1.0f / det;
    Vec2 ia{b.y * id, -a.y * id}, ib{-b.x * id, a.x * id};
    Affine2 r{ia, ib, {}};
    // The offset must be undone in the inverted axes, so this needs ia and ib already in r.
    r.t = -r.ApplyVector(t);
    return r;
  }
  float Rotation() const { return std::atan2(a.y, a.x); }
  // A mirror on either axis is reported as a negative y scale. TRS with scale {-1, 1} reads back
  // as {1, -1}, which agrees with Rotation() giving a half turn.
  Vec2 LossyScale() const { return {a.Length(), Cross(a, b) < 0 ? -b.Length() : b.Length()}; }
};

}  // namespace bf
