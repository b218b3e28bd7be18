// Physics step cost: the engine's world against the same world driven by bare Bullet calls.
//
// Arena: floor and four walls, 8 character controllers moved every step, 8 ragdolls of 11
// kinematic bones following an animation, 40 dynamic throwables kept in the air, 4 triggers per
// fighter. The bare world does the same work by hand (controller sweeps, bone poses, pose
// read-back); the engine's figure adds transform sync, contact diffing and message delivery.
// Bodies: 200 or 2,000 dynamic bodies raining into the arena and settling, restarted every 300 steps.
#include "engine/loop/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Both worlds advance by this many seconds per frame() call. The shared motion below is scaled by
// it too, so one step index means the same moment in each world.
constexpr float kDt = 0.02f;
constexpr int kFighters = 8;
constexpr int kThrowables = 40;
constexpr int kTriggersPerFighter = 4;
constexpr float kArena = 10; // half size

// The ragdoll: parent index, local offset from the parent, capsule radius and length.
struct BoneDef {
    // Index of the parent in kBones, or -1 for the bone that hangs from the fighter's root.
    int parent;
    float x, y, z;
    // length is the straight part of the capsule, as Bullet's capsule takes it. The engine arena
    // adds both caps for its collider height: the hips become 0.3 + 2 * 0.15 = 0.6.
    float radius, length;
};
// A parent must stand before its children. The set-up and pose loops run through the table once
// and look the parent up among the bones already handled.
constexpr BoneDef kBones[11] = {
    {-1, 0, 1.0f, 0, 0.15f, 0.3f},                                     // hips
    {0, 0, 0.25f, 0, 0.14f, 0.35f},                                    // spine
    {1, 0, 0.45f, 0, 0.11f, 0.22f},                                    // head
    {1, -0.2f, 0.3f, 0, 0.06f, 0.3f},  {3, -0.3f, 0, 0, 0.05f, 0.3f},  // left arm
    {1, 0.2f, 0.3f, 0, 0.06f, 0.3f},   {5, 0.3f, 0, 0, 0.05f, 0.3f},   // right arm
    {0, -0.1f, -0.1f, 0, 0.08f, 0.4f}, {7, 0, -0.45f, 0, 0.06f, 0.4f}, // left leg
    {0, 0.1f, -0.1f, 0, 0.08f, 0.4f},  {9, 0, -0.45f, 0, 0.06f, 0.4f}, // right leg
};

// The animation both worlds play: every bone swings about X with its own phase.
eng::Quat boneRotation(int bone, int fighter, int step) {
    // The swing runs at 4 rad/s, so a period is about 1.57 s or 79 steps. It depends on nothing
    // but the arguments, so both worlds get the same pose for the same step.
    float t = float(step) * kDt;
    return eng::Quat::euler(25 * std::sin(t * 4 + float(bone) * 0.7f + float(fighter)), 0, 0);
}
eng::Vec3 fighterStart(int i) {
    // Spreads the fighters evenly on a circle of radius 6, inside walls at 10. Fighter 2 of 8 has
    // a quarter turn and starts at about (0, 0, 6).
    float a = float(i) * 6.2831853f / kFighters;
    return {6 * std::cos(a), 0, 6 * std::sin(a)};
}
eng::Vec3 fighterMotion(eng::Vec3 pos) {
    // Turning the position by 90 degrees in the ground plane gives the running direction, so the
    // fighters circle the centre at 3 units per second, 0.06 per step. The constant -2 presses
    // them down, which gives the controller's final drop something to sweep even on flat ground.
    eng::Vec3 tangent = eng::Vec3{-pos.z, 0, pos.x}.normalized();
    return (tangent * 3 + eng::Vec3{0, -2, 0}) * kDt;
}
eng::Vec3 throwVelocity(int step) {
    // Each step turns the throw by 0.37 rad. With 40 throwables thrown in turn, each is thrown
    // again after 0.8 s, while an upward speed of 7 under gravity 9.81 takes about 1.4 s to return
    // to its launch height.
    float a = float(step) * 0.37f;
    return {6 * std::cos(a), 7, 6 * std::sin(a)};
}
// 8 and 5 share no factor, so all 40 bodies get different x and z pairs. Number 13 starts at (1.5,
// 2, 1).
eng::Vec3 throwableStart(int i) { return {float(i % 8) - 3.5f, 1 + float(i / 8), float(i % 5) - 2}; }
eng::Vec3 bodyStart(int i, int n) {
    // The bodies start in square layers 1.2 apart, wider than their 0.6 size, so none overlap.
    // With n = 200 a layer holds 8 * 8 = 64, and body 70 lands in the second one at (2.4, 3.2,
    // -4.8). The side of 14 for big counts spans -8.4 to 7.2, still between the walls.
    int side = n > 500 ? 14 : 8;
    int layer = side * side;
    return {(float(i % side) - side / 2.0f) * 1.2f, 2 + float(i / layer) * 1.2f,
            (float((i / side) % side) - side / 2.0f) * 1.2f};
}

