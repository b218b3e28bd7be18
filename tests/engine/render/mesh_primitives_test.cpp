// Levels of detail of the built-in primitives: coarser levels are cheaper, keep the shape's size,
// and are chosen only where the outline stays within about a third of a pixel.
#include "engine/render/mesh_primitives.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace eng;

namespace {

const PrimitiveMesh kRound[] = {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Cylinder,
                                PrimitiveMesh::Cone};

TEST(MeshPrimitivesTest, CoarserLevelsOfRoundMeshesHaveFewerTrianglesAndTheSameExtent) {
    for (PrimitiveMesh mesh : kRound) {
        const Bounds& box = primitiveBounds(mesh);
        size_t previous = SIZE_MAX;
        for (int detail = 0; detail < kMeshDetails; ++detail) {
            const MeshData& m = primitiveMesh(mesh, detail);
            ASSERT_FALSE(m.indices.empty());
            EXPECT_LT(m.indices.size(), previous) << int(mesh) << " at " << detail;
            previous = m.indices.size();
            Vec3 mn(1e9f, 1e9f, 1e9f), mx(-1e9f, -1e9f, -1e9f);
            for (const MeshVertex& v : m.vertices) {
                mn = Vec3::min(mn, v.position);
                mx = Vec3::max(mx, v.position);
                EXPECT_NEAR(v.normal.length(), 1.0f, 1e-4f);
            }
            // Every level reaches the same top, bottom and widest radius.
            EXPECT_NEAR(mx.y, box.max().y, 1e-4f);
            EXPECT_NEAR(mn.y, box.min().y, 1e-4f);
            EXPECT_NEAR(mx.x, box.max().x, 1e-4f);
        }
    }
}

// The closed primitives are convex around their centre: every triangle must face away from it,
// or culling its far side (the colour pass, the shadow casters) opens holes.
TEST(MeshPrimitivesTest, EveryTriangleOfAClosedPrimitiveFacesOutwards) {
    const PrimitiveMesh closed[] = {PrimitiveMesh::Cube, PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                                    PrimitiveMesh::Cylinder, PrimitiveMesh::Cone};
    for (PrimitiveMesh mesh : closed)
        for (int detail = 0; detail < kMeshDetails; ++detail) {
            const MeshData& m = primitiveMesh(mesh, detail);
            int inwards = 0;
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                     c = m.vertices[m.indices[i + 2]].position;
                Vec3 n = Vec3::cross(b - a, c - a);
                if (n.sqrLength() < 1e-12f) continue; // degenerate: covers nothing
                if (Vec3::dot(n, (a + b + c) * (1.0f / 3)) <= 0) ++inwards;
            }
            EXPECT_EQ(inwards, 0) << int(mesh) << " at " << detail;
        }
}

// A round cap's rings step no coarser than its segments, or its outline along a meridian strays
// further than the level was chosen for; and no finer, which would only add triangles.
TEST(MeshPrimitivesTest, RingsOfRoundCapsStepAsTheSegments) {
    for (PrimitiveMesh mesh : {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule})
        for (int detail = 0; detail < kMeshDetails; ++detail) {
            const MeshData& m = primitiveMesh(mesh, detail);
            const float centre = mesh == PrimitiveMesh::Sphere ? 0.0f : 0.5f; // the upper cap's centre
            std::vector<float> latitudes;
            for (const MeshVertex& v : m.vertices)
                if (v.position.y >= centre - 1e-5f)
                    latitudes.push_back(std::asin(std::clamp((v.position.y - centre) / 0.5f, -1.0f, 1.0f)));
            std::sort(latitudes.begin(), latitudes.end());
            latitudes.erase(std::unique(latitudes.begin(), latitudes.end(),
                                        [](float a, float b) { return std::fabs(a - b) < 1e-4f; }),
                            latitudes.end());
            const float step = 2 * 3.14159265f / float(meshSegments(detail));
            ASSERT_GE(latitudes.size(), 2u);
            for (size_t i = 1; i < latitudes.size(); ++i)
                EXPECT_NEAR(latitudes[i] - latitudes[i - 1], step, 1e-3f) << int(mesh) << " at " << detail;
        }
}

TEST(MeshPrimitivesTest, DetailFollowsTheOnScreenRadius) {
    struct Case {
        PrimitiveMesh mesh;
        float radiusPixels;
        int detail;
    };
    const Case cases[] = {
        {PrimitiveMesh::Sphere, 2, 4},  {PrimitiveMesh::Sphere, 7, 3},  {PrimitiveMesh::Sphere, 12, 2},
        {PrimitiveMesh::Sphere, 30, 1}, {PrimitiveMesh::Sphere, 40, 0}, {PrimitiveMesh::Capsule, 4, 4},
        {PrimitiveMesh::Capsule, 5, 3}, {PrimitiveMesh::Capsule, 18, 1}, {PrimitiveMesh::Cube, 2, 0},
        {PrimitiveMesh::Plane, 1, 0},
        {PrimitiveMesh::Cone, 1e6f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meshDetail(c.mesh, c.radiusPixels), c.detail) << int(c.mesh) << " at " << c.radiusPixels;
    // The chosen level's outline error: r * (1 - cos(pi / segments)) within a third of a pixel.
    for (float r = 0.5f; r < 70; r += 0.5f) {
        int segments = meshSegments(meshDetail(PrimitiveMesh::Sphere, r));
        EXPECT_LT(r * (1 - std::cos(3.14159265f / float(segments))), 0.35f) << r;
    }
}

} // namespace
