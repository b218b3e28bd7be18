#pragma once
// Value types shared by the physics components, the queries and the messages.
#include "engine/content/field_codecs.h"
#include "engine/math/vec.h"
#include "engine/scene/object.h"
#include <cstdint>
#include <vector>

namespace eng {

class Collider;
class Rigidbody;
class CharacterController;

// How addForce/addTorque values act over the next physics step.
//   Force          mass-dependent, spread over the step (N)
//   Acceleration   mass-independent, spread over the step (m/s^2): velocity change = value * step
//   Impulse        mass-dependent, at once (N*s)
//   VelocityChange mass-independent, at once (m/s)
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Continuous modes sweep the body between steps so a small fast body does not tunnel through thin walls.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };
template <> struct EnumNames<CollisionDetectionMode> {
    static constexpr std::pair<const char*, CollisionDetectionMode> values[] = {
        {"Discrete", CollisionDetectionMode::Discrete},
        {"Continuous", CollisionDetectionMode::Continuous},
        {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic},
        {"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative}};
};

// Interpolate shows a dynamic body between its last two physics poses on frames between steps.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
template <> struct EnumNames<RigidbodyInterpolation> {
    static constexpr std::pair<const char*, RigidbodyInterpolation> values[] = {
        {"None", RigidbodyInterpolation::None},
        {"Interpolate", RigidbodyInterpolation::Interpolate},
        {"Extrapolate", RigidbodyInterpolation::Extrapolate}};
};

// Movement freezes per world axis; combine with | .
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return RigidbodyConstraints(~uint32_t(a) & uint32_t(RigidbodyConstraints::FreezeAll));
}
constexpr bool any(RigidbodyConstraints c) { return uint32_t(c) != 0; }
// Content writes constraints as a list of flag names: ["FreezePositionY", "FreezeRotationX"].
template <> struct FieldCodec<RigidbodyConstraints> : PlainCopy<RigidbodyConstraints> {
    static void load(const Json& v, RigidbodyConstraints& out, LoadContext& ctx);
};

// How two colliders' material values meet. When the two modes differ, the later one in this list wins.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };
template <> struct EnumNames<PhysicMaterialCombine> {
    static constexpr std::pair<const char*, PhysicMaterialCombine> values[] = {
        {"Average", PhysicMaterialCombine::Average},
        {"Minimum", PhysicMaterialCombine::Minimum},
        {"Multiply", PhysicMaterialCombine::Multiply},
        {"Maximum", PhysicMaterialCombine::Maximum}};
};

// Whether a query reports trigger colliders; UseGlobal follows Physics::queriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Which sides of a character controller touched something during a move.
enum class CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(uint32_t(a) | uint32_t(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(uint32_t(a) & uint32_t(b));
}
constexpr bool any(CollisionFlags c) { return uint32_t(c) != 0; }

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

struct ContactPoint {
    Vec3 point;
    Vec3 normal;          // points from the other collider towards this one
    float separation = 0; // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a body touched, as seen from one side of the pair. Pointers are valid for the call only.
struct Collision {
    Collider* collider = nullptr;   // the other collider
    Rigidbody* rigidbody = nullptr; // the other collider's body; null for a static collider
    Vec3 relativeVelocity;          // other's velocity minus this one's, before the step resolved the contact
    std::vector<ContactPoint> contacts;
    SceneObject* object() const; // the other collider's object
};

struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the touched collider's body; null when static
    Vec3 point;
    Vec3 normal;
    Vec3 moveDirection; // normalised motion of the pass that touched it (up, side or down)
    float moveLength = 0; // length of that pass
    SceneObject* object() const;
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    SceneObject* object() const;
};

} // namespace eng
