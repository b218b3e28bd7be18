#pragma once
// Behaviour attached to a SceneObject. The engine calls each hook only when it applies:
//   awake()      once, when the component exists on an object active in the scene (deferred
//                until the object first becomes active);
//   onEnable()   / onDisable() when it becomes / stops being active and enabled;
//   start()      once, before its first update(), after every awake() of the same load;
//   update(), lateUpdate(), fixedUpdate() per frame / after the updates / per physics step;
//   onDestroy()  when it goes, if it was awakened.
// Between types, a per-type execution order (lower first) decides; within a type, creation order.
#include "engine/scene/object.h"
#include <string>

namespace eng {

class SceneObject;
class Transform;
class World;
class Collider;
struct Collision;
struct ControllerColliderHit;
struct AnimationEvent;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject* object() const { return m_object; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool awakened() const { return m_awakened; }
    // destroy() was called; the component goes at the end of the frame.
    bool isDestroying() const { return m_destroyQueued; }

    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDestroy() {}

    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onControllerColliderHit(const ControllerColliderHit&) {}
    virtual void onAnimationEvent(const AnimationEvent&) {}

private:
    friend class SceneObject;
    friend class World;
    SceneObject* m_object = nullptr;
    bool m_enabled = true;
    bool m_awakened = false;
    bool m_onEnabledCalled = false; // between onEnable() and onDisable()
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyQueued = false;
    bool m_registered = false;
    int m_order = 0;
    uint64_t m_serial = 0;
    size_t m_liveIndex = 0;
};

} // namespace eng
