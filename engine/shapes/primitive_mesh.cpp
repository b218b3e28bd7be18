/*
 * Builds small point clouds that outline the primitive shapes, sized in metres around the origin.
 * One switch picks the shape, and the round ones are assembled from the shared ring and hemisphere
 * helpers, which append to the same vector.
 */
#include "engine/shapes/primitive_mesh.h"
#include <cmath>
#include <numbers>

namespace eng {

std::vector<Vec3> primitiveHullPoints(PrimitiveMesh mesh) {
    std::vector<Vec3> pts;
    const float pi = std::numbers::pi_v<float>;
    auto ring = [&](float y, float r, int n) {
        for (int i = 0; i < n; ++i) {
            float a = 2 * pi * float(i) / float(n);
            pts.push_back({r * std::cos(a), y, r * std::sin(a)});
        }
    };
    // Four rings climb from the equator towards the pole. A fifth would shrink to radius 0, so the
    // pole is added as one point. A sphere gets its equator twice, which does not change a hull.
    auto hemisphere = [&](float yCenter, float r, float sign) {
        for (int k = 0; k < 4; ++k) {
            float phi = (pi / 2) * float(k) / 4;
            ring(yCenter + sign * r * std::sin(phi), r * std::cos(phi), 12);
        }
        pts.push_back({0, yCenter + sign * r, 0});
    };
    switch (mesh) {
    case PrimitiveMesh::Cube:
        // The bits of i pick the signs: i = 5 gives (0.5, -0.5, 0.5).
        for (int i = 0; i < 8; ++i)
            pts.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
        break;
    case PrimitiveMesh::Sphere:
        hemisphere(0, 0.5f, 1);
        hemisphere(0, 0.5f, -1);
        break;
    case PrimitiveMesh::Capsule:
        hemisphere(0.5f, 0.5f, 1);
        hemisphere(-0.5f, 0.5f, -1);
        break;
    case PrimitiveMesh::Cylinder:
        ring(1, 0.5f, 16);
        ring(-1, 0.5f, 16);
        break;
    case PrimitiveMesh::Cone:
        ring(-0.5f, 0.5f, 16);
        pts.push_back({0, 0.5f, 0});
        break;
    case PrimitiveMesh::Plane:
        for (int i = 0; i < 4; ++i)
            pts.push_back({i & 1 ? 5.0f : -5.0f, 0, i & 2 ? 5.0f : -5.0f});
        break;
    case PrimitiveMesh::Quad:
        for (int i = 0; i < 4; ++i)
            pts.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, 0});
        break;
    }
    return pts;
}

} // namespace eng
