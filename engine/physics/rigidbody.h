#pragma once
// A simulated body. The colliders on its object and below it (down to the next Rigidbody) form
// its shape. Dynamic bodies write their pose to the transform after each physics step; kinematic
// bodies follow their transform (or movePosition/moveRotation targets) in the next step, pushing
// dynamic bodies without being pushed.
//
// Setters act at once on a body in the simulation and are kept for later otherwise. The members
// that act on the simulated body belong to the physics backend (engine/physics/bullet/bodies.cpp).
#include "engine/content/reflection.h"
#include "engine/math/quat.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace eng {

namespace phys {
struct BodyActor;
struct Access;
} // namespace phys

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return m_mass; }
    void setMass(float mass);
    float drag() const { return m_drag; }
    void setDrag(float drag);
    float angularDrag() const { return m_angularDrag; }
    void setAngularDrag(float drag);
    bool useGravity() const { return m_useGravity; }
    void setUseGravity(bool on);
    bool isKinematic() const { return m_isKinematic; }
    void setIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return m_constraints; }
    void setConstraints(RigidbodyConstraints c);
    CollisionDetectionMode collisionDetectionMode() const { return m_collisionDetection; }
    void setCollisionDetectionMode(CollisionDetectionMode mode);
    RigidbodyInterpolation interpolation() const { return m_interpolation; }
    void setInterpolation(RigidbodyInterpolation i) { m_interpolation = i; }
    // Off: nothing collides with this body's colliders (triggers included); queries still see them.
    bool detectCollisions() const { return m_detectCollisions; }
    void setDetectCollisions(bool on);

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    // Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    Vec3 pointVelocity(Vec3 worldPoint) const;

    // The physics pose of the body's object (may differ from an interpolated transform).
    Vec3 position() const;
    Quat rotation() const;
    // Teleports the body (no sweep, no velocity from the jump); the transform follows at once.
    void setPosition(Vec3 p);
    void setRotation(Quat r);
    // Kinematic bodies move to this pose during the next step, pushing what is in the way.
    // On a dynamic body it teleports like setPosition.
    void movePosition(Vec3 p);
    void moveRotation(Quat r);
    Vec3 worldCenterOfMass() const;

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Angular modes mirror the linear ones: Acceleration and VelocityChange ignore the inertia.
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void wakeUp();
    void sleep();

    // In the simulation now (enabled on an active object of a live physics world).
    bool inSimulation() const { return m_actor != nullptr; }

    static void reflect(ComponentReflector& r);

    void onEnable() override;
    void onDisable() override;

private:
    friend struct phys::Access;
    float m_mass = 1;
    float m_drag = 0;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    bool m_detectCollisions = true;
    RigidbodyConstraints m_constraints = RigidbodyConstraints::None;
    CollisionDetectionMode m_collisionDetection = CollisionDetectionMode::Discrete;
    RigidbodyInterpolation m_interpolation = RigidbodyInterpolation::None;
    phys::BodyActor* m_actor = nullptr;
};

} // namespace eng
