#pragma once
// A snapshot of a rigid body's settings, so a body can be removed and rebuilt later (breakable pieces).
#include "engine/physics/rigidbody.h"

namespace tb {

struct RigidBodyData {
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    eng::RigidbodyInterpolation interpolation = eng::RigidbodyInterpolation::None;
    eng::CollisionDetectionMode collisionDetectionMode = eng::CollisionDetectionMode::Discrete;
    eng::RigidbodyConstraints constraints = eng::RigidbodyConstraints::None;

    static RigidBodyData from(const eng::Rigidbody& b) {
        RigidBodyData d;
        d.mass = b.mass();
        d.drag = b.drag();
        d.angularDrag = b.angularDrag();
        d.useGravity = b.useGravity();
        d.isKinematic = b.isKinematic();
        d.interpolation = b.interpolation();
        d.collisionDetectionMode = b.collisionDetectionMode();
        d.constraints = b.constraints();
        return d;
    }
    // Configures `b` in the order mass, drag, angular drag, gravity, kinematic, interpolation,
    // collision detection, constraints.
    void applyTo(eng::Rigidbody& b) const {
        b.setMass(mass);
        b.setDrag(drag);
        b.setAngularDrag(angularDrag);
        b.setUseGravity(useGravity);
        b.setIsKinematic(isKinematic);
        b.setInterpolation(interpolation);
        b.setCollisionDetectionMode(collisionDetectionMode);
        b.setConstraints(constraints);
    }
};

} // namespace tb
