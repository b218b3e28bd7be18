/*
 * Bakes opaque renderers into one world-space vertex and index list. combine() records what each
 * renderer draws, refresh() drops members whose draw no longer matches that record, and both end
 * in rebuild(), which sorts the members and writes the geometry anew. The flag on each renderer
 * follows its membership, and a new version number marks every rebuild.
 */
#include "engine/render/static_batch.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/renderer.h"
#include "engine/scene/transform.h"
#include <algorithm>
#include <cstring>

namespace eng {
namespace {

bool sameDraw(const MeshDraw& a, const MeshDraw& b) {
    // Exact comparison, without tolerance: the baked vertices hold the old pose and colours, so
    // even a tiny change must take the member out.
    auto sameColor = [](Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    return a.mesh == b.mesh && std::memcmp(a.model.m, b.model.m, sizeof a.model.m) == 0 &&
           sameColor(a.color, b.color) && sameColor(a.emission, b.emission) && a.texture == b.texture &&
           a.transparent == b.transparent && a.castShadows == b.castShadows && a.receiveLight == b.receiveLight;
}

uint64_t nextVersion() {
    // One counter for all batches, so two rebuilds never share a number; the first is 1.
    static uint64_t version = 0;
    return ++version;
}

} // namespace

void StaticBatch::clear() {
    // A renderer may be gone by now, hence the null test. The flags must fall before the member
    // list that leads to them is emptied.
    for (Member& m : m_members)
        if (MeshRenderer* r = m.renderer.get()) r->m_staticallyBatched = false;
    m_members.clear();
    rebuild();
}

void StaticBatch::combine(const std::vector<MeshRenderer*>& renderers) {
    clear();
    for (MeshRenderer* r : renderers) {
        if (!r || !r->isActiveAndEnabled()) continue;
        m_scratch.meshes.clear();
        r->emitDraws(m_scratch);
        // A member stores a single draw, so a renderer that emits none or several can't join.
        if (m_scratch.meshes.size() != 1 || m_scratch.meshes[0].transparent) continue;
        m_members.push_back({Ref<MeshRenderer>(r), m_scratch.meshes[0]});
    }
    rebuild();
}

void StaticBatch::refresh() {
    if (m_members.empty()) return;
    m_kept.clear();
    for (Member& m : m_members) {
        MeshRenderer* r = m.renderer.get();
        bool same = false;
        if (r && r->isActiveAndEnabled()) {
            m_scratch.meshes.clear();
            r->emitDraws(m_scratch);
            same = m_scratch.meshes.size() == 1 && sameDraw(m_scratch.meshes[0], m.drawn);
        }
        if (same)
            m_kept.push_back(m);
        else if (r)
            r->m_staticallyBatched = false; // drawn on its own from now on
    }
    // m_kept is a subset of the members, so equal sizes mean that nobody left, and the geometry
    // and its version stay as they are.
    if (m_kept.size() == m_members.size()) return;
    std::swap(m_members, m_kept);
    rebuild();
}

void StaticBatch::rebuild() {
    StaticGeometry& g = m_geometry;
    g.vertices.clear();
    g.indices.clear();
    g.ranges.clear();
    g.casterIndices = 0;
    g.version = nextVersion();
    // Casters first, so that a single call draws them all into the shadow map; then by texture.
    std::stable_sort(m_members.begin(), m_members.end(), [](const Member& a, const Member& b) {
        if (a.drawn.castShadows != b.drawn.castShadows) return a.drawn.castShadows;
        return a.drawn.texture < b.drawn.texture;
    });
    bool anyCaster = false;
    for (Member& m : m_members) {
        // Members are live here: combine() and refresh() have just checked them, and clear()
        // leaves none.
        m.renderer->m_staticallyBatched = true;
        const MeshDraw& d = m.drawn;
        const MeshData& mesh = primitiveMesh(d.mesh, 0);
        // The inverse transpose keeps normals square to the surface under uneven scale: with scale
        // (2, 1, 1), a normal along (1, 1, 0) turns to (0.5, 1, 0).
        const Mat4 normal = d.model.inverse().transposed();
        const uint32_t base = uint32_t(g.vertices.size());
        for (const MeshVertex& v : mesh.vertices) {
            StaticVertex out{d.model.transformPoint(v.position), normal.transformVector(v.normal).normalized(), v.uv,
                             d.color, d.emission};
            g.vertices.push_back(out);
            if (d.castShadows) {
                // The first caster vertex starts the box afresh; encapsulating it would keep the
                // bounds of the previous rebuild.
                if (!anyCaster)
                    g.casterBounds = Bounds(out.position, Vec3::zero());
                else
                    g.casterBounds.encapsulate(out.position);
                anyCaster = true;
            }
        }
        // A mirrored pose turns the winding inside out; swapping two corners turns it back.
        const Vec3 x(d.model.m[0], d.model.m[1], d.model.m[2]), y(d.model.m[4], d.model.m[5], d.model.m[6]),
            z(d.model.m[8], d.model.m[9], d.model.m[10]);
        // The axes' triple product is negative for a mirrored pose: scale (-1, 1, 1) gives -1, and
        // triangle 0, 1, 2 is written as 0, 2, 1.
        const bool mirrored = Vec3::dot(Vec3::cross(x, y), z) < 0;
        const uint32_t first = uint32_t(g.indices.size());
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            g.indices.push_back(base + mesh.indices[i]);
            g.indices.push_back(base + mesh.indices[mirrored ? i + 2 : i + 1]);
            g.indices.push_back(base + mesh.indices[mirrored ? i + 1 : i + 2]);
        }
        const uint32_t count = uint32_t(g.indices.size()) - first;
        // Sorted members with equal texture and shadow flag are neighbours and share a range: two
        // of 36 indices each give one range of 72. A texture used by casters and non-casters gets
        // two.
        if (g.ranges.empty() || g.ranges.back().texture != d.texture ||
            g.ranges.back().castShadows != d.castShadows)
            g.ranges.push_back({d.texture, first, 0, d.castShadows});
        g.ranges.back().indexCount += count;
        if (d.castShadows) g.casterIndices += count;
    }
}

} // namespace eng
