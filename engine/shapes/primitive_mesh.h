#pragma once
// The built-in primitive shapes, shared by what draws them and what collides with them. Sizes:
// cube 1 m, sphere 1 m across, capsule 1 x 2 m, cylinder 1 x 2 m, cone 1 m across and 1 m high
// (apex up), plane 10 x 10 m facing +Y, quad 1 x 1 m facing -Z (towards a camera looking along +Z).
#include "engine/content/field_codecs.h"
#include "engine/math/vec.h"
#include <vector>

namespace eng {

enum class PrimitiveMesh { Cube, Sphere, Capsule, Cylinder, Cone, Plane, Quad };
template <> struct EnumNames<PrimitiveMesh> {
    static constexpr std::pair<const char*, PrimitiveMesh> values[] = {
        {"Cube", PrimitiveMesh::Cube},       {"Sphere", PrimitiveMesh::Sphere},
        {"Capsule", PrimitiveMesh::Capsule}, {"Cylinder", PrimitiveMesh::Cylinder},
        {"Cone", PrimitiveMesh::Cone},       {"Plane", PrimitiveMesh::Plane},
        {"Quad", PrimitiveMesh::Quad}};
};

// Points on a primitive's surface, coarse enough for a convex hull around it.
std::vector<Vec3> primitiveHullPoints(PrimitiveMesh mesh);

} // namespace eng
