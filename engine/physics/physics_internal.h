#pragma once
// What the physics components ask of the simulation backend. Engine types only.
#include "engine/math/quat.h"
#include <cstdint>
#include "engine/physics/physics_types.h"

namespace eng {
class CharacterJoint;
class PhysicsWorld;
} // namespace eng

namespace eng::phys {

// The live physics world of the current engine, or null (no engine, or it is shutting down).
PhysicsWorld* liveWorld();

void colliderEnabled(Collider& c);
void colliderDisabled(Collider& c);
// A shape, trigger flag, material or controller setting changed.
void colliderChanged(Collider& c);
void bodyEnabled(Rigidbody& b);
void bodyDisabled(Rigidbody& b);
void jointEnabled(CharacterJoint& j);
void jointDisabled(CharacterJoint& j);
void jointChanged(CharacterJoint& j);

struct SweepHit {
    float distance = 0;
    Vec3 point;
    Vec3 normal;
    Collider* collider = nullptr;
};
struct LooseActor;
// A controller's capsule in the simulation, found (and the simulation's structure brought up to
// date) once for a move: nothing between its first query and its placement changes the structure.
struct ControllerQuery {
    LooseActor* actor = nullptr; // null: the controller is not in the simulation
    PhysicsWorld* world = nullptr;
    uint32_t blocks = 0; // the layers the controller's layer collides with
};
ControllerQuery controllerQuery(CharacterController& cc);
// Sweeps the controller's capsule, centred at `from`, along `delta`; the nearest blocking hit whose
// normal opposes the motion.
bool sweepController(const ControllerQuery& q, Vec3 from, Vec3 delta, SweepHit& hit);
// Pushes a capsule centred at `center` out of the colliders it overlaps; returns the new centre.
Vec3 depenetrateController(const ControllerQuery& q, Vec3 center);
// Puts the controller's capsule at this centre in the simulation (after a move).
void placeController(const ControllerQuery& q, CharacterController& cc, Vec3 center);

} // namespace eng::phys
