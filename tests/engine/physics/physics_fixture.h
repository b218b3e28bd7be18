/*
 * Gives the physics tests a running engine, short builders for common objects and a component that
 * writes down the messages it gets. A test builds its scene with the helpers, advances time with
 * step, and then reads transforms, bodies or recorder logs. Builders without a body make static
 * objects, and those named dynamic return the body, from which the object can be reached.
 */
#pragma once
// A small arena built in code: objects with colliders and bodies, frames of one physics step each.
#include "engine/loop/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace physics_test {

using namespace eng;

// Writes every physics message its object receives as "<kind>:<other collider's object>".
struct Recorder : Component {
    std::vector<std::string> log;
    // Copies are kept, so a test can look at a contact after the steps are over. Just enter
    // messages are stored here, while exits leave a log line.
    std::vector<Collision> collisions;
    std::vector<ControllerColliderHit> controllerHits;
    void onCollisionEnter(const Collision& c) override {
        log.push_back("enter:" + c.collider->name());
        collisions.push_back(c);
    }
    void onCollisionExit(const Collision& c) override { log.push_back("exit:" + c.collider->name()); }
    void onTriggerEnter(Collider& c) override { log.push_back("tenter:" + c.name()); }
    void onTriggerExit(Collider& c) override { log.push_back("texit:" + c.name()); }
    void onControllerColliderHit(const ControllerColliderHit& h) override {
        log.push_back("hit:" + h.collider->name());
        controllerHits.push_back(h);
    }
    // Matches whole entries, so "hit:Wall" does not count "hit:Wall2", and an entry that was not
    // logged gives 0.
    int count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
};

// The test framework creates a new fixture object for each test, so each one starts with its own
// engine and an empty scene.
class PhysicsTest : public ::testing::Test {
protected:
    Engine engine{EngineConfig{}};

    // One frame of exactly one fixed step.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.frame(double(engine.time.fixedDeltaTime));
    }

    SceneObject* staticBox(const char* name, Vec3 pos, Vec3 size, int layer = 0, bool trigger = false) {
        SceneObject* o = SceneObject::create(name);
        o->setLayer(layer);
        o->transform().setPosition(pos);
        auto* c = o->addComponent<BoxCollider>();
        c->setSize(size);
        // A trigger reports overlaps but blocks nothing.
        c->setIsTrigger(trigger);
        return o;
    }
    // The box is 1 m thick, so its centre lies half a metre below the requested surface: top = 0
    // puts it at y = -0.5.
    SceneObject* floor(float top = 0) { return staticBox("Floor", {0, top - 0.5f, 0}, {40, 1, 40}); }

    Rigidbody* dynamicSphere(const char* name, Vec3 pos, float radius = 0.5f, float mass = 1, int layer = 0) {
        SceneObject* o = SceneObject::create(name);
        o->setLayer(layer);
        o->transform().setPosition(pos);
        o->addComponent<SphereCollider>()->setRadius(radius);
        // The collider is already in place when the body is added, so the new body has a shape
        // from the start.
        auto* rb = o->addComponent<Rigidbody>();
        rb->setMass(mass);
        return rb;
    }
    Rigidbody* dynamicBox(const char* name, Vec3 pos, Vec3 size, float mass = 1) {
        SceneObject* o = SceneObject::create(name);
        o->transform().setPosition(pos);
        o->addComponent<BoxCollider>()->setSize(size);
        auto* rb = o->addComponent<Rigidbody>();
        rb->setMass(mass);
        return rb;
    }
};

} // namespace physics_test