// ---------------------------------------------------------------------------------------------
// Bare Bullet

inline btVector3 bt(eng::Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(eng::Quat q) { return {q.x, q.y, q.z, q.w}; }

// Collision filter bits. Bullet pairs two objects only if each one's group is in the other's mask,
// so walls and triggers, which leave each other out, never meet. NoHit bones have an empty mask
// and touch nothing.
enum Group : int { Dynamic = 1, Static = 2, Mover = 4, Trigger = 8, NoHit = 16 };

// Owns everything the Bullet world refers to by raw pointer. The order of the members matters: the
// world is built from the four parts above it, and the owning vectors below it are destroyed
// before it. dynamics owns nothing and keeps the order in which the moving bodies were added.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    std::vector<btRigidBody*> dynamics;
    std::vector<btTransform> poses; // what the game reads back each step

    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Sleeping objects then keep their old bounds instead of having them recomputed in every
        // step.
        world.setForceUpdateAllAabbs(false);
    }
    // Bullet multiplies the two frictions; this gives the engine's default material (0.6 both sides).
    static constexpr float kFriction = 0.7745967f;
    ~BareWorld() {
        // The vectors are freed before the world is, so everything is taken out here first;
        // otherwise the world's own destructor would walk over deleted objects. Constraints go
        // before the bodies they link.
        for (auto& c : constraints)
            world.removeConstraint(c.get());
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }
    // Builds a shape and keeps it for the life of the world. The returned pointer survives growth
    // of the vector, since only the owning pointers move, and one shape may serve many bodies.
    template <class S, class... A> S* shape(A... a) {
        shapes.push_back(std::make_unique<S>(a...));
        return static_cast<S*>(shapes.back().get());
    }
    // Adds an object without mass or velocity. Beside the floor and walls it also makes the
    // fighters' capsules and the triggers, which are moved by hand.
    btCollisionObject* addStatic(btCollisionShape* s, btVector3 pos, int group, int mask, int flags = 0) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(s);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        o->setCollisionFlags(o->getCollisionFlags() | flags);
        o->setFriction(kFriction);
        // Objects moved by hand must not fall asleep, or the step would stop refreshing their
        // bounds and pairs would be sought at the old place.
        if (flags & btCollisionObject::CF_KINEMATIC_OBJECT) o->setActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(o.get(), group, mask);
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    // Kinematic bodies get zero mass whatever mass is passed, so contacts and joints cannot move
    // them. Only the others are listed in dynamics, and so only they are read back and reset.
    btRigidBody* addBody(btCollisionShape* s, btVector3 pos, float mass, bool kinematic, int group,
                         int mask) {
        btVector3 inertia(0, 0, 0);
        if (!kinematic) s->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : mass, nullptr, s, inertia);
        info.m_startWorldTransform.setOrigin(pos);
        info.m_angularDamping = 0.05f;
        info.m_friction = kFriction;
        auto b = std::make_unique<btRigidBody>(info);
        // A body must be slower than 0.15 in both linear and angular speed before it may fall
        // asleep. From then on readBack skips it.
        b->setSleepingThresholds(0.15f, 0.15f);
        // Done before addRigidBody, which looks at these flags when it takes the body in.
        if (kinematic) {
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
        }
        btRigidBody* raw = b.get();
        world.addRigidBody(raw, group, mask);
        objects.push_back(std::move(b));
        if (!kinematic) dynamics.push_back(raw);
        return raw;
    }
    void arena() {
        // Bullet boxes take half sizes, so this floor is 20 by 1 by 20 and its top lies at y = 0.
        addStatic(shape<btBoxShape>(btVector3(kArena, 0.5f, kArena)), btVector3(0, -0.5f, 0), Static,
                  Dynamic | Mover);
        // Walls 0 and 1 close the x sides, 2 and 3 the z sides, with even ones on the negative
        // side. Wall 1 is centred at x = 10.5 with half thickness 0.5, which puts its inner face
        // at 10.
        for (int i = 0; i < 4; ++i) {
            btVector3 half = i < 2 ? btVector3(0.5f, 2, kArena) : btVector3(kArena, 2, 0.5f);
            float s = i % 2 ? 1.0f : -1.0f;
            btVector3 pos =
                i < 2 ? btVector3(s * (kArena + 0.5f), 2, 0) : btVector3(0, 2, s * (kArena + 0.5f));
            addStatic(shape<btBoxShape>(half), pos, Static, Dynamic | Mover);
        }
    }
    void readBack() {
        poses.resize(dynamics.size());
        // A sleeping body does not move, so its last stored pose still holds. New bodies start
        // awake, so each slot is filled before it can be skipped.
        for (size_t i = 0; i < dynamics.size(); ++i)
            if (dynamics[i]->isActive()) poses[i] = dynamics[i]->getWorldTransform();
    }
};

