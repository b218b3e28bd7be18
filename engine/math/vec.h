/*
 * Value vectors on which the geometry, rotation and matrix code is built. Arithmetic works by
 * component and returns new values, and the compound operators are written through the plain ones.
 * sqrLength avoids the root for comparisons, and the clamped lerp limits t to [0, 1]. Near-zero
 * vectors normalise to an exact zero, so callers can test for it with ==.
 */
#pragma once
// 2D, 3D and 4D float vectors. Left-handed, Y up, Z forward.
#include "engine/math/math_util.h"

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Does not check for zero; normalized() tests the length before dividing.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    // Compares components exactly, with no tolerance.
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrLength() const { return x * x + y * y; }
    // A length of 1e-5 or less gives the zero vector, so the result is either of unit length, up
    // to rounding, or exactly zero.
    Vec2 normalized() const {
        float l = length();
        return l > kNormalizeEpsilon ? *this / l : Vec2{};
    }
    static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
    static Vec2 lerp(Vec2 a, Vec2 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
    // t outside [0, 1] extrapolates: from 2 to 4, t = 1.5 gives 5.
    static constexpr Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    static constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    // Unsigned angle in degrees, in [0, 180].
    static float angle(Vec2 a, Vec2 b);
    // Counter-clockwise positive, in (-180, 180].
    static float signedAngle(Vec2 from, Vec2 to);
};
inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

// Also carries scales, Euler angles and box extents, so not every Vec3 is a point or direction.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    Vec3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vec3&) const = default;
    // Indexes 0, 1, 2 reach x, y, z by stepping from x, so the fields have to stay in this order
    // and i in that range. Bounds::intersectRay uses this to loop over the axes.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    // Callers such as Quat::lookRotation compare the result with Vec3{} to detect input that has
    // no direction.
    Vec3 normalized() const {
        float l = length();
        return l > kNormalizeEpsilon ? *this / l : Vec3{};
    }

    static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // cross(right(), up()) is forward(), and swapping the arguments flips the sign. Parallel or
    // zero input gives zero.
    static constexpr Vec3 cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Multiplies matching components and keeps them apart, where dot would add them up.
    static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
    static Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
    static constexpr Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    // Spherical interpolation of directions with their lengths interpolated linearly.
    static Vec3 slerp(Vec3 a, Vec3 b, float t) { return slerpUnclamped(a, b, clamp01(t)); }
    static Vec3 slerpUnclamped(Vec3 a, Vec3 b, float t);
    static Vec3 moveTowards(Vec3 cur, Vec3 target, float maxDelta);
    // Picks per component, so the result may be neither argument: (1, 5, 0) and (3, 2, 0) give (1,
    // 2, 0).
    static Vec3 min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static Vec3 max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
    static Vec3 project(Vec3 v, Vec3 onNormal);
    // For a near-zero normal project() returns zero, so v comes back unchanged.
    static Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) { return v - project(v, planeNormal); }
    // normal has to be of unit length. (1, -1, 0) against (0, 1, 0) has dot -1 and becomes (1, 1,
    // 0).
    static Vec3 reflect(Vec3 dir, Vec3 normal) { return dir - normal * (2.0f * dot(dir, normal)); }
    static Vec3 clampMagnitude(Vec3 v, float maxLength);
    // Unsigned angle in degrees, in [0, 180].
    static float angle(Vec3 from, Vec3 to);
    // Angle from `from` to `to` seen around `axis`, in (-180, 180].
    static float signedAngle(Vec3 from, Vec3 to, Vec3 axis);
};
inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Adds w to a Vec3 for Mat4 products: w = 1 lets the translation column act, and w = 0 removes it.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vec4(Vec3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr Vec4 operator+(Vec4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vec4 operator-(Vec4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr bool operator==(const Vec4&) const = default;
    // Drops w without dividing by it.
    constexpr Vec3 xyz() const { return {x, y, z}; }
    static constexpr float dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Vec4 lerp(Vec4 a, Vec4 b, float t) { return a + (b - a) * clamp01(t); }
};

} // namespace eng
