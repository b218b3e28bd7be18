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

// Round primitives come in levels of detail (0 finest: 32 segments around, then 24, 16, 12 and 8),
// so a body part a few pixels across costs a few dozen triangles rather than a thousand.
constexpr int kMeshDetails = 5;
constexpr int kPrimitiveMeshes = 7;

const MeshData& primitiveMesh(PrimitiveMesh mesh, int detail = 0);
const Bounds& primitiveBounds(PrimitiveMesh mesh);
// Segments around a round primitive at a level of detail.
int meshSegments(int detail);
// The coarsest level whose outline strays from the true curve by at most about a third of a pixel,
// for a primitive whose round part is `radiusPixels` in radius on the target; 0 for the flat ones,
// which have a single level.
int meshDetail(PrimitiveMesh mesh, float radiusPixels);

} // namespace eng