// The controller's collide-and-slide, written against Bullet directly: the same passes and
// queries the engine's controller makes.
struct BareController {
    // The object and shape belong to BareWorld. During a move pos is the position that counts, and
    // the object receives it only at the end. grounded carries over to the next move, where it
    // decides whether a step up is tried.
    btCollisionObject* object;
    btCapsuleShape* shape;
    btVector3 pos; // capsule centre
    bool grounded = false;

    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        btCollisionObject* self;
        btVector3 dir;
        // Normalises the path, so from and to must differ. sweep() returns early for tiny motions
        // and so keeps to this.
        Sweep(btCollisionObject* s, btVector3 from, btVector3 to)
            : ClosestConvexResultCallback(from, to), self(s), dir((to - from).normalized()) {
            m_collisionFilterGroup = Mover;
            m_collisionFilterMask = Dynamic | Static | Mover;
        }
        bool needsCollision(btBroadphaseProxy* p) const override {
            // The capsule sits in the world it is swept through and would otherwise hit itself at
            // once.
            return p->m_clientObject != self && ClosestConvexResultCallback::needsCollision(p);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool world) override {
            btVector3 n = world ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Ignores surfaces the motion does not run into, by returning the best fraction so
            // far. Sliding along x over a floor gives a dot product of 0, so the floor does not
            // stop the slide; a wall met head-on gives -1 and counts.
            if (n.dot(dir) >= -1e-4f) return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(r, world);
        }
    };
    // Finds the deepest overlap at the probe's place and the push that undoes it.
    struct Overlap : btCollisionWorld::ContactResultCallback {
        btCollisionObject* probe;
        btCollisionObject* self;
        btVector3 push{0, 0, 0};
        float deepest = 0;
        bool needsCollision(btBroadphaseProxy* p) const override {
            // Looks at the other object's group alone and not at its mask. Triggers and bones are
            // left out, and so is the fighter's own capsule, which the probe overlaps.
            return (p->m_collisionFilterGroup & (Dynamic | Static | Mover)) && p->m_clientObject != probe &&
                   p->m_clientObject != self;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Bullet reports overlap as a negative distance. Starting from 0, only real overlaps
            // count and the deepest wins.
            if (cp.getDistance() < deepest) {
                deepest = float(cp.getDistance());
                // The contact normal points from B towards A, so it is flipped when the probe is
                // B. A distance of -0.03 with the normal (1, 0, 0) towards the probe gives a push
                // of (0.03, 0, 0).
                btVector3 n = w0->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
                push = n * -deepest;
            }
            return 0;
        }
    };

    // Moves pos along delta up to the first obstacle and returns the part not travelled, zero if
    // the way was free. normal is written only on a hit, so callers must check hit before using
    // it.
    btVector3 sweep(btDiscreteDynamicsWorld& w, btVector3 delta, bool& hit, btVector3& normal) {
        hit = false;
        float len = float(delta.length());
        if (len < 1e-6f) return btVector3(0, 0, 0);
        btVector3 dir = delta / len;
        Sweep cb(object, pos, pos + delta);
        w.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), pos),
                          btTransform(btQuaternion::getIdentity(), pos + delta), cb);
        if (!cb.hasHit()) {
            pos += delta;
            return btVector3(0, 0, 0);
        }
        hit = true;
        normal = cb.m_hitNormalWorld.normalized();
        // Stops 0.08 short of the surface, measured along its normal, so a slanting approach backs
        // off further along the path. Head-on with len 0.5 and fraction 0.6, travel is 0.3 - 0.08
        // = 0.22 and 0.28 is left. The floor of 0.1 limits the back-off to 0.8 at grazing angles,
        // and the clamp keeps the capsule from moving backwards when it is already inside the gap.
        float approach = std::max(float(-dir.dot(normal)), 0.1f);
        float travel = std::clamp(float(cb.m_closestHitFraction) * len - 0.08f / approach, 0.0f, len);
        pos += dir * travel;
        return dir * (len - travel);
    }

    // One move in four stages: push out of overlaps, rise, slide sideways, drop. Sideways motion
    // is swept at the raised height so that low edges do not block it.
    void move(btDiscreteDynamicsWorld& w, btVector3 motion) {
        btCollisionObject probe;
        probe.setCollisionShape(shape);
        // Each pass undoes just the deepest overlap, which may push into something else, so up to
        // four are made. The probe is never added to the world; it only carries the shape to the
        // trial position.
        for (int i = 0; i < 4; ++i) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
            Overlap o;
            o.probe = &probe;
            o.self = object;
            w.contactTest(&probe, o);
            if (o.deepest > -1e-4f) break;
            pos += o.push;
        }
        btVector3 side(motion.x(), 0, motion.z());
        // The extra rise of 0.3 is for climbing steps, and is tried only from the ground and with
        // sideways motion.
        float stepUp = grounded && side.length2() > 1e-12f ? 0.3f : 0;
        float before = float(pos.y());
        bool hit;
        btVector3 n;
        sweep(w, btVector3(0, std::max(float(motion.y()), 0.0f) + stepUp, 0), hit, n);
        // How much of the step rise was really gained, since a ceiling may cut it short. The drop
        // takes back just this much: with motion.y = -0.04 and a free rise of 0.3 it sweeps down
        // 0.34, but only 0.14 if the ceiling stopped the rise at 0.1.
        float lifted = std::max(0.0f, float(pos.y()) - before - std::max(float(motion.y()), 0.0f));
        btVector3 start = side, delta = side;
        for (int i = 0; i < 4 && delta.length2() > 1e-10f; ++i) {
            btVector3 left = sweep(w, delta, hit, n);
            if (!hit) break;
            // Surfaces steeper than about 45 degrees act as upright walls. Flattening the normal
            // keeps the slide from climbing them; if nothing sideways remains of it, there is no
            // wall to slide along.
            if (n.y() <= 0.707f) {
                n.setY(0);
                if (n.length2() < 1e-8f) break;
                n.normalize();
            }
            // Removes the part of the rest that points into the surface. A rest of (0.1, 0, 0.1)
            // against the normal (-1, 0, 0) becomes (0, 0, 0.1).
            delta = left - n * left.dot(n);
            // In a corner the slide could turn back against the wanted direction and make the
            // capsule jitter, so it ends there.
            if (delta.dot(start) <= 0) break;
        }
        sweep(w, btVector3(0, std::min(float(motion.y()), 0.0f) - lifted, 0), hit, n);
        // Only the drop decides this. If there was no downward motion and no lift to undo, the
        // sweep reports no hit and the fighter counts as off the ground.
        grounded = hit && n.y() > 0.1f;
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        // Refreshes the bounds at once, so that the fighters moved later in the same frame are
        // tested against the new place.
        w.updateSingleAabb(object);
    }
};

