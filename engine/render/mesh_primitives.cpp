#include "engine/render/mesh_primitives.h"
#include <algorithm>
#include <array>

namespace eng {
namespace {

// Winding: triangles are emitted as (a, b, c) with the face normal = cross(b - a, c - a), which
// in a left-handed frame points towards a viewer that sees a, b, c clockwise.
void addTri(MeshData& m, uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

void addQuadFace(MeshData& m, Vec3 center, Vec3 right, Vec3 up, Vec3 normal, Vec2 uvScale = {1, 1}) {
    uint32_t base = uint32_t(m.vertices.size());
    const Vec2 corners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    for (Vec2 c : corners)
        m.vertices.push_back(
            {center + right * c.x + up * c.y, normal, {(c.x + 0.5f) * uvScale.x, (c.y + 0.5f) * uvScale.y}});
    // bottom-left, top-left, top-right is clockwise seen from the normal side (right x up = -normal
    // in a left-handed frame, so pick the order whose cross product matches the normal).
    Vec3 n = Vec3::cross(m.vertices[base + 1].position - m.vertices[base].position,
                         m.vertices[base + 2].position - m.vertices[base].position);
    if (Vec3::dot(n, normal) >= 0) {
        addTri(m, base, base + 1, base + 2);
        addTri(m, base, base + 2, base + 3);
    } else {
        addTri(m, base, base + 2, base + 1);
        addTri(m, base, base + 3, base + 2);
    }
}

// A surface of revolution around Y: profile points (radius, height) from bottom to top, each with
// its 2D normal (radial, vertical).
struct ProfilePoint {
    float radius, y, nr, ny, v;
};

void addRevolution(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    uint32_t base = uint32_t(m.vertices.size());
    for (const ProfilePoint& p : profile)
        for (int s = 0; s <= segments; ++s) {
            float a = float(s) / float(segments) * 2.0f * kPi;
            float c = std::cos(a), sn = std::sin(a);
            m.vertices.push_back({{p.radius * c, p.y, p.radius * sn},
                                  Vec3(p.nr * c, p.ny, p.nr * sn).normalized(),
                                  {float(s) / float(segments), p.v}});
        }
    uint32_t row = uint32_t(segments + 1);
    for (size_t r = 0; r + 1 < profile.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = base + uint32_t(r) * row + uint32_t(s), b = a + 1, c = a + row, d = c + 1;
            // Pick the winding whose face normal points outwards.
            Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position,
                 pd = m.vertices[d].position;
            Vec3 out = m.vertices[a].normal + m.vertices[d].normal;
            // At the top pole c and d meet: (a, d, b), the one triangle left there, decides.
            Vec3 n = Vec3::cross(pc - pa, pd - pa);
            if (n.sqrLength() < 1e-12f) n = Vec3::cross(pd - pa, pb - pa);
            if (Vec3::dot(n, out) >= 0) {
                if ((pc - pa).sqrLength() > 1e-12f && (pd - pc).sqrLength() > 1e-12f) addTri(m, a, c, d);
                addTri(m, a, d, b);
            } else {
                addTri(m, a, d, c);
                addTri(m, a, b, d);
            }
        }
}

void addDisc(MeshData& m, float y, float radius, bool up, int segments) {
    uint32_t center = uint32_t(m.vertices.size());
    Vec3 n = up ? Vec3::up() : Vec3::down();
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = float(s) / float(segments) * 2.0f * kPi;
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                              n,
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (int s = 0; s < segments; ++s) {
        uint32_t a = center + 1 + uint32_t(s), b = a + 1;
        Vec3 fn = Vec3::cross(m.vertices[a].position - m.vertices[center].position,
                              m.vertices[b].position - m.vertices[center].position);
        if (Vec3::dot(fn, n) >= 0)
            addTri(m, center, a, b);
        else
            addTri(m, center, b, a);
    }
}

void addHemisphereProfile(std::vector<ProfilePoint>& out, float radius, float centerY, bool top, int rings,
                          float v0, float v1) {
    for (int i = 0; i <= rings; ++i) {
        float t = float(i) / float(rings);
        // Bottom cap: from the pole (-90 deg) to the equator; top cap: equator to pole.
        float lat = top ? t * 0.5f * kPi : (-0.5f + 0.5f * t) * kPi;
        out.push_back({radius * std::cos(lat), centerY + radius * std::sin(lat), std::cos(lat), std::sin(lat),
                       v0 + (v1 - v0) * t});
    }
}

MeshData build(PrimitiveMesh kind, int detail) {
    MeshData m;
    const int seg = meshSegments(detail);
    switch (kind) {
    case PrimitiveMesh::Cube:
        addQuadFace(m, {0, 0, -0.5f}, Vec3::right(), Vec3::up(), Vec3::back());
        addQuadFace(m, {0, 0, 0.5f}, Vec3::left(), Vec3::up(), Vec3::forward());
        addQuadFace(m, {0.5f, 0, 0}, Vec3::forward(), Vec3::up(), Vec3::right());
        addQuadFace(m, {-0.5f, 0, 0}, Vec3::back(), Vec3::up(), Vec3::left());
        addQuadFace(m, {0, 0.5f, 0}, Vec3::right(), Vec3::forward(), Vec3::up());
        addQuadFace(m, {0, -0.5f, 0}, Vec3::right(), Vec3::back(), Vec3::down());
        m.bounds = Bounds({0, 0, 0}, {1, 1, 1});
        break;
    case PrimitiveMesh::Sphere: {
        std::vector<ProfilePoint> p;
        // A quarter turn from equator to pole in the segments' step: the outline strays no more
        // along a meridian than around the equator, so finer rings would buy nothing on screen.
        const int rings = seg / 4;
        addHemisphereProfile(p, 0.5f, 0, false, rings, 0, 0.5f);
        p.pop_back();
        addHemisphereProfile(p, 0.5f, 0, true, rings, 0.5f, 1);
        addRevolution(m, p, seg);
        m.bounds = Bounds({0, 0, 0}, {1, 1, 1});
        break;
    }
    case PrimitiveMesh::Capsule: {
        std::vector<ProfilePoint> p;
        const int rings = seg / 4; // per cap, as the sphere's
        addHemisphereProfile(p, 0.5f, -0.5f, false, rings, 0, 0.25f);
        addHemisphereProfile(p, 0.5f, 0.5f, true, rings, 0.75f, 1);
        addRevolution(m, p, seg);
        m.bounds = Bounds({0, 0, 0}, {1, 2, 1});
        break;
    }
    case PrimitiveMesh::Cylinder:
        addRevolution(m, {{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}}, seg);
        addDisc(m, 1, 0.5f, true, seg);
        addDisc(m, -1, 0.5f, false, seg);
        m.bounds = Bounds({0, 0, 0}, {1, 2, 1});
        break;
    case PrimitiveMesh::Cone: {
        // Slant normal of a cone of radius 0.5 and height 1: (1, 0.5) normalised.
        float nr = 1.0f / std::sqrt(1.25f), ny = 0.5f / std::sqrt(1.25f);
        addRevolution(m, {{0.5f, -0.5f, nr, ny, 0}, {0.0f, 0.5f, nr, ny, 1}}, seg);
        addDisc(m, -0.5f, 0.5f, false, seg);
        m.bounds = Bounds({0, 0, 0}, {1, 1, 1});
        break;
    }
    case PrimitiveMesh::Plane:
        addQuadFace(m, {0, 0, 0}, Vec3::right() * 10, Vec3::forward() * 10, Vec3::up(), {5, 5});
        m.bounds = Bounds({0, 0, 0}, {10, 0, 10});
        break;
    case PrimitiveMesh::Quad:
        addQuadFace(m, {0, 0, 0}, Vec3::right(), Vec3::up(), Vec3::back());
        m.bounds = Bounds({0, 0, 0}, {1, 1, 0});
        break;
    }
    return m;
}

using MeshTable = std::array<std::array<MeshData, kMeshDetails>, kPrimitiveMeshes>;

const MeshTable& meshes() {
    static const MeshTable all = [] {
        MeshTable t;
        for (int k = 0; k < kPrimitiveMeshes; ++k)
            for (int d = 0; d < kMeshDetails; ++d)
                t[size_t(k)][size_t(d)] = build(PrimitiveMesh(k), d);
        return t;
    }();
    return all;
}

} // namespace

const MeshData& primitiveMesh(PrimitiveMesh mesh, int detail) {
    return meshes()[size_t(mesh)][size_t(std::clamp(detail, 0, kMeshDetails - 1))];
}
const Bounds& primitiveBounds(PrimitiveMesh mesh) { return meshes()[size_t(mesh)][0].bounds; }

int meshSegments(int detail) {
    return std::array{32, 24, 16, 12, 8}[size_t(std::clamp(detail, 0, kMeshDetails - 1))];
}

int meshDetail(PrimitiveMesh mesh, float radiusPixels) {
    if (mesh == PrimitiveMesh::Cube || mesh == PrimitiveMesh::Plane || mesh == PrimitiveMesh::Quad) return 0;
    // A chord over 2*pi/n strays r * (1 - cos(pi/n)) from the circle: 8 segments hold a third of a
    // pixel up to a radius of about 4.5 pixels, 12 up to about 10, 16 up to about 18, 24 up to 38.
    if (radiusPixels < 4.5f) return 4;
    if (radiusPixels < 10.0f) return 3;
    if (radiusPixels < 18.0f) return 2;
    if (radiusPixels < 38.0f) return 1;
    return 0;
}

} // namespace eng
