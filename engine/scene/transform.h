#pragma once
// Local pose (position, rotation, scale) in a parent's space, and the world pose derived from it
// lazily. Invariant: a dirty transform has only dirty descendants, so marking stops at the first
// transform that is already dirty.
#include "engine/math/mat4.h"
#include <cstdint>
#include <vector>

namespace eng {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject* owner) : m_object(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject* object() const { return m_object; }

    Vec3 localPosition() const { return m_localPosition; }
    Quat localRotation() const { return m_localRotation; }
    Vec3 localScale() const { return m_localScale; }
    Vec3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat r);
    void setLocalScale(Vec3 s);
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }
    void setLocalPose(Vec3 p, Quat r);

    // Inline: physics and game code read these for every body every step.
    Vec3 position() const {
        if (m_dirty) updateWorld();
        return m_worldPosition;
    }
    Quat rotation() const {
        if (m_dirty) updateWorld();
        return m_worldRotation;
    }
    // World scale, exact only without skew (rotated parents with non-uniform scale).
    Vec3 lossyScale() const {
        if (m_dirty) updateWorld();
        return m_worldScale;
    }
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setPosition(Vec3 p);
    void setRotation(Quat r);
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    void setPositionAndRotation(Vec3 p, Quat r);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    void setForward(Vec3 f) { setRotation(Quat::lookRotation(f)); }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().inverse(); }
    Vec3 transformPoint(Vec3 p) const { return localToWorld().transformPoint(p); }
    Vec3 transformVector(Vec3 v) const { return localToWorld().transformVector(v); }
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 inverseTransformPoint(Vec3 p) const { return worldToLocal().transformPoint(p); }
    Vec3 inverseTransformVector(Vec3 v) const { return worldToLocal().transformVector(v); }
    Vec3 inverseTransformDirection(Vec3 d) const { return Quat::inverse(rotation()) * d; }

    void translate(Vec3 delta, Space space = Space::Self);
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());

    Transform* parent() const { return m_parent; }
    Transform* root();
    // Moves this object under `parent` (null: to the root of its scene). With keepWorldPose the
    // world pose stays as it was; otherwise the local pose stays.
    void setParent(Transform* parent, bool keepWorldPose = true);
    int childCount() const { return int(m_children.size()); }
    Transform* child(int i) const { return m_children[size_t(i)]; }
    const std::vector<Transform*>& children() const { return m_children; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    bool isChildOf(const Transform* ancestor) const;

    // Counts every setParent(); systems that cache facts about the hierarchy compare it.
    static uint64_t hierarchyVersion() { return s_hierarchyVersion; }
    // Counts every change of a local scale (setParent may change one too): no world scale changed
    // while both this and hierarchyVersion() stayed the same.
    static uint64_t scaleVersion() { return s_scaleVersion; }

private:
    friend class SceneObject;
    friend class World;
    void markDirty();
    void updateWorld() const;  // world position, rotation and scale
    void updateMatrix() const; // and the local-to-world matrix
    void attachChild(Transform* child, int index);
    void detachChild(Transform* child);

    inline static uint64_t s_hierarchyVersion = 0;
    inline static uint64_t s_scaleVersion = 0;
    SceneObject* m_object;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vec3 m_localPosition;
    Quat m_localRotation;
    Vec3 m_localScale = Vec3::one();

    mutable bool m_dirty = true;       // the world pose is stale (and so the matrix)
    mutable bool m_matrixDirty = true; // the matrix is stale
    mutable Vec3 m_worldPosition;
    mutable Quat m_worldRotation;
    mutable Vec3 m_worldScale = Vec3::one();
    mutable Mat4 m_localToWorld;
};

} // namespace eng