struct BareArena {
    BareWorld w;
    std::vector<BareController> controllers;
    // Bone b of fighter f is at f * 11 + b.
    std::vector<btRigidBody*> bones; // fighter-major
    std::vector<btCollisionObject*> triggers;
    std::vector<btRigidBody*> throwables;
    int step = 0;

    BareArena() {
        w.arena();
        for (int f = 0; f < kFighters; ++f) {
            eng::Vec3 feet = fighterStart(f);
            auto* capsule = w.shape<btCapsuleShape>(0.5f, 1.0f);
            // The centre is 1.08 above the feet: half the straight part (0.5), the radius (0.5)
            // and the gap of 0.08 that sweep() keeps.
            btVector3 centre = bt(feet) + btVector3(0, 1.08f, 0);
            btCollisionObject* o = w.addStatic(capsule, centre, Mover, Dynamic | Trigger,
                                               btCollisionObject::CF_KINEMATIC_OBJECT);
            controllers.push_back({o, capsule, centre});
            for (int b = 0; b < 11; ++b) {
                const BoneDef& d = kBones[b];
                auto* s = w.shape<btCapsuleShape>(d.radius, d.length);
                // All bones start at the feet, and the first frame() gives them their poses. Being
                // kinematic and in no collision pair, they cost pose updates and joints but no
                // contacts.
                btRigidBody* body = w.addBody(s, bt(feet), 1, true, NoHit, 0);
                bones.push_back(body);
                if (d.parent >= 0) {
                    btRigidBody* parent = bones[size_t(f * 11 + d.parent)];
                    // Puts the joint at the child's origin: the child's offset seen from the
                    // parent, and identity seen from the child.
                    btTransform fa(btQuaternion::getIdentity(), btVector3(d.x, d.y, d.z));
                    auto c = std::make_unique<btConeTwistConstraint>(*parent, *body, fa,
                                                                     btTransform::getIdentity());
                    c->setLimit(0.7f, 0.7f, 0.3f);
                    w.world.addConstraint(c.get(), true);
                    w.constraints.push_back(std::move(c));
                }
            }
            for (int t = 0; t < kTriggersPerFighter; ++t) {
                auto* s = w.shape<btBoxShape>(btVector3(0.4f, 0.5f, 0.4f));
                // Overlaps are found but push nothing. The four boxes start on the same spot and
                // are spread out by the first frame().
                triggers.push_back(w.addStatic(s, centre, Trigger, Dynamic | Mover,
                                               btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                                   btCollisionObject::CF_KINEMATIC_OBJECT));
            }
        }
        for (int i = 0; i < kThrowables; ++i) {
            btCollisionShape* s = i % 2 ? static_cast<btCollisionShape*>(w.shape<btSphereShape>(0.2f))
                                        : w.shape<btBoxShape>(btVector3(0.2f, 0.2f, 0.2f));
            btRigidBody* b = w.addBody(s, bt(throwableStart(i)), 1, false, Dynamic, ~NoHit);
            // Continuous collision starts above 0.1 of travel per step, which is 5 units per
            // second. A throw leaves at about 9.2, or 0.18 per step, so it is covered. The swept
            // sphere must stay inside the body, hence 0.18 against 0.2.
            b->setCcdMotionThreshold(0.1f);
            b->setCcdSweptSphereRadius(0.18f);
            throwables.push_back(b);
        }
    }

