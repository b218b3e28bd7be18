#pragma once
// Column-major 4x4 matrix for world poses and projection (column vectors: p' = M * p).
#include "engine/math/quat.h"

namespace eng {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    // Perspective for a left-handed view space (camera looks along +Z) to OpenGL clip space.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    // View matrix of a camera at `eye` with rotation `rot` (inverse of its pose without scale).
    static Mat4 view(Vec3 eye, Quat rot);

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(Vec4 v) const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformVector(Vec3 v) const;
    Vec3 translation() const { return {m[12], m[13], m[14]}; }
    Mat4 inverse() const;
    Mat4 transposed() const;
};

} // namespace eng
