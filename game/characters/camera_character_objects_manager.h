#pragma once
// Keeps the hero in view: scenery on the layer "CameraOverlapHideable" that stands between the
// camera and `player` is hidden each frame, either given the see-through `hiddenObjectsMat` or,
// without one, switched off; what no longer blocks the view shows again the next frame. Fighters
// are never hidden. The hero adds it to the main camera. In see-through mode, hideable objects
// inside the camera's own small trigger sphere are made see-through too.
#include "engine/core/schema_fwd.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include <memory>
#include <vector>

namespace tb {

class CameraCharacterObjectsManager : public eng::Component {
public:
    static constexpr float kSphereRadius = 0.3f;

    eng::Ref<eng::SceneObject> player; // the point to keep visible
    std::shared_ptr<const eng::Material> hiddenObjectsMat;

    std::vector<eng::Ref<eng::Renderer>> hidedRenderers;
    std::vector<std::shared_ptr<const eng::Material>> initMaterials; // same order as hidedRenderers
    std::vector<eng::Ref<eng::SceneObject>> hittedHideableObjects;   // inside the camera's sphere
    int hideableObjectsLayer = -1;
    int layerMask = 0;

    static void reflect(eng::ComponentReflector& r);
    void awake() override;
    void lateUpdate() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;

private:
    void showAll();
    // Hides every enabled renderer under `obj` not hidden yet, unless `obj` belongs to a fighter.
    void hideUnder(eng::SceneObject& obj);

    std::vector<eng::Renderer*> m_found; // scratch for the renderer search
};

} // namespace tb
