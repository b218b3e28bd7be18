/*
 * Longer vector operations: angles, projection, limiting and stepping a length, and turning one
 * vector into another. Divisions by a length are guarded, with a plain answer for near-zero input.
 * Signed angles take their size from angle() and their sign from a cross product.
 */
#include "engine/math/vec.h"

namespace eng {

float Vec2::angle(Vec2 a, Vec2 b) {
    // One root of the product gives |a| * |b|; the clamp below keeps rounding from making acos
    // return NaN.
    float denom = std::sqrt(a.sqrLength() * b.sqrLength());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(clamp(dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float Vec2::signedAngle(Vec2 from, Vec2 to) {
    float a = angle(from, to);
    float crossZ = from.x * to.y - from.y * to.x;
    return (crossZ < 0.0f && a < 180.0f) ? -a : a;
}

float Vec3::angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(from.sqrLength() * to.sqrLength());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(clamp(dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float Vec3::signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float a = angle(from, to);
    float s = dot(axis, cross(from, to));
    // 180 degrees stays positive so the range is (-180, 180].
    return (s < 0.0f && a < 180.0f) ? -a : a;
}

Vec3 Vec3::project(Vec3 v, Vec3 onNormal) {
    // Dividing by the squared length means onNormal need not be a unit vector.
    float sq = dot(onNormal, onNormal);
    if (sq < 1e-15f) return {};
    return onNormal * (dot(v, onNormal) / sq);
}

Vec3 Vec3::clampMagnitude(Vec3 v, float maxLength) {
    float sq = v.sqrLength();
    if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
    return v;
}

Vec3 Vec3::moveTowards(Vec3 cur, Vec3 target, float maxDelta) {
    Vec3 d = target - cur;
    float len = d.length();
    if (len <= maxDelta || len < 1e-12f) return target;
    return cur + d / len * maxDelta;
}

Vec3 Vec3::slerpUnclamped(Vec3 a, Vec3 b, float t) {
    float la = a.length(), lb = b.length();
    if (la < kNormalizeEpsilon || lb < kNormalizeEpsilon) return lerpUnclamped(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float d = clamp(dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(d);
    // The eng:: prefix is needed because the member lerpUnclamped hides the scalar one.
    float len = eng::lerpUnclamped(la, lb, t);
    if (theta < 1e-4f) return lerpUnclamped(na, nb, t).normalized() * len;
    Vec3 axisPerp;
    if (theta > kPi - 1e-4f) {
        // Opposite directions: turn through any perpendicular.
        axisPerp = cross(na, std::fabs(na.x) < 0.9f ? Vec3::right() : Vec3::up()).normalized();
        axisPerp = cross(axisPerp, na).normalized();
    } else {
        // Removing the part of nb along na leaves the direction to turn towards. From (2, 0, 0) to
        // (0, 4, 0) at t = 0.5 the turn is 45 degrees and the length 3, about (2.12, 2.12, 0).
        axisPerp = (nb - na * d).normalized();
    }
    float angleT = theta * t;
    return (na * std::cos(angleT) + axisPerp * std::sin(angleT)) * len;
}

} // namespace eng
