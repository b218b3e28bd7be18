#include "engine/anim/skinned_mesh_renderer.h"
#include "engine/scene/scene_object.h"

namespace eng {

ENG_COMPONENT(SkinnedMeshRenderer, 0);

void SkinnedMeshRenderer::reflect(ComponentReflector& r) {
    Renderer::reflect(r);
    r.field("rootBone", &SkinnedMeshRenderer::rootBone)
        .field("parts", &SkinnedMeshRenderer::parts)
        .field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
}

// Only the switch itself hides the parts: when the object is deactivated the parts go with it.
void SkinnedMeshRenderer::onEnable() {
    for (auto& p : parts)
        if (Renderer* r = p.get()) r->setEnabled(true);
}

void SkinnedMeshRenderer::onDisable() {
    if (enabled()) return;
    for (auto& p : parts)
        if (Renderer* r = p.get()) r->setEnabled(false);
}

Bounds SkinnedMeshRenderer::bounds() const {
    bool any = false;
    Bounds b;
    for (const auto& p : parts) {
        Renderer* r = p.get();
        if (!r || !r->enabled()) continue;
        const Mat4& m = r->transform().localToWorld();
        // Unit primitives fit in a 1 m box, the capsule in 1 x 2 x 1.
        float hy = 0.5f;
        if (auto* mr = dynamic_cast<MeshRenderer*>(r); mr && mr->mesh == PrimitiveMesh::Capsule) hy = 1.0f;
        for (int i = 0; i < 8; ++i) {
            Vec3 corner{(i & 1) ? 0.5f : -0.5f, (i & 2) ? hy : -hy, (i & 4) ? 0.5f : -0.5f};
            Vec3 w = m.transformPoint(corner);
            if (!any) {
                b = Bounds(w, Vec3::zero());
                any = true;
            } else {
                b.encapsulate(w);
            }
        }
    }
    if (!any) {
        Vec3 c = rootBone ? rootBone->transform().position() : transform().position();
        return Bounds(c, Vec3::zero());
    }
    return b;
}

} // namespace eng