    void frame() {
        btDiscreteDynamicsWorld& world = w.world;
        // Game side: throw one object, move the fighters, pose the bones, carry the triggers.
        btRigidBody* t = throwables[size_t(step % kThrowables)];
        t->setLinearVelocity(bt(throwVelocity(step)));
        // A sleeping body would keep the new velocity without moving, so it is woken.
        t->activate(true);
        for (int f = 0; f < kFighters; ++f) {
            BareController& cc = controllers[size_t(f)];
            eng::Vec3 p{float(cc.pos.x()), float(cc.pos.y()), float(cc.pos.z())};
            // Must come before the bones and triggers, which are placed from the position it
            // leaves in cc.pos.
            cc.move(world, bt(fighterMotion(p)));
            btTransform root(btQuaternion::getIdentity(), cc.pos - btVector3(0, 1.08f, 0));
            btTransform pose[11];
            for (int b = 0; b < 11; ++b) {
                const BoneDef& d = kBones[b];
                btTransform local(bt(boneRotation(b, f, step)), btVector3(d.x, d.y, d.z));
                // Chains the local pose onto the parent's, which the table order has already
                // worked out in this pass.
                pose[b] = (d.parent < 0 ? root : pose[d.parent]) * local;
                bones[size_t(f * 11 + b)]->setWorldTransform(pose[b]);
            }
            for (int k = 0; k < kTriggersPerFighter; ++k) {
                btCollisionObject* trig = triggers[size_t(f * kTriggersPerFighter + k)];
                // The four triggers stand around the fighter at x and z of plus or minus 0.5; k =
                // 2 gives (-0.5, 0.5).
                trig->setWorldTransform(
                    btTransform(btQuaternion::getIdentity(),
                                cc.pos + btVector3(float(k % 2) - 0.5f, 0, float(k / 2) - 0.5f)));
            }
        }
        // With zero substeps Bullet takes exactly one step of the given length, with no time
        // carried over and no interpolation, so the poses read back are the simulated ones.
        world.stepSimulation(kDt, 0, kDt);
        w.readBack();
        ++step;
    }
};

