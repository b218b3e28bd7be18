/*
 * Passes the component's own on/off switch to its part renderers and merges their world boxes into
 * one, working from whichever parts still exist and are enabled.
 */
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
        if (any) {
            b.encapsulate(r->worldBounds());
        } else {
            // The first enabled part sets the box outright, so the result is built from part boxes
            // alone.
            b = r->worldBounds();
            any = true;
        }
    }
    // With no enabled part left, the box has zero size and sits at the root bone, or at this
    // object when no root bone is set.
    if (!any) {
        Vec3 c = rootBone ? rootBone->transform().position() : transform().position();
        return Bounds(c, Vec3::zero());
    }
    return b;
}

} // namespace eng
