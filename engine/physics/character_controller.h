#pragma once
// An upright capsule moved by move(motion): it slides along what it touches, climbs steps up to
// stepOffset and slopes up to slopeLimit, and never pushes bodies (the game does that from
// onControllerColliderHit). Bodies collide with it like with a kinematic body; it fires triggers.
// The capsule follows the object's position and scale, not its rotation.
#include "engine/physics/collider.h"

namespace eng {

class CharacterController : public Collider {
public:
    float radius() const { return m_radius; }
    void setRadius(float r);
    float height() const { return m_height; }
    void setHeight(float h);
    float skinWidth() const { return m_skinWidth; }
    void setSkinWidth(float s) { m_skinWidth = s; }
    float stepOffset() const { return m_stepOffset; }
    void setStepOffset(float s) { m_stepOffset = s; }
    float slopeLimit() const { return m_slopeLimit; }
    void setSlopeLimit(float degrees) { m_slopeLimit = degrees; }
    float minMoveDistance() const { return m_minMoveDistance; }
    void setMinMoveDistance(float d) { m_minMoveDistance = d; }
    // Off: bodies pass through the capsule (the controller itself still stops at colliders).
    bool detectCollisions() const { return m_detectCollisions; }
    void setDetectCollisions(bool on);

    // Moves by `motion` with collide-and-slide against non-trigger colliders whose layers collide
    // with this object's. Calls onControllerColliderHit on this object's components once per
    // touched collider, after the move. A disabled controller does not move.
    CollisionFlags move(Vec3 motion);
    // move() with `speed` (per second) times the frame time, plus nothing for gravity.
    bool simpleMove(Vec3 speed);
    bool isGrounded() const { return m_grounded; }
    CollisionFlags collisionFlags() const { return m_flags; }
    // The displacement the last move() made divided by its frame time.
    Vec3 velocity() const { return m_velocity; }

    void worldSize(float& radius, float& height) const;
    Vec3 worldCenter() const;
    Bounds bounds() const override;
    ColliderShape shape() const override { return ColliderShape::Controller; }
    static void reflect(ComponentReflector& r);

private:
    float m_radius = 0.5f;
    float m_height = 2;
    float m_skinWidth = 0.08f;
    float m_stepOffset = 0.3f;
    float m_slopeLimit = 45;
    float m_minMoveDistance = 0.001f;
    bool m_detectCollisions = true;
    bool m_grounded = false;
    CollisionFlags m_flags = CollisionFlags::None;
    Vec3 m_velocity;
    Vec3 m_fallSpeed; // simpleMove's gravity
};

} // namespace eng
