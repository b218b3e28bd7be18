/*
 * Feeds three separate hashes: the generator's words and the clock first, then, in one walk over
 * the live components, the physics values and the poses. Hashes of two runs compare only when both
 * were fed the same values in the same sequence.
 */
#include "engine/loop/world_state_hash.h"
#include "engine/core/state_hash.h"
#include "engine/loop/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"

namespace eng {

WorldStateHash hashWorldState(Engine& engine) {
    StateHash random, bodies, poses;
    for (uint32_t word : engine.random.state())
        random.addInt(word);
    random.addInt(int64_t(engine.time.frameCount));
    random.addDouble(engine.time.time);
    random.addFloat(engine.time.timeScale);
    engine.world.forEachLive([&](Component* c) {
        if (c->object()->visualOnlyInHierarchy()) return;
        // A body out of the simulation adds nothing here, but its pose still counts below.
        if (auto* b = dynamic_cast<Rigidbody*>(c); b && b->inSimulation()) {
            bodies.addVec(b->position());
            bodies.addQuat(b->rotation());
            bodies.addVec(b->velocity());
            bodies.addVec(b->angularVelocity());
            bodies.addBool(b->isSleeping());
        } else if (auto* cc = dynamic_cast<CharacterController*>(c)) {
            bodies.addVec(cc->transform().position());
            bodies.addVec(cc->velocity());
        }
        // Fed per component, so an object with three components adds its pose three times.
        poses.addBool(c->isActiveAndEnabled());
        poses.addVec(c->transform().position());
        poses.addQuat(c->transform().rotation());
    });
    return {random.value(), bodies.value(), poses.value()};
}

} // namespace eng
