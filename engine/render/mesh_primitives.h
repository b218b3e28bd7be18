#pragma once
// The built-in primitive meshes as drawn, generated once on the CPU (sizes in primitive_mesh.h).
#include "engine/math/geometry.h"
#include "engine/shapes/primitive_mesh.h"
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
