#pragma once
// Collision shapes. A collider joins the nearest Rigidbody on its object or above it; without one
// it is static. Sizes are in the object's local space and follow its world scale.
//
// Triggers never block anything; they report overlaps (onTriggerEnter/Exit) with colliders of
// bodies and controllers.
#include "engine/content/reflection.h"
#include "engine/math/geometry.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"
#include "engine/shapes/primitive_mesh.h"
#include <memory>
#include <vector>

namespace eng {

namespace phys {
struct ColliderEntry;
struct Access;
} // namespace phys

enum class ColliderShape { Box, Sphere, Capsule, ConvexHull, Controller };

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return m_isTrigger; }
    void setIsTrigger(bool trigger);
    Vec3 center() const { return m_center; }
    void setCenter(Vec3 c);

    // The material given to this collider (null: the default material).
    const std::shared_ptr<const PhysicMaterial>& sharedMaterial() const { return m_material; }
    void setMaterial(std::shared_ptr<const PhysicMaterial> m);
    const PhysicMaterial& materialOrDefault() const {
        return m_material ? *m_material : PhysicMaterial::defaults();
    }

    // The body this collider moves with; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space axis-aligned box around the shape.
    virtual Bounds bounds() const = 0;
    virtual ColliderShape shape() const = 0;
    // Closest point on the shape's box to `p` (inside points map to themselves).
    Vec3 closestPointOnBounds(Vec3 p) const { return bounds().closestPoint(p); }
    // Ray against this collider alone.
    bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;

    bool inSimulation() const { return m_entry != nullptr; }

    static void reflect(ComponentReflector& r);
    void onEnable() override;
    void onDisable() override;

protected:
    // A shape parameter changed: the simulation rebuilds the shape before the next step.
    void shapeChanged();

    bool m_isTrigger = false;
    Vec3 m_center;
    std::shared_ptr<const PhysicMaterial> m_material;

private:
    friend struct phys::Access;
    phys::ColliderEntry* m_entry = nullptr;
};

class BoxCollider : public Collider {
public:
    Vec3 size() const { return m_size; }
    void setSize(Vec3 s);
    Bounds bounds() const override;
    ColliderShape shape() const override { return ColliderShape::Box; }
    static void reflect(ComponentReflector& r);

private:
    Vec3 m_size = Vec3::one();
};

class SphereCollider : public Collider {
public:
    float radius() const { return m_radius; }
    void setRadius(float r);
    // Radius in world units: the largest axis of the world scale.
    float worldRadius() const;
    Bounds bounds() const override;
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    static void reflect(ComponentReflector& r);

private:
    float m_radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return m_radius; }
    void setRadius(float r);
    // End to end, caps included.
    float height() const { return m_height; }
    void setHeight(float h);
    // Local axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return m_direction; }
    void setDirection(int axis);
    // World radius and height after scale: radius by the largest of the two cross axes.
    void worldSize(float& radius, float& height) const;
    Bounds bounds() const override;
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    static void reflect(ComponentReflector& r);

private:
    float m_radius = 0.5f;
    float m_height = 2;
    int m_direction = 1;
};

// A convex hull around a list of local points, or around a built-in primitive mesh when no points are given.
class MeshCollider : public Collider {
public:
    const std::vector<Vec3>& points() const { return m_points; }
    void setPoints(std::vector<Vec3> points);
    PrimitiveMesh mesh() const { return m_mesh; }
    void setMesh(PrimitiveMesh mesh);
    // The local points the hull is built from (the primitive's when `points` is empty).
    std::vector<Vec3> hullPoints() const;
    Bounds bounds() const override;
    ColliderShape shape() const override { return ColliderShape::ConvexHull; }
    static void reflect(ComponentReflector& r);

private:
    std::vector<Vec3> m_points;
    PrimitiveMesh m_mesh = PrimitiveMesh::Cube;
};

} // namespace eng