struct BareBodies {
    BareWorld w;
    int n;
    int step = 0;
    explicit BareBodies(int count) : n(count) {
        w.arena();
        // Two shapes serve all the bodies, in turn box and ball.
        auto* box = w.shape<btBoxShape>(btVector3(0.3f, 0.3f, 0.3f));
        auto* ball = w.shape<btSphereShape>(0.3f);
        for (int i = 0; i < n; ++i)
            w.addBody(i % 2 ? static_cast<btCollisionShape*>(ball) : box, bt(bodyStart(i, n)), 1, false,
                      Dynamic, ~NoHit);
    }
    // Puts the same bodies back instead of building new ones. dynamics is in creation order, so
    // index i gets its own start again. Speeds must be cleared or the old fall would go on, and
    // sleeping bodies must be woken.
    void reset() {
        for (int i = 0; i < n; ++i) {
            btRigidBody* b = w.dynamics[size_t(i)];
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(bodyStart(i, n))));
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
            b->activate(true);
        }
    }
    void frame() {
        w.world.stepSimulation(kDt, 0, kDt);
        w.readBack();
        ++step;
    }
};

// ---------------------------------------------------------------------------------------------
// Engine

using namespace eng;

SceneObject* engineBox(const char* name, Vec3 pos, Vec3 size, int layer = 0, bool trigger = false,
                       Transform* parent = nullptr) {
    SceneObject* o = SceneObject::create(name, parent);
    o->setLayer(layer);
    o->transform().setPosition(pos);
    auto* c = o->addComponent<BoxCollider>();
    // Takes full sizes, where the bare world's boxes take halves.
    c->setSize(size);
    c->setIsTrigger(trigger);
    return o;
}

void engineArena() {
    engineBox("Floor", {0, -0.5f, 0}, {2 * kArena, 1, 2 * kArena}, 9);
    for (int i = 0; i < 4; ++i) {
        Vec3 size = i < 2 ? Vec3{1, 4, 2 * kArena} : Vec3{2 * kArena, 4, 1};
        float s = i % 2 ? 1.0f : -1.0f;
        Vec3 pos = i < 2 ? Vec3{s * (kArena + 0.5f), 2, 0} : Vec3{0, 2, s * (kArena + 0.5f)};
        engineBox("Wall", pos, size, 9);
    }
}

struct EngineArena {
    Engine engine{EngineConfig{}};
    std::vector<CharacterController*> controllers;
    std::vector<Transform*> bones;
    std::vector<Rigidbody*> throwables;
    int step = 0;

