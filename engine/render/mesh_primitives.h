#pragma once
// The built-in primitive meshes, generated once on the CPU. Sizes match the PrimitiveMesh notes:
// cube 1 m, sphere 1 m across, capsule 1 x 2 m, cylinder 1 x 2 m, cone 1 m across and 1 m high
// (apex up), plane 10 x 10 m facing +Y, quad 1 x 1 m facing -Z (towards a camera looking along +Z).
#include "engine/math/geometry.h"
#include "engine/render/renderer.h"
#include <cstdint>
#include <vector>

namespace eng {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // triangles, clockwise seen from outside (left-handed)
    Bounds bounds;                 // local space
};

const MeshData& primitiveMesh(PrimitiveMesh mesh);
const Bounds& primitiveBounds(PrimitiveMesh mesh);

} // namespace eng
