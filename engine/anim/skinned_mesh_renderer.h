#pragma once
// The drawn body of an avatar: the renderers of its bone primitives taken as one. Switching it off
// hides every part; its bounds follow the bones wherever the animator or the ragdoll put them.
#include "engine/math/geometry.h"
#include "engine/render/renderer.h"
#include <vector>

namespace eng {

class SkinnedMeshRenderer : public Renderer {
public:
    Ref<SceneObject> rootBone;
    std::vector<Ref<Renderer>> parts;
    // Keep animating (and counting as visible) when the bounds are off screen.
    bool updateWhenOffscreen = false;

    // World-space box around every enabled part.
    Bounds bounds() const;
    Bounds worldBounds() const override { return bounds(); }
    void setUpdateWhenOffscreen(bool v) { updateWhenOffscreen = v; }

    void onEnable() override;
    void onDisable() override;
    static void reflect(ComponentReflector& r);
};

} // namespace eng