    EngineArena() {
        Layers layers;
        layers.names[13] = "NO_HIT_PHYS_LAYER";
        // Layer 13 collides with no layer, itself included, which matches the empty mask of the
        // bare world's bones.
        for (int l = 0; l < 32; ++l)
            layers.setCollision(13, l, false);
        engine.physics.setLayerMatrix(layers);
        engineArena();
        for (int f = 0; f < kFighters; ++f) {
            SceneObject* root = SceneObject::create("Fighter");
            root->setLayer(8);
            root->transform().setPosition(fighterStart(f));
            auto* cc = root->addComponent<CharacterController>();
            cc->setCenter({0, 1.08f, 0});
            controllers.push_back(cc);
            Transform* parents[11];
            for (int b = 0; b < 11; ++b) {
                const BoneDef& d = kBones[b];
                // The bones are nested as objects, so frame() sets only local rotations and the
                // hierarchy does the chaining that the bare arena multiplies out by hand.
                Transform* parent = d.parent < 0 ? &root->transform() : parents[d.parent];
                SceneObject* bone = SceneObject::create("Bone", parent);
                bone->setLayer(13);
                bone->transform().setLocalPosition({d.x, d.y, d.z});
                auto* cap = bone->addComponent<CapsuleCollider>();
                cap->setRadius(d.radius);
                cap->setHeight(d.length + 2 * d.radius);
                auto* rb = bone->addComponent<Rigidbody>();
                rb->setIsKinematic(true);
                if (d.parent >= 0) {
                    auto* j = bone->addComponent<CharacterJoint>();
                    // The joint is told its partner first and then refreshed. The parent's
                    // Rigidbody exists by now because parents come first in kBones.
                    j->connectedBody = parent->object()->getComponent<Rigidbody>();
                    j->refresh();
                }
                parents[b] = &bone->transform();
                bones.push_back(&bone->transform());
            }
            for (int k = 0; k < kTriggersPerFighter; ++k) {
                // As children of the fighter the triggers follow it by themselves, so frame() has
                // no code to carry them.
                SceneObject* t = engineBox("CatchCollider", {}, {0.8f, 1, 0.8f}, 0, true, &root->transform());
                t->transform().setLocalPosition({float(k % 2) - 0.5f, 1.08f, float(k / 2) - 0.5f});
            }
        }
        for (int i = 0; i < kThrowables; ++i) {
            SceneObject* o = SceneObject::create("Throwable");
            o->setLayer(10);
            o->transform().setPosition(throwableStart(i));
            if (i % 2)
                o->addComponent<SphereCollider>()->setRadius(0.2f);
            else
                o->addComponent<BoxCollider>()->setSize({0.4f, 0.4f, 0.4f});
            auto* rb = o->addComponent<Rigidbody>();
            rb->setCollisionDetectionMode(CollisionDetectionMode::Continuous);
            throwables.push_back(rb);
        }
        engine.physics.sync();
    }

    void frame() {
        // The same order as in the bare frame: throw, move, pose, step. fighterMotion uses only x
        // and z, so both arenas can pass the capsule's centre.
        throwables[size_t(step % kThrowables)]->setVelocity(throwVelocity(step));
        for (int f = 0; f < kFighters; ++f) {
            CharacterController* cc = controllers[size_t(f)];
            cc->move(fighterMotion(cc->worldCenter()));
            for (int b = 0; b < 11; ++b)
                bones[size_t(f * 11 + b)]->setLocalRotation(boneRotation(b, f, step));
        }
        engine.physics.step(kDt);
        // Message delivery is part of the measured frame, and has no counterpart in the bare
        // world.
        engine.physics.deliverMessages();
        ++step;
    }
};

