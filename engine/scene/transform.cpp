/*
 * Keeps world poses as caches derived from local ones. Setters store local values and mark the
 * subtree stale, and reads rebuild on demand up the parent chain, in two stages: position,
 * rotation and scale first, the matrix when something needs it. World-space setters convert
 * through the parent's current pose and end in the local setters. Sibling order lives in the
 * parent's child list or, for a root, in its scene's root list, so reparenting and reordering have
 * to edit whichever list holds the object.
 */
#include "engine/scene/transform.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include <algorithm>

namespace eng {

// Several moves between reads cost one walk: after the first, the flag is set and later calls
// return at once.
void Transform::markDirty() {
    if (m_dirty) return; // descendants of a dirty transform are dirty already
    m_dirty = m_matrixDirty = true;
    for (Transform* c : m_children) c->markDirty();
}

// The pose first: much is asked only where a transform is (physics, most game code), and a child's
// pose needs its parent's matrix but not its own.
void Transform::updateWorld() const {
    if (!m_dirty) return;
    if (m_parent) {
        // Bringing the parent's matrix up to date refreshes its world pose too, so the three
        // parent fields read below are current.
        if (m_parent->m_matrixDirty) m_parent->updateMatrix(); // siblings share the parent's matrix
        // The same sums as the translation of the full product (parent * local) gives.
        m_worldPosition = m_parent->m_localToWorld.transformPoint(m_localPosition);
        m_worldRotation = (m_parent->m_worldRotation * m_localRotation).normalized();
        m_worldScale = Vec3::scale(m_parent->m_worldScale, m_localScale);
    } else {
        m_worldPosition = m_localPosition;
        m_worldRotation = m_localRotation;
        m_worldScale = m_localScale;
    }
    m_dirty = false;
}

// After updateWorld() the parent's matrix is current: either it was just rebuilt, or this
// transform was clean, which a later change to the parent would have undone. That is why the
// product reads it without a check.
void Transform::updateMatrix() const {
    updateWorld();
    if (!m_matrixDirty) return;
    Mat4 local = Mat4::trs(m_localPosition, m_localRotation, m_localScale);
    m_localToWorld = m_parent ? m_parent->m_localToWorld * local : local;
    m_matrixDirty = false;
}

void Transform::setLocalPosition(Vec3 p) {
    m_localPosition = p;
    markDirty();
}
void Transform::setLocalRotation(Quat r) {
    m_localRotation = r.normalized();
    markDirty();
}
void Transform::setLocalScale(Vec3 s) {
    m_localScale = s;
    // Bumped even when the new scale equals the old one, so a changed count means a possible
    // change.
    ++s_scaleVersion;
    markDirty();
}
void Transform::setLocalPose(Vec3 p, Quat r) {
    m_localPosition = p;
    m_localRotation = r.normalized();
    markDirty();
}

const Mat4& Transform::localToWorld() const {
    updateMatrix();
    return m_localToWorld;
}

void Transform::setPosition(Vec3 p) { setLocalPosition(m_parent ? m_parent->inverseTransformPoint(p) : p); }
// World rotation is parent * local, so the local part is inverse(parent) * r.
void Transform::setRotation(Quat r) {
    setLocalRotation(m_parent ? Quat::inverse(m_parent->rotation()) * r : r);
}
void Transform::setPositionAndRotation(Vec3 p, Quat r) {
    if (m_parent) {
        p = m_parent->inverseTransformPoint(p);
        r = Quat::inverse(m_parent->rotation()) * r;
    }
    setLocalPose(p, r);
}

// A Self delta is turned by the world rotation but not scaled: (0, 0, 2) moves the object two
// world units whatever its scale.
void Transform::translate(Vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

// Self multiplies on the right, turning about the object's own axes; World multiplies on the left,
// turning about the world's axes.
void Transform::rotate(Vec3 euler, Space space) {
    Quat q = Quat::euler(euler);
    if (space == Space::Self)
        setLocalRotation(m_localRotation * q);
    else
        setRotation(q * rotation());
}

// Turns the offset from the point and the object's own rotation by the same amount. With point (1,
// 0, 0), an object at (3, 0, 0) and 180 degrees about up, the offset (2, 0, 0) becomes (-2, 0, 0)
// and the object lands at (-1, 0, 0).
void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::angleAxis(degrees, axis);
    setPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return t;
}

// A transform counts as a child of itself, which lets setParent() refuse self-parenting with the
// same test.
bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == ancestor) return true;
    return false;
}

int Transform::siblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    std::vector<Transform*> roots;
    if (m_parent) {
        list = &m_parent->m_children;
    } else if (Scene* s = m_object->scene()) {
        for (SceneObject* o : s->rootObjects())
            roots.push_back(&o->transform());
        list = &roots;
    } else {
        return 0;
    }
    auto it = std::find(list->begin(), list->end(), this);
    return int(it - list->begin());
}

// The index is clamped after removal, so it means the final position: with four siblings, 1 << 30
// becomes 3, the last place. A detached root has no list and is left alone.
void Transform::setSiblingIndex(int index) {
    if (m_parent) {
        auto& v = m_parent->m_children;
        v.erase(std::find(v.begin(), v.end(), this));
        index = std::clamp(index, 0, int(v.size()));
        v.insert(v.begin() + index, this);
    } else if (Scene* s = m_object->scene()) {
        auto& v = s->m_roots;
        v.erase(std::find(v.begin(), v.end(), m_object));
        index = std::clamp(index, 0, int(v.size()));
        v.insert(v.begin() + index, m_object);
    }
}

// Edits the list alone; the child's m_parent is the caller's to set, here and in detachChild().
void Transform::attachChild(Transform* child, int index) {
    index = std::clamp(index, 0, int(m_children.size()));
    m_children.insert(m_children.begin() + index, child);
}

// The child must be in the list, since erasing end() is undefined.
void Transform::detachChild(Transform* child) {
    m_children.erase(std::find(m_children.begin(), m_children.end(), child));
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    if (!ENG_CHECK(!parent || !parent->isChildOf(this),
                   "an object cannot be parented under its own descendant"))
        return;
    if (parent == m_parent) return;
    ++s_hierarchyVersion;
    // Read before any link changes, while the old parent still defines the world pose.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();

    Scene* oldScene = m_object->scene();
    if (m_parent) {
        m_parent->detachChild(this);
    } else if (oldScene) {
        auto& r = oldScene->m_roots;
        r.erase(std::find(r.begin(), r.end(), m_object));
    }
    m_parent = parent;
    Scene* newScene = oldScene;
    if (parent) {
        parent->m_children.push_back(this);
        newScene = parent->m_object->scene();
    } else if (oldScene) {
        oldScene->m_roots.push_back(m_object);
    }
    if (newScene != oldScene) m_object->setSceneRecursive(newScene);

    if (keepWorldPose) {
        Vec3 ps = parent ? parent->lossyScale() : Vec3::one();
        // World scale 6 under a parent scale of 2 gives local 3. Under a near-zero parent scale
        // the world value is stored undivided, avoiding infinities.
        auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-8f ? a : a / b; };
        m_localScale = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        m_dirty = false; // force the full mark below
        markDirty();
        setPositionAndRotation(wp, wr);
    } else {
        m_dirty = false;
        markDirty();
    }
    // Comes last, when the links, scene and pose are settled, since activity depends on the new
    // parent.
    m_object->refreshActiveInHierarchy();
}

} // namespace eng
