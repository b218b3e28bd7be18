/*
 * Implements the colliders' local shape parameters and derives world-space sizes and boxes from
 * them. The setters store a value and go through shapeChanged(), which passes the change to the
 * physics side only while the collider has an entry there; onEnable and onDisable ask for that
 * entry to be made and dropped. Bounds are computed on demand from the current transform, so
 * nothing here has to be refreshed when the object moves. Box and hull bounds transform points,
 * while sphere and capsule bounds work from a world radius.
 */
#include "engine/physics/collider.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/scene/scene_object.h"
#include <algorithm>
#include <cmath>

namespace eng {

ENG_COMPONENT(BoxCollider, 0);
ENG_COMPONENT(SphereCollider, 0);
ENG_COMPONENT(CapsuleCollider, 0);
ENG_COMPONENT(MeshCollider, 0);

SceneObject* Collision::object() const { return collider ? collider->object() : nullptr; }
SceneObject* ControllerColliderHit::object() const { return collider ? collider->object() : nullptr; }
SceneObject* RaycastHit::object() const { return collider ? collider->object() : nullptr; }

namespace {
Vec3 absScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}
float maxAxis(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// The world box around local points under the object's full transform.
Bounds boundsOfPoints(const Transform& t, const Vec3* pts, size_t n) {
    // Needs n >= 1, since pts[0] seeds both extremes; callers must handle an empty list
    // themselves.
    const Mat4& m = t.localToWorld();
    Vec3 mn = m.transformPoint(pts[0]), mx = mn;
    for (size_t i = 1; i < n; ++i) {
        Vec3 p = m.transformPoint(pts[i]);
        mn = Vec3::min(mn, p);
        mx = Vec3::max(mx, p);
    }
    return Bounds::fromMinMax(mn, mx);
}

Bounds boundsOfLocalBox(const Transform& t, Vec3 center, Vec3 half) {
    Vec3 c[8];
    // Bits 0, 1 and 2 of i pick the sign on x, y and z: i = 5 gives +x, -y, +z. All eight corners
    // are needed because under rotation any of them can become an extreme.
    for (int i = 0; i < 8; ++i)
        c[i] = center + Vec3{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
    return boundsOfPoints(t, c, 8);
}
} // namespace

Collider::~Collider() {
    // The derived part is already destroyed here, so colliderDisabled must not rely on the
    // overrides of bounds() or shape().
    if (m_entry) phys::colliderDisabled(*this);
}

void Collider::reflect(ComponentReflector& r) {
    r.field("isTrigger", &Collider::m_isTrigger)
        .field("center", &Collider::m_center)
        .field("material", &Collider::m_material);
}

void Collider::onEnable() { phys::colliderEnabled(*this); }
void Collider::onDisable() {
    if (m_entry) phys::colliderDisabled(*this);
}
void Collider::shapeChanged() {
    // Without an entry there is no simulated shape to update, so setters may be called on a
    // disabled collider.
    if (m_entry) phys::colliderChanged(*this);
}

void Collider::setIsTrigger(bool trigger) {
    // Setting the same value again costs no rebuild; the other setters notify even when nothing
    // changed.
    if (trigger == m_isTrigger) return;
    m_isTrigger = trigger;
    shapeChanged();
}
void Collider::setCenter(Vec3 c) {
    m_center = c;
    shapeChanged();
}
void Collider::setMaterial(std::shared_ptr<const PhysicMaterial> m) {
    m_material = std::move(m);
    shapeChanged();
}

// --- Box ---
void BoxCollider::reflect(ComponentReflector& r) {
    Collider::reflect(r);
    r.field("size", &BoxCollider::m_size);
}
void BoxCollider::setSize(Vec3 s) {
    m_size = s;
    shapeChanged();
}
Bounds BoxCollider::bounds() const { return boundsOfLocalBox(transform(), center(), m_size * 0.5f); }

// --- Sphere ---
void SphereCollider::reflect(ComponentReflector& r) {
    Collider::reflect(r);
    r.field("radius", &SphereCollider::m_radius).atLeast(0);
}
void SphereCollider::setRadius(float r) {
    m_radius = r;
    shapeChanged();
}
// A sphere stays a sphere under uneven scale: radius 0.5 with scale (1, -3, 2) gives 1.5.
float SphereCollider::worldRadius() const { return m_radius * maxAxis(absScale(transform())); }
Bounds SphereCollider::bounds() const {
    float r = worldRadius();
    return Bounds(transform().transformPoint(center()), Vec3::one() * (2 * r));
}

// --- Capsule ---
void CapsuleCollider::reflect(ComponentReflector& r) {
    Collider::reflect(r);
    r.field("radius", &CapsuleCollider::m_radius)
        .atLeast(0)
        .field("height", &CapsuleCollider::m_height)
        .atLeast(0)
        .field("direction", &CapsuleCollider::m_direction)
        .range(0, 2);
}
void CapsuleCollider::setRadius(float r) {
    m_radius = r;
    shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    m_height = h;
    shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    if (!ENG_CHECK(axis >= 0 && axis <= 2, "capsule direction is 0 (X), 1 (Y) or 2 (Z)")) return;
    m_direction = axis;
    shapeChanged();
}
void CapsuleCollider::worldSize(float& radius, float& height) const {
    Vec3 s = absScale(transform());
    // reflect() binds m_direction directly, so its value need not have passed the check in
    // setDirection; the clamp keeps the axis index valid.
    int a = std::clamp(m_direction, 0, 2);
    float cross = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    radius = m_radius * cross;
    // Height never drops below the two caps. With direction 1, radius 0.5, height 2 and scale (2,
    // 3, 1), the radius becomes 1 and the height 6.
    height = std::max(m_height * s[a], 2 * radius);
}
Bounds CapsuleCollider::bounds() const {
    float r, h;
    worldSize(r, h);
    int a = std::clamp(m_direction, 0, 2);
    Vec3 axis;
    axis[a] = 1;
    Vec3 c = transform().transformPoint(center());
    // Offset from the centre to each cap's centre; the box is the union of the two cap spheres'
    // boxes. Radius 0.5 and height 2 give 0.5, and a capsule no taller than its diameter gives 0.
    Vec3 d = transform().rotation() * axis * (h * 0.5f - r);
    Bounds b(c + d, Vec3::one() * (2 * r));
    b.encapsulate(Bounds(c - d, Vec3::one() * (2 * r)));
    return b;
}

// --- Convex hull ---
void MeshCollider::reflect(ComponentReflector& r) {
    Collider::reflect(r);
    r.field("points", &MeshCollider::m_points).field("mesh", &MeshCollider::m_mesh);
}
void MeshCollider::setPoints(std::vector<Vec3> points) {
    m_points = std::move(points);
    shapeChanged();
}
void MeshCollider::setMesh(PrimitiveMesh mesh) {
    m_mesh = mesh;
    shapeChanged();
}
std::vector<Vec3> MeshCollider::hullPoints() const {
    // Works on a copy, so adding the centre below leaves m_points as authored.
    std::vector<Vec3> pts = m_points.empty() ? primitiveHullPoints(m_mesh) : m_points;
    for (Vec3& p : pts)
        p += center();
    return pts;
}

Bounds MeshCollider::bounds() const {
    std::vector<Vec3> pts = hullPoints();
    // boundsOfPoints reads the first point unconditionally, so an empty hull becomes a zero-size
    // box at the object's position.
    if (pts.empty()) return Bounds(transform().position(), Vec3::zero());
    return boundsOfPoints(transform(), pts.data(), pts.size());
}

} // namespace eng
