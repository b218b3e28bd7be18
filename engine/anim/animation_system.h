#pragma once
// Steps every enabled animator once per frame, in the order they were enabled, on game time.
// Owned by the engine context, which calls step() in FramePhase::Animators.
#include "engine/scene/object.h"
#include <vector>

namespace eng {

class Animator;
class Camera;

class AnimationSystem {
public:
    AnimationSystem();
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;
    static AnimationSystem* current(); // null outside an engine context

    void step(float deltaTime);
    void add(Animator* a);
    void remove(Animator* a);
    size_t animatorCount() const { return m_animators.size(); }
    // The main camera as found at the start of this step (culling); null when none.
    Camera* frameCamera() const;

private:
    std::vector<Animator*> m_animators; // enabled ones; each removes itself on disable
    std::vector<Ref<Animator>> m_stepping;
    Ref<Camera> m_camera;
    bool m_cameraValid = false;
};

} // namespace eng
