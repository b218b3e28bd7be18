/*
 * Keeps the list of enabled animators and updates them from a copy, so the list may change during
 * a step. The constructor publishes the instance through current(), which animators use to add and
 * remove themselves.
 */
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include <algorithm>

namespace eng {

static AnimationSystem* s_system = nullptr;

AnimationSystem::AnimationSystem() {
    ENG_ASSERT(!s_system, "one AnimationSystem at a time: it belongs to the engine context");
    s_system = this;
}

AnimationSystem::~AnimationSystem() { s_system = nullptr; }

AnimationSystem* AnimationSystem::current() { return s_system; }

void AnimationSystem::add(Animator* a) {
    if (std::find(m_animators.begin(), m_animators.end(), a) == m_animators.end()) m_animators.push_back(a);
}

void AnimationSystem::remove(Animator* a) { std::erase(m_animators, a); }

// Outside step() the stored camera may be out of date, so the main camera is looked up afresh.
Camera* AnimationSystem::frameCamera() const { return m_cameraValid ? m_camera.get() : Camera::main(); }

void AnimationSystem::step(float dt) {
    if (m_animators.empty()) return;
    m_camera.reset(Camera::main());
    m_cameraValid = true;
    // Handles: an event callback may disable or destroy any animator, this one included.
    m_stepping.assign(m_animators.begin(), m_animators.end());
    // An animator enabled during this loop is not in the copy and first runs in the next step.
    for (Ref<Animator>& r : m_stepping) {
        Animator* a = r.get();
        if (a && a->isActiveAndEnabled()) a->update(dt);
    }
    m_stepping.clear();
    m_cameraValid = false;
}

} // namespace eng