struct EngineBodies {
    Engine engine{EngineConfig{}};
    std::vector<Rigidbody*> bodies;
    int n;
    explicit EngineBodies(int count) : n(count) {
        engineArena();
        for (int i = 0; i < n; ++i) {
            SceneObject* o = SceneObject::create("Body");
            o->transform().setPosition(bodyStart(i, n));
            if (i % 2)
                o->addComponent<SphereCollider>()->setRadius(0.3f);
            else
                o->addComponent<BoxCollider>()->setSize({0.6f, 0.6f, 0.6f});
            bodies.push_back(o->addComponent<Rigidbody>());
        }
        engine.physics.sync();
    }
    // Writes the same four values per body as the bare reset, so both worlds restart from equal
    // states.
    void reset() {
        for (int i = 0; i < n; ++i) {
            bodies[size_t(i)]->setPosition(bodyStart(i, n));
            bodies[size_t(i)]->setRotation(Quat::identity());
            bodies[size_t(i)]->setVelocity({});
            bodies[size_t(i)]->setAngularVelocity({});
        }
    }
    void frame() {
        engine.physics.step(kDt);
        engine.physics.deliverMessages();
    }
};

template <class World> void runArena(benchmark::State& state) {
    World w;
    for (int i = 0; i < 50; ++i)
        w.frame(); // past the first drop
    for (auto _ : state)
        w.frame();
    state.SetItemsProcessed(state.iterations());
}

template <class World> void runBodies(benchmark::State& state) {
    World w(int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        // Bodies that have settled are cheap, so the rain is restarted to keep the average on
        // falling and landing. The reset itself is kept out of the time.
        if (++step % 300 == 0) {
            state.PauseTiming();
            w.reset();
            state.ResumeTiming();
        }
        w.frame();
    }
    state.SetItemsProcessed(state.iterations());
}

// Fixed step counts for instruction counts, which the machine's load does not move: under
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*countedSteps*'
// only the steps themselves count (the arena's 600 after 50 to settle; the bodies' 600 or 300,
// restarted every 300 as in the timed cases).
template <class World> [[gnu::noinline]] void countedSteps(World& w, int steps) {
    // Counting from 1 avoids a reset of a world that has just been built. The function is not
    // inlined, so it keeps a symbol of its own for the toggle pattern to match.
    for (int s = 1; s <= steps; ++s) {
        // Only the worlds of loose bodies have reset(); for the arenas this check vanishes at
        // compile time.
        if constexpr (requires { w.reset(); })
            if (s % 300 == 0) w.reset();
        w.frame();
    }
}

template <class World> void countArena(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration builds a new world, so every run counts the same steps from the same
        // start.
        World w;
        for (int i = 0; i < 50; ++i)
            w.frame();
        countedSteps(w, 600);
    }
}

template <class World> void countBodies(benchmark::State& state) {
    for (auto _ : state) {
        World w(int(state.range(0)));
        // The limit of 500 is the one bodyStart uses to pick the bigger layers, so 2,000 bodies
        // run 300 steps and 200 run 600.
        countedSteps(w, state.range(0) > 500 ? 300 : 600);
    }
}

void BM_PhysicsArenaBare(benchmark::State& s) { runArena<BareArena>(s); }
void BM_PhysicsArenaEngine(benchmark::State& s) { runArena<EngineArena>(s); }
void BM_PhysicsBodiesBare(benchmark::State& s) { runBodies<BareBodies>(s); }
void BM_PhysicsBodiesEngine(benchmark::State& s) { runBodies<EngineBodies>(s); }
void BM_PhysicsStepsArenaBare(benchmark::State& s) { countArena<BareArena>(s); }
void BM_PhysicsStepsArenaEngine(benchmark::State& s) { countArena<EngineArena>(s); }
void BM_PhysicsStepsBodiesBare(benchmark::State& s) { countBodies<BareBodies>(s); }
void BM_PhysicsStepsBodiesEngine(benchmark::State& s) { countBodies<EngineBodies>(s); }

} // namespace

BENCHMARK(BM_PhysicsArenaBare)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_PhysicsArenaEngine)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_PhysicsBodiesBare)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_PhysicsBodiesEngine)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
// One iteration already holds the whole fixed run. The time printed for these cases also includes
// building the world, and the settling steps for the arenas.
BENCHMARK(BM_PhysicsStepsArenaBare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PhysicsStepsArenaEngine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PhysicsStepsBodiesBare)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PhysicsStepsBodiesEngine)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
