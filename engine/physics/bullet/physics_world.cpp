// The Bullet backend: every Bullet type of the engine lives in this file.
//
// Mapping: a Rigidbody is one btRigidBody whose shape is its solid colliders (one shape, or a
// compound around the centre of mass). Static colliders, triggers and character controllers are
// one btCollisionObject each; a trigger attached to a body follows its transform like a static
// collider would, and the body's id decides the message rules. Engine vectors map to Bullet's
// component for component (Bullet does not care about handedness).
#include "engine/physics/physics_world.h"
#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace eng {

namespace {
// The casts to float on the way back also cover a Bullet built with double precision scalars.
inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline btTransform bt(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// Contacts closer than this count as touching (Bullet keeps points a little apart, too).
constexpr float kContactOffset = 0.01f;
// Below this tangential speed a new contact uses static friction.
constexpr float kStaticFrictionSpeed = 0.05f;
// Bullet adds this skin around the hull's points; a thin one keeps the gap between resting hulls
// small.
constexpr float kHullMargin = 0.01f;
// A body may fall asleep once its linear and angular speeds have stayed under these two limits for
// a while.
constexpr float kSleepLinear = 0.15f;
constexpr float kSleepAngular = 0.15f;
// Ray and sweep lengths are cut to this, so an infinite distance from a caller still gives a
// finite end point.
constexpr float kMaxRayLength = 1e5f;
} // namespace

namespace phys {

// The kind decides which pairs are admitted and whether the object enters Bullet as a rigid body
// or as a plain collision object.
enum class ActorKind : uint8_t { Body, Static, Trigger, Controller };

struct BodyActor;
struct ColliderEntry;

// The common face of whatever is put into the Bullet world. Each Bullet object stores an Actor
// pointer as its user pointer, and callbacks and queries find their way back to the engine through
// it.
struct Actor {
    ActorKind kind = ActorKind::Static;
    // Not owned: it points at LooseActor::object or BodyActor::body.
    btCollisionObject* co = nullptr;
    // The layer used for the current registration. checkScalesAndLayers() compares it with the
    // object's layer to notice a change.
    int layer = 0;
    bool inWorld = false;
    bool noShape = false; // a body without solid colliders: it collides with nothing
    // When false the actor is registered with an empty collision mask, so it pairs with nothing.
    bool detect = true;
    bool isCompound = false;         // a body of several shapes: contacts name the child
    BodyActor* attached = nullptr;   // a body: itself; a trigger: the body it moves with
    ColliderEntry* single = nullptr; // the collider when not compound
    virtual ~Actor() = default;
    bool isDynamic() const;
};

// One record per enabled collider, owned by Impl::colliders. Once placed, it is either listed
// among its body's solids or has its own LooseActor, not both.
struct ColliderEntry {
    Collider* c = nullptr;
    Ref<Collider> ref;
    // Taken from a counter that only goes up. It gives pairs and query results an order that does
    // not depend on memory addresses.
    uint64_t serial = 0;
    size_t index = 0;                   // in Impl::colliders
    // Also set for a trigger under a body, which has a loose actor as well.
    BodyActor* body = nullptr;          // attached body
    struct LooseActor* loose = nullptr; // own simulation object (static, trigger, controller)
    int child = -1;                     // index among the body's solid colliders
    bool placed = false;
    bool replace = true; // placement must be redone (trigger flag, body, first time)
    bool shapeDirty = true;
    // Owned here while bodies and compounds hold plain pointers to it. A replaced shape therefore
    // goes to Impl::retired instead of being freed at once.
    std::unique_ptr<btCollisionShape> shape;
    // Starts at a value no real scale has, so the first comparison counts as a change.
    Vec3 scale{1e30f, 0, 0};
    Vec3 relPos; // centre relative to the body's object, in its rotation frame
    Quat relRot;
    // Used as the weight of this collider in the body's centre of mass and inertia; just the ratio
    // between colliders of one body matters.
    float volume = 1;
    bool isTrigger = false;
    // Material, cached for the contact callback.
    float bounce = 0, staticFriction = 0.6f, dynamicFriction = 0.6f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    int layer() const { return c->object()->layer(); }
};

// A collider with a simulation object of its own: static, trigger or controller. Its pose is taken
// from the transform and is not written back to it.
struct LooseActor : Actor {
    ColliderEntry* entry = nullptr;
    std::unique_ptr<btCollisionObject> object;
    size_t index = 0;
    // The object pose last handed to Bullet. prestep() moves the collision object only when the
    // transform differs from it.
    Vec3 objPos{1e30f, 0, 0};
    Quat objRot;
};

// The simulation side of one enabled Rigidbody. Bullet places a body by its centre of mass while
// the engine places it by the object's origin, so poses pass through bodyPoseFor() on the way in
// and through objectPosition() or objectPose() on the way out.
struct BodyActor : Actor {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    // Bullet wants a shape even for a body without colliders; this sphere fills that place, and an
    // empty mask keeps it from touching anything.
    std::unique_ptr<btSphereShape> placeholder;
    // Sorted by serial in rebuildBody(), so that position, ColliderEntry::child and the compound's
    // child index agree.
    std::vector<ColliderEntry*> solids;
    size_t index = 0;
    bool shapeDirty = true;
    // The mode the Bullet body was last configured for. It can lag behind Rigidbody::isKinematic()
    // until configureBody() runs.
    bool kinematicInWorld = false;
    Vec3 com; // centre of mass in the object's rotation frame, world units
    // Inertia for a mass of 1. Changing the mass only needs a multiplication, not a rebuild.
    Vec3 unitInertia{1, 1, 1};
    // Goes up with each rebuild. Joints remember the value they were built against and are rebuilt
    // when it differs.
    uint32_t generation = 0;
    // Half of the shortest side of the bounding box; sizes the swept sphere for continuous
    // collision.
    float minExtent = 0.1f;
    // The two move flags mark targets set on a kinematic body; prestep() uses them and writeBack()
    // clears them. The third tells prestep() that a jump must not be read as motion.
    bool hasMovePos = false, hasMoveRot = false, teleported = false;
    Vec3 movePos;
    Quat moveRot;
    // True while writtenPos and writtenRot hold what the transform showed after the simulation
    // last set it. A transform that differs from them was moved by other code.
    bool written = false;
    Vec3 writtenPos;
    Quat writtenRot;
    // The simulated poses of the last two steps, between which interpolate() blends.
    Vec3 prevPos, curPos;
    Quat prevRot, curRot;
    // Velocity before the solver runs, kept for the impact speed in collision messages.
    Vec3 preStepVelocity;
    // Accelerations collected since the last step. They become a velocity change in prestep(),
    // where the step length is known.
    Vec3 pendingAccel, pendingAngularAccel;
    bool underBody = false; // another body sits above it in the hierarchy

    // Bullet's origin is the centre of mass, so the rotated offset is subtracted. With com (0, 1,
    // 0), no rotation and an origin of (5, 3, 0) the object sits at (5, 2, 0).
    Vec3 objectPosition() const {
        const btTransform& t = body->getWorldTransform();
        // Without an offset the origin is returned as it is, free of the rounding a rotation would
        // add.
        if (com == Vec3::zero()) return fromBt(t.getOrigin());
        return fromBt(t.getOrigin()) - fromBt(t.getRotation()) * com;
    }
    Quat objectRotation() const { return fromBt(body->getWorldTransform().getRotation()); }
    void objectPose(Vec3& p, Quat& r) const {
        const btTransform& t = body->getWorldTransform();
        r = fromBt(t.getRotation());
        p = fromBt(t.getOrigin()) - r * com;
    }
    // The opposite of objectPose(): adds the rotated offset to get from the object's origin to the
    // centre of mass.
    btTransform bodyPoseFor(Vec3 objPos, Quat objRot) const { return bt(objPos + objRot * com, objRot); }
};

// Defined after BodyActor because the cast needs the full type. It holds because the kind Body is
// given to BodyActors alone.
bool Actor::isDynamic() const {
    return kind == ActorKind::Body && !static_cast<const BodyActor*>(this)->kinematicInWorld;
}

// One record per enabled joint. The constraint is null while the joint waits for its bodies, and a
// and b are set only while a constraint exists.
struct JointEntry {
    CharacterJoint* joint = nullptr;
    size_t index = 0;
    std::unique_ptr<btConeTwistConstraint> constraint;
    BodyActor* a = nullptr;
    BodyActor* b = nullptr;
    // Generations of both bodies at build time; the constraint frames are relative to the centre
    // of mass and go stale when a body is rebuilt.
    uint32_t genA = 0, genB = 0;
    Rigidbody* connected = nullptr;
    bool dirty = true;
};

// The components keep their simulation handles private; the backend reaches them here.
struct Access {
    // Returned by reference, so that registration can set the handle and removal can clear it.
    static BodyActor*& actor(Rigidbody* r) { return r->m_actor; }
    static ColliderEntry*& entry(Collider* c) { return c->m_entry; }
    static ColliderEntry* entry(const Collider* c) { return c->m_entry; }
    static JointEntry*& entry(CharacterJoint* j) { return j->m_entry; }
};

inline Actor* actorOf(const btCollisionObject* co) {
    return co ? static_cast<Actor*>(co->getUserPointer()) : nullptr;
}

// The collider a contact or query result refers to: a body's compound reports the child index.
inline ColliderEntry* entryOf(Actor* a, int childIndex) {
    if (!a) return nullptr;
    if (!a->isCompound) return a->single;
    auto* b = static_cast<BodyActor*>(a);
    // A query that names no child passes -1 and gets the first collider of the body.
    if (childIndex < 0 || size_t(childIndex) >= b->solids.size()) return b->single;
    return b->solids[size_t(childIndex)];
}

} // namespace phys

using namespace phys;

// Bullet asks this when two bounding boxes begin to overlap, not on each step. An object whose
// answer may have changed must therefore leave the world and enter it again, which is what readd()
// does.
struct PairFilter : btOverlapFilterCallback {
    PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// A touching pair remembered from one step to the next. The references let the exit code notice
// that a collider has been destroyed meanwhile.
struct PairRecord {
    uint64_t lo = 0, hi = 0;
    Ref<Collider> a, b; // a has the lower serial
    bool trigger = false;
    // Must order the same way as TouchRecord, since collectContacts() merges the two sorted lists.
    bool operator<(const PairRecord& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    bool sameKey(const PairRecord& o) const { return lo == o.lo && hi == o.hi; }
};

enum class EventType { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };
// Waits in a queue between the step and the delivery. It holds references rather than pointers
// because colliders and bodies may be destroyed in between.
struct PhysicsEvent {
    EventType type;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    Vec3 velA, velB;
    std::vector<ContactPoint> contacts; // as seen from a
};

// A manifold (or, for compounds, one point of it) found touching after a step.
struct TouchRecord {
    uint64_t lo, hi;
    ColliderEntry* a; // lower serial
    ColliderEntry* b;
    const btPersistentManifold* manifold;
    int point; // -1: every touching point of the manifold
    bool aIsBody0;
    bool trigger;
    bool operator<(const TouchRecord& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
};

// Owns the Bullet world and the records of colliders, bodies and joints. Changes from outside
// mostly set dirty flags; sync() works them off before a step or a query needs the result.
struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& s)
        : self(s), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        filter.world = &s;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet then refreshes the bounding boxes of active objects only, not those of the whole
        // world.
        world.setForceUpdateAllAabbs(false);
        // Switches continuous collision on for the world; a body takes part only once
        // configureBody() gives it a motion threshold.
        world.getDispatchInfo().m_useContinuous = true;
    }
    ~Impl();

    PhysicsWorld& self;
    // The order of these members matters: the world is built from pointers to the ones above it
    // and is destroyed before them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    PairFilter filter;
    Vec3 gravity{0, -9.81f, 0};

    // These lists hold pointers to heap objects, so growing a list or moving an element leaves the
    // address stored in Bullet and in the components valid.
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyActor>> bodies;
    std::vector<std::unique_ptr<LooseActor>> loose;
    std::vector<std::unique_ptr<JointEntry>> joints;
    uint64_t nextSerial = 1;
    // Some collider may need a new body or a new placement.
    bool attachDirty = true;
    bool jointsDirty = true;
    bool bodiesDirty = true; // some body's shapeDirty is set
    bool orderDirty = true;
    std::vector<BodyActor*> writeOrder; // parents before children: a parent's write moves its children
    // A value no real version is expected to have, so that the first sync() treats the hierarchy
    // as changed.
    uint64_t hierarchySeen = ~0ull;
    // Step length the current damping was worked out for; 0 until the first step.
    float dampingDt = 0;
    float lastDt = 0.02f;
    uint64_t steps = 0;

    std::vector<std::unique_ptr<btCollisionShape>> retired; // freed once no Bullet object uses them
    std::vector<PairRecord> pairs;                          // touching after the last step, sorted
    std::vector<PairRecord> nextPairs;
    std::vector<TouchRecord> touches;
    std::vector<PhysicsEvent> events;

    // --- structure ---
    void addToWorld(Actor* a);
    void removeFromWorld(Actor* a);
    // Bullet reads layer bits and asks the pair filter when an object is added. Taking it out
    // drops its old overlaps, and adding it again has them judged under the current rules.
    void readd(Actor* a) {
        if (!a->inWorld) return;
        removeFromWorld(a);
        addToWorld(a);
    }
    BodyActor* resolveBody(ColliderEntry* e);
    void place(ColliderEntry* e);
    void unplace(ColliderEntry* e);
    void buildShape(ColliderEntry* e);
    void rebuildBody(BodyActor* b);
    void configureBody(BodyActor* b);
    void applyDamping(BodyActor* b);
    void rebuildLoose(LooseActor* l);
    void looseWorldPose(LooseActor* l, Vec3 objPos, Quat objRot, btTransform& out) const;
    void destroyBody(BodyActor* b);
    void removeJoint(JointEntry* j);
    void buildJoint(JointEntry* j);
    void sync();
    void refreshMaterial(ColliderEntry* e);

    // --- step ---
    void checkScalesAndLayers();
    void prestep(float dt);
    void writeBack();
    void sortWriteOrder();
    void collectContacts();
    void deliver();
    void clearPairs();

    btTransform colliderWorldTransform(const ColliderEntry* e) const;
    bool layerAllows(const ColliderEntry* e, uint32_t mask) const { return (mask >> e->layer()) & 1u; }
};

// ---------------------------------------------------------------------------------------------
// Pair rules

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Proxies carry their layer bit and the layers they collide with (nothing when switched off).
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    Actor* a = actorOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    Actor* b = actorOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // Objects without an engine actor collide with nothing.
    if (!a || !b) return false;
    // Covers a trigger overlapping the solid colliders of the body it is attached to, and two
    // triggers of the same body.
    if (a->attached && a->attached == b->attached) return false; // parts of one body
    bool trigger = a->kind == ActorKind::Trigger || b->kind == ActorKind::Trigger;
    auto moving = [](const Actor* x) { return x->attached != nullptr || x->kind == ActorKind::Controller; };
    if (trigger) return moving(a) || moving(b);
    return a->isDynamic() || b->isDynamic();
}

// Per-contact materials: Bullet asks this for every new or refreshed contact point.
static bool contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                         const btCollisionObjectWrapper* w1, int, int index1) {
    // The index names the child shape that was hit, which lets each collider of a compound use its
    // own material.
    ColliderEntry* e0 = entryOf(actorOf(w0->getCollisionObject()), index0);
    ColliderEntry* e1 = entryOf(actorOf(w1->getCollisionObject()), index1);
    // Leaves the values Bullet combined on its own in place.
    if (!e0 || !e1) return false;
    btVector3 v0(0, 0, 0), v1(0, 0, 0);
    // The velocity at the contact includes spin, so the point is passed relative to the centre of
    // mass.
    if (auto* r0 = btRigidBody::upcast(w0->getCollisionObject()))
        v0 = r0->getVelocityInLocalPoint(cp.getPositionWorldOnA() - r0->getCenterOfMassPosition());
    if (auto* r1 = btRigidBody::upcast(w1->getCollisionObject()))
        v1 = r1->getVelocityInLocalPoint(cp.getPositionWorldOnB() - r1->getCenterOfMassPosition());
    btVector3 rel = v0 - v1;
    btVector3 tangential = rel - cp.m_normalWorldOnB * rel.dot(cp.m_normalWorldOnB);
    bool resting = tangential.length2() < kStaticFrictionSpeed * kStaticFrictionSpeed;
    // Each side picks its own coefficient by the same test; the two are then merged by the
    // materials' combine rules.
    float f0 = resting ? e0->staticFriction : e0->dynamicFriction;
    float f1 = resting ? e1->staticFriction : e1->dynamicFriction;
    cp.m_combinedFriction = PhysicMaterial::combine(f0, e0->frictionCombine, f1, e1->frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::combine(e0->bounce, e0->bounceCombine, e1->bounce, e1->bounceCombine);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Structure

PhysicsWorld::Impl::~Impl() {
    // Constraints refer to bodies, so joints go before the actors. Everything must leave the
    // Bullet world here because the lists of actors are destroyed before the world member is.
    for (auto& j : joints) {
        removeJoint(j.get());
        // Components may outlive the world; a null handle makes their later calls fall back to the
        // paths without a simulation.
        Access::entry(j->joint) = nullptr;
    }
    for (auto& l : loose)
        removeFromWorld(l.get());
    for (auto& b : bodies) {
        removeFromWorld(b.get());
        Access::actor(b->rb) = nullptr;
    }
    for (auto& e : colliders)
        Access::entry(e->c) = nullptr;
    // The hook is global to the process, so it is cleared only if it still points to our function.
    if (gContactAddedCallback == &contactAdded) gContactAddedCallback = nullptr;
}

// Registers the actor under its present layer, kind and detection setting. These are read only
// here, so a later change to one of them needs readd().
void PhysicsWorld::Impl::addToWorld(Actor* a) {
    if (a->inWorld) return;
    a->inWorld = true;
    // One bit per layer: layer 3 becomes group 8.
    int group = int(1u << a->layer);
    // The pair filter wants both directions to agree, so a zero mask on this side is enough to
    // rule out contacts.
    int mask = a->noShape || !a->detect ? 0 : int(self.m_layerMask[size_t(a->layer)]);
    if (a->kind == ActorKind::Body) {
        auto* b = static_cast<BodyActor*>(a);
        world.addRigidBody(b->body.get(), group, mask);
        // addRigidBody hands world gravity to every body; ours decide for themselves.
        b->body->setGravity(b->rb->useGravity() ? bt(gravity) : btVector3(0, 0, 0));
    } else {
        world.addCollisionObject(a->co, group, mask);
    }
}

// Uses the removal call that matches how the actor was added. The flag makes a second call do
// nothing.
void PhysicsWorld::Impl::removeFromWorld(Actor* a) {
    if (!a->inWorld) return;
    a->inWorld = false;
    if (a->kind == ActorKind::Body)
        world.removeRigidBody(static_cast<BodyActor*>(a)->body.get());
    else
        world.removeCollisionObject(a->co);
}

// Walks from the collider's own object up to the root and takes the first Rigidbody that has an
// actor. A body that is not registered is passed over, so its colliders go to a body further up or
// become static.
BodyActor* PhysicsWorld::Impl::resolveBody(ColliderEntry* e) {
    // A character controller is moved by its own code and does not become part of a body.
    if (e->c->shape() == ColliderShape::Controller) return nullptr;
    for (const Transform* t = &e->c->transform(); t; t = t->parent())
        for (auto& comp : t->object()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (BodyActor* b = Access::actor(rb)) return b;
    return nullptr;
}

// Copies the material into the entry so that contactAdded(), which runs for many points per step,
// needs no lookup through the component.
void PhysicsWorld::Impl::refreshMaterial(ColliderEntry* e) {
    const PhysicMaterial& m = e->c->materialOrDefault();
    e->bounce = m.bounciness;
    e->staticFriction = m.staticFriction;
    e->dynamicFriction = m.dynamicFriction;
    e->frictionCombine = m.frictionCombine;
    e->bounceCombine = m.bounceCombine;
}

// Makes the Bullet shape with the world scale baked in, and an estimate of its volume. It does not
// touch the Bullet object; callers hand the new shape over themselves.
void PhysicsWorld::Impl::buildShape(ColliderEntry* e) {
    Collider& c = *e->c;
    Vec3 s = c.transform().lossyScale();
    e->scale = s;
    // Mirrored objects have negative scale, while box sizes must be positive.
    Vec3 as{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    if (e->shape) retired.push_back(std::move(e->shape)); // a body may still hold it until its rebuild
    const float pi = 3.14159265f;
    switch (c.shape()) {
    case ColliderShape::Box: {
        Vec3 h = Vec3::scale(static_cast<BoxCollider&>(c).size(), as) * 0.5f;
        // A box flattened to nothing keeps a half size of 0.001, so its volume stays above zero.
        h = Vec3::max(h, Vec3::one() * 1e-3f);
        e->shape = std::make_unique<btBoxShape>(bt(h));
        // Half sizes are used, hence the 8: a box of 2 x 1 x 1 has halves 1, 0.5 and 0.5, and 8 *
        // 0.25 = 2.
        e->volume = 8 * h.x * h.y * h.z;
        break;
    }
    case ColliderShape::Sphere: {
        float r = std::max(static_cast<SphereCollider&>(c).worldRadius(), 1e-3f);
        e->shape = std::make_unique<btSphereShape>(r);
        e->volume = 4.0f / 3.0f * pi * r * r * r;
        break;
    }
    case ColliderShape::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        float r, h;
        cap.worldSize(r, h);
        r = std::max(r, 1e-3f);
        // Bullet's capsule height leaves out the round caps. Height 2 and radius 0.5 give a
        // cylinder of 1; height 0.6 with the same radius gives 0, which is a sphere.
        float cyl = std::max(0.0f, h - 2 * r);
        // 0 is the X axis, 1 is Y and 2 is Z; values outside are clamped to the nearest.
        switch (std::clamp(cap.direction(), 0, 2)) {
        case 0:
            e->shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            break;
        case 1:
            e->shape = std::make_unique<btCapsuleShape>(r, cyl);
            break;
        default:
            e->shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            break;
        }
        e->volume = pi * r * r * cyl + 4.0f / 3.0f * pi * r * r * r;
        break;
    }
    case ColliderShape::ConvexHull: {
        auto& mc = static_cast<MeshCollider&>(c);
        // Without points of its own the collider uses the hull points of its primitive mesh.
        std::vector<Vec3> pts = mc.points().empty() ? primitiveHullPoints(mc.mesh()) : mc.points();
        auto hull = std::make_unique<btConvexHullShape>();
        // The bounds start inside out, so the first point sets both corners.
        Vec3 mn{1e30f, 1e30f, 1e30f}, mx = -mn;
        for (Vec3 p : pts) {
            // The signed scale is used here, unlike for boxes, so a mirrored object gets a
            // mirrored hull.
            Vec3 q = Vec3::scale(p, s);
            // Passing false puts off the bounding box update, which is then done once after the
            // last point.
            hull->addPoint(bt(q), false);
            mn = Vec3::min(mn, q);
            mx = Vec3::max(mx, q);
        }
        // An empty hull would have no bounds, so a single point at the origin stands in.
        if (pts.empty()) {
            hull->addPoint(btVector3(0, 0, 0), false);
            mn = mx = Vec3::zero();
        }
        hull->recalcLocalAabb();
        hull->setMargin(kHullMargin);
        Vec3 ext = Vec3::max(mx - mn, Vec3::one() * 1e-3f);
        // The true volume is not computed; a fixed share of the bounding box serves as the weight.
        e->volume = ext.x * ext.y * ext.z * 0.6f;
        e->shape = std::move(hull);
        break;
    }
    case ColliderShape::Controller: {
        float r, h;
        static_cast<CharacterController&>(c).worldSize(r, h);
        e->shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        // Controllers do not join a body, so this weight takes no part in a centre of mass.
        e->volume = 1;
        break;
    }
    }
    e->shapeDirty = false;
}

// The offset of the centre is scaled and turned with the object, but a controller's capsule itself
// stays upright whatever the object's rotation is.
void PhysicsWorld::Impl::looseWorldPose(LooseActor* l, Vec3 objPos, Quat objRot, btTransform& out) const {
    Collider& c = *l->entry->c;
    Vec3 centre = Vec3::scale(c.center(), c.transform().lossyScale());
    if (c.shape() == ColliderShape::Controller)
        out = bt(objPos + objRot * centre, Quat::identity());
    else
        out = bt(objPos + objRot * centre, objRot);
}

void PhysicsWorld::Impl::rebuildLoose(LooseActor* l) {
    ColliderEntry* e = l->entry;
    bool was = l->inWorld;
    // The object is out of the world while its shape changes, so its bounding box and overlaps are
    // made anew. The old shape lives on in the retired list until the end of sync().
    removeFromWorld(l);
    buildShape(e);
    l->object->setCollisionShape(e->shape.get());
    if (was) addToWorld(l);
}

// Gives a collider its place in the simulation. A solid collider under a body is only listed there
// and gets its shape in rebuildBody(); any other becomes a collision object of its own right away.
// The caller must have set the entry's body and unplaced the entry before.
void PhysicsWorld::Impl::place(ColliderEntry* e) {
    // The trigger flag has no effect on a controller.
    e->isTrigger = e->c->isTrigger() && e->c->shape() != ColliderShape::Controller;
    refreshMaterial(e);
    if (e->body && !e->isTrigger) {
        e->body->solids.push_back(e);
        e->body->shapeDirty = bodiesDirty = true;
        e->placed = true;
        return;
    }
    auto l = std::make_unique<LooseActor>();
    l->entry = e;
    l->single = e;
    l->kind = e->c->shape() == ColliderShape::Controller ? ActorKind::Controller
              : e->isTrigger                             ? ActorKind::Trigger
                                                         : ActorKind::Static;
    // Lets the pair rules see that the trigger moves and that it belongs to this body.
    l->attached = l->kind == ActorKind::Trigger ? e->body : nullptr;
    l->layer = e->layer();
    if (l->kind == ActorKind::Controller)
        l->detect = static_cast<CharacterController*>(e->c)->detectCollisions();
    else if (l->attached)
        l->detect = l->attached->rb->detectCollisions();
    buildShape(e);
    l->object = std::make_unique<btCollisionObject>();
    l->co = l->object.get();
    // Converted to Actor* before it becomes a void pointer, because actorOf() casts it back to
    // exactly that type.
    l->co->setUserPointer(static_cast<Actor*>(l.get()));
    l->co->setCollisionShape(e->shape.get());
    // Without this flag Bullet does not call contactAdded() on behalf of this object.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // Contacts are still reported, but the solver pushes nothing apart.
    if (l->kind == ActorKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (l->kind == ActorKind::Static)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    else
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    l->co->setCollisionFlags(flags);
    // Bullet skips a pair when neither object is active. Keeping triggers and controllers awake
    // lets them meet sleeping bodies.
    if (l->kind != ActorKind::Static) l->co->setActivationState(DISABLE_DEACTIVATION);
    const Transform& t = e->c->transform();
    l->objPos = t.position();
    l->objRot = t.rotation();
    btTransform pose;
    looseWorldPose(l.get(), l->objPos, l->objRot, pose);
    l->co->setWorldTransform(pose);
    // Setting both transforms to the same pose makes Bullet see no motion.
    l->co->setInterpolationWorldTransform(pose);
    l->index = loose.size();
    e->loose = l.get();
    e->placed = true;
    // The actor lives on the heap, so the pointer given to Bullet stays good when ownership moves
    // into the list below.
    addToWorld(l.get());
    loose.push_back(std::move(l));
}

// Undoes place(). It reads the entry's body, so callers must run it before they assign another
// one.
void PhysicsWorld::Impl::unplace(ColliderEntry* e) {
    if (!e->placed) return;
    e->placed = false;
    if (e->loose) {
        LooseActor* l = e->loose;
        removeFromWorld(l);
        size_t i = l->index;
        // Removal fills the gap with the last element and corrects its index. Taking index 1 out
        // of 4 moves element 3 to index 1; the last element is simply popped.
        if (i + 1 != loose.size()) {
            loose[i] = std::move(loose.back());
            loose[i]->index = i;
        }
        loose.pop_back();
        e->loose = nullptr;
    } else if (e->body) {
        std::erase(e->body->solids, e);
        // Until the rebuild, contacts and queries must not reach the leaving collider.
        e->body->single = nullptr;
        e->body->isCompound = false;
        // The body keeps its old shape until sync() rebuilds it, and this is why shapes are
        // retired rather than freed.
        e->body->shapeDirty = bodiesDirty = true;
    }
    e->child = -1;
}

void PhysicsWorld::Impl::applyDamping(BodyActor* b) {
    // Drag slows by (1 - drag * dt) per step; Bullet damps by (1 - d)^dt.
    float dt = dampingDt > 0 ? dampingDt : 0.02f;
    // Example: drag 1 at a step of 0.02 should keep 0.98 of the speed. 1 - 0.98^50 is about 0.636,
    // and Bullet's (1 - 0.636)^0.02 comes back to 0.98.
    auto toBullet = [dt](float drag) {
        // A drag so strong that drag * dt passes 1 would turn the speed around; it is held at 0,
        // which stops the body in one step.
        float perStep = std::max(0.0f, 1.0f - drag * dt);
        return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
    };
    b->body->setDamping(toBullet(b->rb->drag()), toBullet(b->rb->angularDrag()));
}

// Carries the settings of the Rigidbody over to the Bullet body: mode, mass, gravity, frozen axes,
// continuous collision, sleeping and damping. It can be called again after a change, and needs
// unitInertia, minExtent and noShape from rebuildBody().
void PhysicsWorld::Impl::configureBody(BodyActor* b) {
    Rigidbody& rb = *b->rb;
    btRigidBody* body = b->body.get();
    bool kinematic = rb.isKinematic();
    bool wasIn = b->inWorld;
    bool kinematicChanged = kinematic != b->kinematicInWorld;
    // Bullet decides on adding whether a body is one of the moving ones, and the pair filter
    // depends on the mode too, so a switch needs a full exit and re-entry.
    if (wasIn && kinematicChanged) removeFromWorld(b);
    // Must be set before the body is added again, because isDynamic() reads it during the pair
    // tests.
    b->kinematicInWorld = kinematic;
    int flags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        // Bullet takes a mass of zero as infinite, so contacts cannot push the body.
        body->setMassProps(0, btVector3(0, 0, 0));
        // Kinematic bodies must not fall asleep, or their motion would stop being passed on.
        body->setActivationState(DISABLE_DEACTIVATION);
        if (kinematicChanged) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        }
    } else {
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        // A zero mass would make the body static for Bullet, so a tiny one is the floor.
        float m = std::max(rb.mass(), 1e-7f);
        // Inertia grows in step with mass: a unit inertia of 0.025 at mass 10 gives 0.25.
        body->setMassProps(m, bt(b->unitInertia * m));
        if (kinematicChanged) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            // The plain setter is ignored while deactivation is disabled, the state left over from
            // being kinematic, so the change is forced.
            body->forceActivationState(ACTIVE_TAG);
            body->setDeactivationTime(0);
        }
    }
    body->updateInertiaTensor();
    // The flag stops Bullet from handing world gravity to a body that opted out, both when it is
    // added and when the world's gravity changes.
    body->setFlags(rb.useGravity() ? body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                   : body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(rb.useGravity() ? bt(gravity) : btVector3(0, 0, 0));
    RigidbodyConstraints c = rb.constraints();
    // Yields a factor per axis: freezing X alone gives (0, 1, 1), and velocities multiplied by it
    // lose their X part.
    auto free = [c](RigidbodyConstraints f) { return any(c & f) ? 0.0f : 1.0f; };
    body->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                    free(RigidbodyConstraints::FreezePositionY),
                                    free(RigidbodyConstraints::FreezePositionZ)));
    body->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                     free(RigidbodyConstraints::FreezeRotationY),
                                     free(RigidbodyConstraints::FreezeRotationZ)));
    // A unit cube has a minExtent of 0.5: the sweep starts once a step moves it further than 0.25,
    // with a sphere of radius 0.45 that fits inside the cube.
    if (rb.collisionDetectionMode() != CollisionDetectionMode::Discrete && !b->noShape) {
        body->setCcdMotionThreshold(b->minExtent * 0.5f);
        body->setCcdSweptSphereRadius(b->minExtent * 0.9f);
    } else {
        // Zero switches the sweep off.
        body->setCcdMotionThreshold(0);
        body->setCcdSweptSphereRadius(0);
    }
    body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    applyDamping(b);
    // Only noted here. It takes effect when the body is next added, in the line below or by the
    // caller.
    b->detect = rb.detectCollisions();
    if (wasIn && kinematicChanged) addToWorld(b);
}

// Rebuilds what depends on the set of colliders: child poses, centre of mass, inertia and the
// collision shape. The object stays where its transform shows it while the Bullet origin moves to
// the new centre of mass. It also creates the Bullet body on the first call.
void PhysicsWorld::Impl::rebuildBody(BodyActor* b) {
    Rigidbody& rb = *b->rb;
    const Transform& bt0 = rb.transform();
    Vec3 objPos = bt0.position();
    Quat objRot = bt0.rotation();
    // Offsets are stored in the object's rotation frame but in world units, because scale is
    // already part of the shapes.
    Quat invRot = Quat::inverse(objRot);
    // A fixed order makes child indices independent of the order in which colliders were placed.
    std::sort(b->solids.begin(), b->solids.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
    float total = 0;
    Vec3 com;
    for (size_t i = 0; i < b->solids.size(); ++i) {
        ColliderEntry* e = b->solids[i];
        e->child = int(i);
        // Shapes that still match their scale are kept, so a collider that has only moved costs no
        // new shape.
        if (e->shapeDirty || !e->shape || e->scale != e->c->transform().lossyScale()) buildShape(e);
        const Transform& ct = e->c->transform();
        Vec3 centre = ct.transformPoint(e->c->center());
        e->relPos = invRot * (centre - objPos);
        e->relRot = (invRot * ct.rotation()).normalized();
        // Weighted by volume: volume 1 at x = 0 and volume 3 at x = 4 give a centre of (0 + 12) /
        // 4 = 3.
        com += e->relPos * e->volume;
        total += e->volume;
    }
    b->noShape = b->solids.empty();
    b->com = total > 0 ? com / total : Vec3::zero();

    // Inertia per unit mass about the centre of mass (diagonal, products of inertia dropped).
    btMatrix3x3 inertia;
    inertia.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (ColliderEntry* e : b->solids) {
        // Each collider's share of a total mass of 1, which makes the sum below an inertia per
        // unit of mass.
        float m = total > 0 ? e->volume / total : 1;
        btVector3 local;
        e->shape->calculateLocalInertia(m, local);
        btMatrix3x3 R(bt(e->relRot));
        // Turns the shape's own diagonal inertia into the body's frame.
        btMatrix3x3 I = R * btMatrix3x3(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z()) * R.transpose();
        btVector3 d = bt(e->relPos - b->com);
        float d2 = float(d.length2());
        // The parallel axis term for a shape away from the centre of mass. For d = (0, 2, 0) the
        // diagonal is (4, 0, 4): an offset along Y adds nothing to rotation about Y.
        btMatrix3x3 par(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                        d2 - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                        d2 - d.z() * d.z());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                inertia[r][c] += I[r][c] + par[r][c] * m;
    }

    btCollisionShape* shape = nullptr;
    bool wasIn = b->inWorld;
    // Mass, shape and pose change below, and Bullet must not hold overlaps made for the old ones.
    removeFromWorld(b);
    // The Bullet body still points to the old compound until the new shape is set, so it is only
    // retired here.
    if (b->compound) retired.push_back(std::move(b->compound));
    if (b->noShape) {
        if (!b->placeholder) b->placeholder = std::make_unique<btSphereShape>(0.1f);
        shape = b->placeholder.get();
        b->unitInertia = Vec3::one() * 0.025f;
        b->minExtent = 0.1f;
    } else {
        ColliderEntry* only = b->solids.size() == 1 ? b->solids[0] : nullptr;
        // A lone collider can serve as the body's shape directly if it sits on the centre of mass
        // without its own rotation. Otherwise a compound is needed to carry the child's pose, even
        // for one child.
        if (only && (only->relPos - b->com).sqrLength() < 1e-10f &&
            Quat::angle(only->relRot, Quat::identity()) < 1e-3f) {
            shape = only->shape.get();
        } else {
            b->compound = std::make_unique<btCompoundShape>(true, int(b->solids.size()));
            for (ColliderEntry* e : b->solids)
                b->compound->addChildShape(bt(e->relPos - b->com, e->relRot), e->shape.get());
            shape = b->compound.get();
        }
        // Just the diagonal is kept. The floor avoids a zero entry, which Bullet would take as no
        // rotation about that axis.
        b->unitInertia = {std::max(float(inertia[0][0]), 1e-6f), std::max(float(inertia[1][1]), 1e-6f),
                          std::max(float(inertia[2][2]), 1e-6f)};
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        Vec3 ext = fromBt(mx - mn) * 0.5f;
        // Half of the thinnest side, held at 0.01 or more so that the continuous collision sizes
        // do not vanish.
        b->minExtent = std::max(0.01f, std::min(ext.x, std::min(ext.y, ext.z)));
    }

    btTransform pose = b->bodyPoseFor(objPos, objRot);
    if (!b->body) {
        // Mass is zero for now since configureBody() sets the real one. There is no motion state
        // because prestep() and writeBack() copy the poses themselves.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape, btVector3(0, 0, 0));
        b->body = std::make_unique<btRigidBody>(info);
        b->co = b->body.get();
        b->co->setUserPointer(static_cast<Actor*>(b));
        b->kinematicInWorld = !rb.isKinematic(); // forces the first configuration
        b->body->setWorldTransform(pose);
        b->body->setInterpolationWorldTransform(pose);
        // Makes the next prestep() take the pose from the transform.
        b->written = false;
    } else {
        // Keep the object where it is; the centre of mass may have moved within it.
        b->body->setCollisionShape(shape);
        b->body->setWorldTransform(pose);
        b->body->setInterpolationWorldTransform(pose);
    }
    b->layer = rb.object()->layer();
    configureBody(b);
    b->shapeDirty = false;
    // Joint frames are measured from the centre of mass, which may have moved, so joints on this
    // body must be built again.
    ++b->generation;
    jointsDirty = true;
    // The fallback for contacts that name no child, and the answer for a body with a single plain
    // shape.
    b->single = b->solids.empty() ? nullptr : b->solids[0];
    b->isCompound = b->compound != nullptr;
    if (wasIn || !b->inWorld) addToWorld(b);
    // Both ends of the interpolation start from here, so nothing blends across the rebuild.
    b->prevPos = b->curPos = objPos;
    b->prevRot = b->curRot = objRot;
}

// Takes the body out and leaves its colliders for sync() to place again, as static ones or under
// another body. What refers to the body is dealt with before it is freed.
void PhysicsWorld::Impl::destroyBody(BodyActor* b) {
    // Constraints hold references to the Bullet body and have to go first. Marked dirty, the
    // joints are tried again by sync().
    for (auto& j : joints)
        if (j->a == b || j->b == b) {
            removeJoint(j.get());
            j->dirty = true;
        }
    jointsDirty = true;
    removeFromWorld(b);
    // The solids are only marked: with placed false, the loop below passes them over, and
    // unplace() runs just for the triggers that have loose actors.
    for (ColliderEntry* e : b->solids) {
        e->placed = false;
        e->replace = true;
        e->child = -1;
    }
    for (auto& e : colliders)
        if (e->body == b) {
            if (e->placed) unplace(e.get());
            e->body = nullptr;
            e->replace = true;
        }
    // The write order holds plain pointers to bodies and must be made again before it is used.
    attachDirty = orderDirty = true;
    size_t i = b->index;
    // Has to come before the removal below, which frees b whether it is the last element or gets
    // overwritten.
    Access::actor(b->rb) = nullptr;
    if (i + 1 != bodies.size()) {
        bodies[i] = std::move(bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();
}

// Also clears the body pointers, so an entry without a constraint does not refer to a body that
// may be gone.
void PhysicsWorld::Impl::removeJoint(JointEntry* j) {
    if (j->constraint) {
        world.removeConstraint(j->constraint.get());
        j->constraint.reset();
    }
    j->a = j->b = nullptr;
}

void PhysicsWorld::Impl::buildJoint(JointEntry* j) {
    removeJoint(j);
    CharacterJoint& cj = *j->joint;
    Rigidbody* own = cj.getComponent<Rigidbody>();
    BodyActor* a = own ? Access::actor(own) : nullptr;
    Rigidbody* other = cj.connectedBody.get();
    BodyActor* b = other ? Access::actor(other) : nullptr;
    j->connected = other;
    // A body waiting for a rebuild has an outdated centre of mass, so frames computed now would be
    // wrong after it. A joint between a body and itself is refused as well.
    if (!a || a->shapeDirty || (other && (!b || b->shapeDirty)) || a == b) return; // waits for its bodies
    const Transform& t = cj.transform();
    Vec3 anchor = t.transformPoint(cj.anchor);
    Quat rot = t.rotation();
    Vec3 x = (rot * cj.axis).normalized();
    if (x.sqrLength() < 0.5f) x = rot * Vec3::right();
    // The part of the swing axis along the twist axis is removed, so the two end up at right
    // angles.
    Vec3 y = Vec3::projectOnPlane(rot * cj.swingAxis, x).normalized();
    // Reached when the swing axis is missing or parallel to the twist axis. If the twist axis
    // points forward this product is zero too, and the next line uses up instead.
    if (y.sqrLength() < 0.5f) y = Vec3::cross(Vec3::forward(), x).normalized();
    if (y.sqrLength() < 0.5f) y = Vec3::cross(Vec3::up(), x).normalized();
    Vec3 z = Vec3::cross(x, y);
    // The vectors become the columns of the matrix, so the joint frame's X axis is the twist axis,
    // as Bullet's cone-twist joint expects.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    // Bullet's twist range is symmetric: centre it by turning A's frame about the twist axis.
    float lo = std::min(cj.lowTwistLimit, cj.highTwistLimit),
          hi = std::max(cj.lowTwistLimit, cj.highTwistLimit);
    float mid = (lo + hi) * 0.5f, span = (hi - lo) * 0.5f;
    btTransform jointWorld(basis, bt(anchor));
    btTransform jointWorldA = jointWorld * btTransform(btQuaternion(btVector3(1, 0, 0), btRadians(mid)));
    // Frames are stored relative to the bodies' centres of mass, which is what Bullet's world
    // transform describes.
    btTransform frameA = a->body->getWorldTransform().inverse() * jointWorldA;
    if (b) {
        btTransform frameB = b->body->getWorldTransform().inverse() * jointWorld;
        j->constraint = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, frameA, frameB);
    } else {
        j->constraint = std::make_unique<btConeTwistConstraint>(*a->body, frameA);
    }
    // Limits are given in degrees and kept at half a degree or more, so no span is zero or
    // negative.
    auto rad = [](float deg) { return btRadians(std::max(deg, 0.5f)); };
    // Bullet: swingSpan1 about the frame's Z, swingSpan2 about its Y.
    j->constraint->setLimit(rad(cj.swing2Limit), rad(cj.swing1Limit), rad(span));
    // The second argument switches collisions between the linked bodies off, hence the negation.
    world.addConstraint(j->constraint.get(), !cj.enableCollision);
    j->a = a;
    j->b = b;
    // sync() compares these later and rebuilds the joint if either body has changed.
    j->genA = a->generation;
    j->genB = b ? b->generation : 0;
    j->dirty = false;
}

// Brings the simulation's structure in line with the scene, in a fixed order: colliders find their
// bodies, then bodies are rebuilt, then joints. Each stage can set the flag of the next. Without
// pending changes it costs a few comparisons, so queries call it freely.
void PhysicsWorld::Impl::sync() {
    // Any change of parents may give a collider another body and alters the order in which
    // transforms are written.
    uint64_t hv = Transform::hierarchyVersion();
    if (hv != hierarchySeen) {
        hierarchySeen = hv;
        attachDirty = orderDirty = true;
    }
    if (attachDirty) {
        attachDirty = false;
        for (size_t i = 0; i < colliders.size(); ++i) {
            ColliderEntry* e = colliders[i].get();
            BodyActor* want = resolveBody(e);
            if (want != e->body || e->replace || !e->placed) {
                // Must run while the entry still knows its old body, whose list it leaves.
                unplace(e);
                e->body = want;
                e->replace = false;
                place(e);
            } else if (e->body && !e->isTrigger && e->c->object() != e->body->rb->object()) {
                e->body->shapeDirty = bodiesDirty = true; // a child collider may have moved within its body
            }
        }
    }
    if (bodiesDirty) {
        // Cleared before the loop; the rebuilds themselves set jointsDirty for the next stage.
        bodiesDirty = false;
        for (auto& b : bodies)
            if (b->shapeDirty) rebuildBody(b.get());
    }
    if (jointsDirty) {
        jointsDirty = false;
        for (auto& j : joints) {
            JointEntry* je = j.get();
            // The test for a missing constraint has to come before the generation tests, because a
            // is null without one.
            if (je->dirty || !je->constraint || je->a->generation != je->genA ||
                (je->b && je->b->generation != je->genB))
                buildJoint(je);
        }
    }
    // Bodies with changed shapes have been rebuilt by now, so nothing in Bullet points to the old
    // shapes.
    retired.clear();
}

// ---------------------------------------------------------------------------------------------
// Step

void PhysicsWorld::Impl::checkScalesAndLayers() {
    // Scale and layer are polled once per step: the values in use are compared with what the
    // objects show now.
    for (auto& e : colliders) {
        if (!e->placed) continue;
        if (e->c->transform().lossyScale() != e->scale) {
            e->shapeDirty = true;
            // A loose collider is rebuilt at once; for a body it is enough to mark it, since
            // sync() follows directly in step().
            if (e->loose)
                rebuildLoose(e->loose);
            else if (e->body)
                e->body->shapeDirty = bodiesDirty = true;
        }
    }
    for (auto& l : loose) {
        int layer = l->entry->layer();
        if (layer != l->layer) {
            // Set before the re-entry, which takes the group and mask from it.
            l->layer = layer;
            readd(l.get());
        }
    }
    for (auto& b : bodies) {
        int layer = b->rb->object()->layer();
        if (layer != b->layer) {
            b->layer = layer;
            readd(b.get());
        }
    }
}

// Hands the scene's state to Bullet just before the step: changed damping, poses moved by code,
// targets of kinematic bodies and collected accelerations.
void PhysicsWorld::Impl::prestep(float dt) {
    // Damping is derived from the step length, so a new length means working it out again for each
    // body.
    if (dt != dampingDt) {
        dampingDt = dt;
        for (auto& b : bodies)
            applyDamping(b.get());
    }
    for (auto& lp : loose) {
        LooseActor* l = lp.get();
        const Transform& t = l->entry->c->transform();
        Vec3 p = t.position();
        Quat r = t.rotation();
        // An exact comparison is intended: an untouched transform returns the same values, and
        // unchanged colliders cost nothing more.
        if (p == l->objPos && r == l->objRot) continue;
        l->objPos = p;
        l->objRot = r;
        btTransform pose;
        looseWorldPose(l, p, r, pose);
        l->co->setWorldTransform(pose);
        l->co->setInterpolationWorldTransform(pose);
        // The new bounding box is filed right away, so overlaps are found at the new place.
        if (l->inWorld) world.updateSingleAabb(l->co);
    }
    for (auto& bp : bodies) {
        BodyActor* b = bp.get();
        btRigidBody* body = b->body.get();
        const Transform& t = b->rb->transform();
        if (b->kinematicInWorld) {
            // An explicit move target wins over the transform; position and rotation are chosen
            // separately.
            Vec3 p = b->hasMovePos ? b->movePos : t.position();
            Quat r = b->hasMoveRot ? b->moveRot : t.rotation();
            // Only the world transform is set. Bullet takes a kinematic body's velocity from the
            // gap to the interpolation transform, and with it pushes and carries other bodies.
            body->setWorldTransform(b->bodyPoseFor(p, r));
            // Closing that gap makes a jump count as no motion, so bodies nearby are not flung
            // away.
            if (b->teleported) body->setInterpolationWorldTransform(body->getWorldTransform());
            b->teleported = false;
            b->preStepVelocity = fromBt(body->getLinearVelocity());
            continue;
        }
        Vec3 p = t.position();
        Quat r = t.rotation();
        if (!b->written || p != b->writtenPos || r != b->writtenRot) {
            // Moved by code since the last step: a teleport.
            btTransform pose = b->bodyPoseFor(p, r);
            body->setWorldTransform(pose);
            body->setInterpolationWorldTransform(pose);
            // A sleeping body would otherwise stay hanging at the new place.
            body->activate(true);
            b->written = true;
            b->writtenPos = p;
            b->writtenRot = r;
            b->prevPos = b->curPos = p;
            b->prevRot = b->curRot = r;
        }
        // Acceleration times step: 10 at a step of 0.02 adds 0.2. The factors drop the frozen
        // axes, and clearing the sums makes each request count once.
        if (b->pendingAccel != Vec3::zero() || b->pendingAngularAccel != Vec3::zero()) {
            body->setLinearVelocity(body->getLinearVelocity() +
                                    bt(b->pendingAccel * dt) * body->getLinearFactor());
            body->setAngularVelocity(body->getAngularVelocity() +
                                     bt(b->pendingAngularAccel * dt) * body->getAngularFactor());
            b->pendingAccel = b->pendingAngularAccel = Vec3::zero();
            body->activate(true);
        }
        // Read after the accelerations are added but before the solver acts on contacts.
        b->preStepVelocity = fromBt(body->getLinearVelocity());
    }
}

// Orders the bodies by their depth in the hierarchy and notes which ones have another registered
// body above them.
void PhysicsWorld::Impl::sortWriteOrder() {
    orderDirty = false;
    std::vector<std::pair<int, BodyActor*>> depth;
    depth.reserve(bodies.size());
    for (auto& b : bodies) {
        int d = 0;
        b->underBody = false;
        // The depth counts each ancestor, not just those with bodies, so a parent sorts before its
        // descendants.
        for (const Transform* t = b->rb->transform().parent(); t; t = t->parent(), ++d)
            if (!b->underBody)
                for (auto& c : t->object()->components())
                    if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && Access::actor(rb))
                        b->underBody = true;
        depth.emplace_back(d, b.get());
    }
    std::stable_sort(depth.begin(), depth.end(), [](auto& x, auto& y) { return x.first < y.first; });
    writeOrder.clear();
    for (auto& [d, b] : depth)
        writeOrder.push_back(b);
}

// Copies the results of the step to the transforms, parents first. A second pass then reads the
// transforms back and records them as the simulation's own output.
void PhysicsWorld::Impl::writeBack() {
    if (orderDirty) sortWriteOrder();
    for (BodyActor* b : writeOrder) {
        Transform& t = b->rb->transform();
        if (b->kinematicInWorld) {
            // A kinematic body normally follows its transform, so the transform is written only
            // when a move target drove it.
            if (b->hasMovePos || b->hasMoveRot) {
                Vec3 p = b->objectPosition();
                Quat r = b->objectRotation();
                t.setPositionAndRotation(p, r);
                b->hasMovePos = b->hasMoveRot = false;
            }
            continue;
        }
        if (!b->body->isActive()) {
            // With both poses equal, interpolate() leaves the sleeping body alone.
            b->prevPos = b->curPos;
            b->prevRot = b->curRot;
            // A moving body above carried it along: put it back where it sleeps.
            if (b->underBody && b->written &&
                (t.position() != b->writtenPos || t.rotation() != b->writtenRot)) {
                t.setPositionAndRotation(b->writtenPos, b->writtenRot);
                b->writtenPos = t.position();
                b->writtenRot = t.rotation();
            }
            continue;
        }
        Vec3 p;
        Quat r;
        // Gives an absolute pose, so whatever a parent's earlier write did to this transform is
        // overwritten.
        b->objectPose(p, r);
        t.setPositionAndRotation(p, r);
        b->writtenPos = p;
        b->writtenRot = r;
        b->written = false; // read back below, once every parent has been written
    }
    // The transform may return slightly different numbers than were set, since it can pass through
    // the parent's space. prestep() compares exactly, so recording the read-back values keeps
    // rounding from looking like a teleport.
    for (BodyActor* b : writeOrder) {
        if (b->kinematicInWorld || b->written || !b->body->isActive()) continue;
        const Transform& t = b->rb->transform();
        b->written = true;
        b->writtenPos = t.position();
        b->writtenRot = t.rotation();
        // Shifts the last pose to the start of the blend and makes the new one its end.
        b->prevPos = b->curPos;
        b->prevRot = b->curRot;
        b->curPos = b->writtenPos;
        b->curRot = b->writtenRot;
    }
}

// The body comes first, then a controller's own velocity; a static collider counts as standing
// still.
static Vec3 velocityOf(const ColliderEntry* e, const Actor* a) {
    if (e->body) return e->body->preStepVelocity;
    if (a && a->kind == ActorKind::Controller) return static_cast<CharacterController*>(e->c)->velocity();
    return Vec3::zero();
}

// Runs after the step and only queues events. No handler is called from here, so the pairs and
// manifolds cannot change under the loops.
void PhysicsWorld::Impl::collectContacts() {
    touches.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (!np) continue;
        Actor* a0 = actorOf(m->getBody0());
        Actor* a1 = actorOf(m->getBody1());
        if (!a0 || !a1) continue;
        bool trigger = a0->kind == ActorKind::Trigger || a1->kind == ActorKind::Trigger;
        bool perPoint = a0->isCompound || a1->isCompound;
        for (int p = 0; p < np; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // Bullet also keeps points that are slightly apart; those beyond 0.01 do not count as
            // touching.
            if (pt.getDistance() > kContactOffset) continue;
            ColliderEntry* e0 = entryOf(a0, pt.m_index0);
            ColliderEntry* e1 = entryOf(a1, pt.m_index1);
            if (!e0 || !e1 || e0 == e1) continue;
            bool aIs0 = e0->serial < e1->serial;
            TouchRecord r{aIs0 ? e0->serial : e1->serial,
                          aIs0 ? e1->serial : e0->serial,
                          aIs0 ? e0 : e1,
                          aIs0 ? e1 : e0,
                          m,
                          perPoint ? p : -1,
                          aIs0,
                          trigger};
            touches.push_back(r);
            // One touching point proves the pair; the record's -1 has the others read later, if an
            // enter event needs them.
            if (!perPoint) break;
        }
    }
    std::stable_sort(touches.begin(), touches.end());

    nextPairs.clear();
    size_t pi = 0;
    // Both colliders must still have entries. The bodies are taken as they are now, which may
    // differ from when the touch began.
    auto exitFor = [&](const PairRecord& old) {
        Collider* a = old.a.get();
        Collider* b = old.b.get();
        // A collider that left the simulation takes its pairs with it, silently.
        ColliderEntry* ea = a ? Access::entry(a) : nullptr;
        ColliderEntry* eb = b ? Access::entry(b) : nullptr;
        if (!ea || !eb) return;
        PhysicsEvent ev;
        ev.type = old.trigger ? EventType::TriggerExit : EventType::CollisionExit;
        ev.a = old.a;
        ev.b = old.b;
        ev.bodyA = ea->body ? ea->body->rb : nullptr;
        ev.bodyB = eb->body ? eb->body->rb : nullptr;
        events.push_back(std::move(ev));
    };
    for (size_t i = 0; i < touches.size();) {
        // j ends up one past the last record of this pair, so i to j spans its manifolds and
        // points.
        size_t j = i + 1;
        while (j < touches.size() && touches[j].lo == touches[i].lo && touches[j].hi == touches[i].hi)
            ++j;
        const TouchRecord& t = touches[i];
        PairRecord rec;
        rec.lo = t.lo;
        rec.hi = t.hi;
        rec.a = t.a->ref;
        rec.b = t.b->ref;
        rec.trigger = t.trigger;
        // Old pairs with a smaller key cannot turn up later in the sorted touches, so they have
        // ended.
        while (pi < pairs.size() && pairs[pi] < rec)
            exitFor(pairs[pi++]);
        bool existed = pi < pairs.size() && pairs[pi].sameKey(rec);
        if (existed) {
            ++pi;
        } else {
            PhysicsEvent ev;
            ev.type = t.trigger ? EventType::TriggerEnter : EventType::CollisionEnter;
            ev.a = rec.a;
            ev.b = rec.b;
            ev.bodyA = t.a->body ? t.a->body->rb : nullptr;
            ev.bodyB = t.b->body ? t.b->body->rb : nullptr;
            if (!t.trigger) {
                ev.velA = velocityOf(t.a, t.a->loose ? t.a->loose : static_cast<Actor*>(t.a->body));
                ev.velB = velocityOf(t.b, t.b->loose ? t.b->loose : static_cast<Actor*>(t.b->body));
                for (size_t k = i; k < j; ++k) {
                    const TouchRecord& tk = touches[k];
                    // Point -1 gives the whole range 0 to the contact count; point 2 gives just 2
                    // to 3.
                    int from = tk.point < 0 ? 0 : tk.point;
                    int to = tk.point < 0 ? tk.manifold->getNumContacts() : tk.point + 1;
                    for (int p = from; p < to; ++p) {
                        const btManifoldPoint& pt = tk.manifold->getContactPoint(p);
                        if (pt.getDistance() > kContactOffset) continue;
                        ContactPoint cp;
                        cp.point = fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                        // Bullet's normal points from body1 to body0.
                        Vec3 n = fromBt(pt.m_normalWorldOnB);
                        cp.normal = tk.aIsBody0 ? n : -n;
                        cp.separation = float(pt.getDistance());
                        cp.thisCollider = t.a->c;
                        cp.otherCollider = t.b->c;
                        ev.contacts.push_back(cp);
                    }
                }
            }
            // The velocities and contacts are filled for new collisions only; trigger and exit
            // events carry neither.
            events.push_back(std::move(ev));
        }
        // Recorded for new and continuing pairs alike, in sorted order, so the list needs no
        // sorting before the next step.
        nextPairs.push_back(std::move(rec));
        i = j;
    }
    while (pi < pairs.size())
        exitFor(pairs[pi++]);
    // The swap hands over the new list and keeps the old storage for reuse.
    pairs.swap(nextPairs);
}

// Forgets the touching pairs without exit messages. Pairs that still touch at the next step are
// then reported as new.
void PhysicsWorld::Impl::clearPairs() {
    pairs.clear();
    events.clear();
}

namespace {
// Calls fn on every awakened component of the object that is not going away.
template <class Fn> void sendTo(SceneObject* obj, Fn&& fn) {
    // Sends nothing to objects that are inactive or on their way out.
    if (!obj || obj->isDestroying() || !obj->activeInHierarchy()) return;
    Ref<SceneObject> keep(obj);
    std::vector<Ref<Component>> targets;
    targets.reserve(obj->components().size());
    for (auto& c : obj->components())
        targets.emplace_back(c.get());
    for (Ref<Component>& r : targets) {
        // Tested before each component, since the previous handler may have deactivated or
        // destroyed the object.
        if (!keep || keep->isDestroying() || !keep->activeInHierarchy()) return;
        Component* c = r.get();
        if (c && c->awakened() && !c->isDestroying()) fn(*c);
    }
}

// The objects a message for collider `c` goes to: its own and its body's.
template <class Fn> void sendToSide(Collider* c, Rigidbody* body, Fn&& fn) {
    // The collider's own object hears first, then the body's object if it is a different one.
    Ref<SceneObject> bodyObj(body ? body->object() : nullptr);
    SceneObject* own = c->object();
    sendTo(own, fn);
    if (SceneObject* bo = bodyObj.get(); bo && bo != own) sendTo(bo, fn);
}
} // namespace

// Works off the queued events in order, telling side a and then side b. Handlers may destroy
// things freely, so each event looks up its references again between the two sides.
void PhysicsWorld::Impl::deliver() {
    std::vector<PhysicsEvent> batch;
    batch.swap(events);
    for (PhysicsEvent& ev : batch) {
        Collider* a = ev.a.get();
        Collider* b = ev.b.get();
        if (!a || !b) continue;
        Rigidbody* ra = ev.bodyA.get();
        Rigidbody* rb = ev.bodyB.get();
        switch (ev.type) {
        case EventType::TriggerEnter:
        case EventType::TriggerExit: {
            bool enter = ev.type == EventType::TriggerEnter;
            sendToSide(a, ra, [&](Component& c) {
                // The other collider is looked up for each component, because an earlier handler
                // may have destroyed it.
                if (Collider* other = ev.b.get()) enter ? c.onTriggerEnter(*other) : c.onTriggerExit(*other);
            });
            if (!(a = ev.a.get()) || !(b = ev.b.get())) break;
            sendToSide(b, ev.bodyB.get(), [&](Component& c) {
                if (Collider* other = ev.a.get()) enter ? c.onTriggerEnter(*other) : c.onTriggerExit(*other);
            });
            break;
        }
        case EventType::CollisionEnter:
        case EventType::CollisionExit: {
            bool enter = ev.type == EventType::CollisionEnter;
            Collision ca;
            ca.collider = b;
            ca.rigidbody = rb;
            // The velocity of the other side as seen from a; b gets the opposite sign below.
            ca.relativeVelocity = ev.velB - ev.velA;
            ca.contacts = ev.contacts;
            sendToSide(a, ra, [&](Component& c) {
                if (!ev.b.get()) return;
                enter ? c.onCollisionEnter(ca) : c.onCollisionExit(ca);
            });
            if (!(a = ev.a.get()) || !(b = ev.b.get())) break;
            Collision cb;
            cb.collider = a;
            cb.rigidbody = ev.bodyA.get();
            cb.relativeVelocity = ev.velA - ev.velB;
            // Side a has its own copy and is finished, so the list can be moved and then mirrored
            // in place.
            cb.contacts = std::move(ev.contacts);
            for (ContactPoint& p : cb.contacts) {
                p.normal = -p.normal;
                std::swap(p.thisCollider, p.otherCollider);
            }
            sendToSide(b, ev.bodyB.get(), [&](Component& c) {
                if (!ev.a.get()) return;
                enter ? c.onCollisionEnter(cb) : c.onCollisionExit(cb);
            });
            break;
        }
        }
    }
}

// World pose of the collider's shape centre. The entry must be placed: a loose one has its own
// object, a child of a compound adds its local pose, and a lone shape shares the body's pose.
btTransform PhysicsWorld::Impl::colliderWorldTransform(const ColliderEntry* e) const {
    if (e->loose) return e->loose->co->getWorldTransform();
    const BodyActor* b = e->body;
    if (b->compound && e->child >= 0)
        return b->body->getWorldTransform() * b->compound->getChildTransform(e->child);
    return b->body->getWorldTransform();
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>(*this)) {
    // All bits set: until a matrix is given, each layer collides with each other one.
    m_layerMask.fill(0xFFFFFFFFu);
    gContactAddedCallback = &contactAdded;
}

// Defined here because destroying the owned Impl needs its full type.
PhysicsWorld::~PhysicsWorld() = default;

// The order matters: the scale and layer checks set flags that sync() works off, prestep() needs
// bodies that are up to date, and contacts are read only after the poses have been written back.
void PhysicsWorld::step(float dt) {
    Impl& I = *m_impl;
    I.checkScalesAndLayers();
    I.sync();
    I.prestep(dt);
    I.lastDt = dt;
    // With zero sub-steps allowed Bullet makes one step of exactly dt, instead of splitting or
    // saving up time.
    I.world.stepSimulation(dt, 0, dt);
    I.writeBack();
    I.collectContacts();
    ++I.steps;
}

// Kept apart from step(), so that handlers run when Bullet is no longer working.
void PhysicsWorld::deliverMessages() { m_impl->deliver(); }

// Shows a pose between the last two steps: alpha 0 is the earlier one and 1 the latest, so 2 and 3
// at 0.25 give 2.25. Only the transforms change; the Bullet bodies keep their simulated pose.
void PhysicsWorld::interpolate(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (m_impl->orderDirty) m_impl->sortWriteOrder();
    for (BodyActor* b : m_impl->writeOrder) {
        if (b->kinematicInWorld || b->rb->interpolation() == RigidbodyInterpolation::None || !b->written)
            continue;
        if (b->prevPos == b->curPos && b->prevRot == b->curRot) continue;
        Transform& t = b->rb->transform();
        t.setPositionAndRotation(Vec3::lerp(b->prevPos, b->curPos, alpha),
                                 Quat::slerp(b->prevRot, b->curRot, alpha));
        // Recording the blended pose as written keeps prestep() from taking it for a move by other
        // code and teleporting the body there.
        b->writtenPos = t.position();
        b->writtenRot = t.rotation();
    }
}

Vec3 PhysicsWorld::gravity() const { return m_impl->gravity; }
void PhysicsWorld::setGravity(Vec3 g) {
    m_impl->gravity = g;
    m_impl->world.setGravity(bt(g));
    // Each body carries its own gravity vector. Sleeping bodies are woken, or they would ignore
    // the change.
    for (auto& b : m_impl->bodies)
        if (b->rb->useGravity()) {
            b->body->setGravity(bt(g));
            b->body->activate(true);
        }
}

void PhysicsWorld::setLayerMatrix(const Layers& layers) {
    m_layerMask = layers.collisionMask;
    // Masks are read when an object is added, so the new matrix needs a re-entry of every actor.
    for (auto& l : m_impl->loose)
        m_impl->readd(l.get());
    for (auto& b : m_impl->bodies)
        m_impl->readd(b.get());
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    ENG_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32, "layers are 0..31");
    // Re-entry drops existing overlaps, so it is avoided when nothing changes.
    if (getIgnoreLayerCollision(a, b) == ignore) return;
    // Both directions are kept equal: for layers 2 and 5, bit 5 changes in the mask of 2 and bit 2
    // in the mask of 5.
    if (ignore) {
        m_layerMask[size_t(a)] &= ~(1u << b);
        m_layerMask[size_t(b)] &= ~(1u << a);
    } else {
        m_layerMask[size_t(a)] |= 1u << b;
        m_layerMask[size_t(b)] |= 1u << a;
    }
    // Existing pairs were admitted under the old matrix: re-enter the objects of both layers.
    for (auto& l : m_impl->loose)
        if (l->layer == a || l->layer == b) m_impl->readd(l.get());
    for (auto& bd : m_impl->bodies)
        if (bd->layer == a || bd->layer == b) m_impl->readd(bd.get());
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const { return !layersCollide(a, b); }

void PhysicsWorld::sync() { m_impl->sync(); }

PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s;
    s.bodies = int(m_impl->bodies.size());
    for (auto& l : m_impl->loose) {
        if (l->kind == ActorKind::Static)
            ++s.staticColliders;
        else if (l->kind == ActorKind::Trigger)
            ++s.triggers;
        else
            ++s.controllers;
    }
    // Joints still waiting for their bodies have no constraint and are not counted.
    for (auto& j : m_impl->joints)
        if (j->constraint) ++s.joints;
    for (auto& p : m_impl->pairs)
        (p.trigger ? s.triggerPairs : s.contactPairs)++;
    s.steps = m_impl->steps;
    return s;
}

// --- queries ---

namespace {
bool hitsTriggers(const PhysicsWorld& w, QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? w.queriesHitTriggers
                                                   : q == QueryTriggerInteraction::Collide;
}

// Tests a query in two stages: accepts() for the whole object before any shape is examined, and
// acceptsEntry() for the collider that was hit.
struct QueryFilter {
    uint32_t mask = kAllLayers;
    bool triggers = true;
    const Actor* skip = nullptr;
    bool accepts(const Actor* a) const {
        if (!a || a == skip || a->noShape) return false;
        if (a->kind == ActorKind::Trigger && !triggers) return false;
        // The layer of a body is not judged here, because its colliders may lie on different
        // layers; acceptsEntry() decides once the child is known.
        if (a->kind != ActorKind::Body && !((mask >> static_cast<const LooseActor*>(a)->entry->layer()) & 1u))
            return false;
        return true;
    }
    bool acceptsEntry(const ColliderEntry* e) const { return e && ((mask >> e->layer()) & 1u); }
};

// Serves both ray queries. By default it keeps the nearest hit; with all set it appends each
// accepted hit to out.
struct RayCallback : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    float length = 0;
    bool all = false;
    std::vector<RaycastHit>* out = nullptr;
    RaycastHit best;

    // Replaces Bullet's own group test, so the layers an object collides with do not matter to a
    // ray.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accepts(actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Actor* a = actorOf(r.m_collisionObject);
        // For a compound, Bullet reports the child's index in the triangle field; a plain shape
        // gives no such info and passes -1.
        ColliderEntry* e = entryOf(a, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        // Returning the unchanged fraction lets the ray go on behind a rejected collider.
        if (!filter.acceptsEntry(e)) return m_closestHitFraction;
        RaycastHit h;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.normal = fromBt(n).normalized();
        // Example: a fraction of 0.25 on a ray of length 40 is a distance of 10.
        h.distance = float(r.m_hitFraction) * length;
        h.point = fromBt(from.lerp(to, r.m_hitFraction));
        h.collider = e->c;
        h.rigidbody = e->body ? e->body->rb : nullptr;
        if (all) {
            out->push_back(h);
            // The fraction is not lowered, so hits further away are still reported.
            return m_closestHitFraction;
        }
        // Also serves as the sign of success that raycast() tests. The lower fraction makes Bullet
        // skip whatever lies further away.
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        best = h;
        return r.m_hitFraction;
    }
};

// Collects the colliders that overlap a probe shape, plus the push that frees the probe from the
// deepest overlap.
struct ContactCollector : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* query = nullptr;
    const PhysicsWorld* world = nullptr;
    int ownLayer = -1;         // >= 0: only colliders whose layers collide with it
    bool blockingOnly = false; // skip triggers and bodies that detect no collisions
    std::vector<ColliderEntry*> found;
    // The deepest penetration and the push that resolves it.
    Vec3 push;
    float deepest = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Honours the layer matrix for a mover on ownLayer, on top of the query's mask.
        if (ownLayer >= 0 && !(uint32_t(proxy->m_collisionFilterGroup) & world->layerMask(ownLayer)))
            return false;
        const Actor* a = actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!filter.accepts(a)) return false;
        if (blockingOnly && (a->kind == ActorKind::Trigger || !a->detect)) return false;
        return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Points with a gap are reported too; only real overlap counts.
        if (cp.getDistance() > 0) return 0;
        // The probe can be either of the two objects, so the other side and its child index must
        // be picked to match.
        bool otherIs1 = w0->getCollisionObject() == query;
        const btCollisionObject* other = otherIs1 ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderEntry* e = entryOf(actorOf(other), otherIs1 ? index1 : index0);
        if (!filter.acceptsEntry(e)) return 0;
        // A collider touched at several points is listed once.
        if (std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
        if (cp.getDistance() < deepest) {
            deepest = float(cp.getDistance());
            Vec3 n = fromBt(cp.m_normalWorldOnB); // from body1 towards body0
            // The push points from the other collider to the probe. A distance of -0.2 with normal
            // (0, 1, 0) towards the probe gives (0, 0.2, 0).
            push = (otherIs1 ? n : -n) * -deepest;
        }
        return 0;
    }
};

// Keeps the first hit of a shape swept along a line; used by sphereCast() and the character
// controller.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    const PhysicsWorld* world = nullptr;
    int ownLayer = -1; // >= 0: only colliders whose layers collide with it
    Vec3 motionDir;    // set: ignore hits the motion leaves
    bool blockingOnly = false;
    bool hit = false;
    ColliderEntry* entry = nullptr;
    Vec3 point, normal;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (ownLayer >= 0 && !(uint32_t(proxy->m_collisionFilterGroup) & world->layerMask(ownLayer)))
            return false;
        const Actor* a = actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!filter.accepts(a)) return false;
        if (blockingOnly && (a->kind == ActorKind::Trigger || !a->detect)) return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        ColliderEntry* e = entryOf(actorOf(r.m_hitCollisionObject),
                                   r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!filter.acceptsEntry(e)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Vec3 nn = fromBt(n).normalized();
        // A blocking surface faces the motion. Moving along (1, 0, 0), a wall with normal (-1, 0,
        // 0) gives -1 and stops it, while a floor with normal (0, 1, 0) gives 0 and is ignored, so
        // sliding along it is not blocked.
        if (motionDir != Vec3::zero() && Vec3::dot(nn, motionDir) >= -1e-4f) return m_closestHitFraction;
        // Of two hits at the same fraction the first one stays.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit = true;
        entry = e;
        // Bullet gives this point in world space, in spite of the field's name.
        point = fromBt(r.m_hitPointLocal);
        normal = nn;
        return r.m_hitFraction;
    }
};
} // namespace

bool PhysicsWorld::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers) {
    // Applies pending structural changes first. Transforms moved by code since the last step reach
    // Bullet only in prestep().
    m_impl->sync();
    RayCallback cb;
    cb.filter.mask = layerMask;
    cb.filter.triggers = hitsTriggers(*this, triggers);
    cb.length = std::min(maxDistance, kMaxRayLength);
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (!(cb.length > 0)) return false;
    cb.from = bt(ray.origin);
    // The reported distance is the hit fraction times cb.length, so it is a true distance when the
    // direction has unit length.
    cb.to = bt(ray.origin + ray.direction * cb.length);
    m_impl->world.rayTest(cb.from, cb.to, cb);
    if (!cb.m_collisionObject) return false;
    hit = cb.best;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                                 QueryTriggerInteraction triggers) {
    m_impl->sync();
    std::vector<RaycastHit> out;
    RayCallback cb;
    cb.filter.mask = layerMask;
    cb.filter.triggers = hitsTriggers(*this, triggers);
    // Gathers every accepted hit instead of the nearest one.
    cb.all = true;
    cb.out = &out;
    cb.length = std::min(maxDistance, kMaxRayLength);
    if (!(cb.length > 0)) return out;
    cb.from = bt(ray.origin);
    cb.to = bt(ray.origin + ray.direction * cb.length);
    m_impl->world.rayTest(cb.from, cb.to, cb);
    // Bullet does not report hits by distance. Equal distances fall back to the serial, which
    // makes the order repeatable.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return Access::entry(a.collider)->serial < Access::entry(b.collider)->serial;
    });
    return out;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    m_impl->sync();
    // A radius of zero or less is raised to a tiny one, so the query still works as a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is not added to the world; it only lends its shape and pose to the test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    ContactCollector cb;
    cb.filter.mask = layerMask;
    cb.filter.triggers = hitsTriggers(*this, triggers);
    cb.query = &probe;
    m_impl->world.contactTest(&probe, cb);
    // Ordered by serial, so the same scene gives the same list whatever order Bullet found the
    // colliders in.
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
    std::vector<Collider*> out;
    out.reserve(cb.found.size());
    for (ColliderEntry* e : cb.found)
        out.push_back(e->c);
    return out;
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggerInteraction triggers) {
    m_impl->sync();
    Vec3 dir = direction.normalized();
    float len = std::min(maxDistance, kMaxRayLength);
    // Without a direction or a length there is nothing to sweep.
    if (dir == Vec3::zero() || !(len > 0)) return false;
    btSphereShape sphere(std::max(radius, 1e-4f));
    SweepCallback cb;
    cb.filter.mask = layerMask;
    cb.filter.triggers = hitsTriggers(*this, triggers);
    cb.world = this;
    btTransform from(btQuaternion::getIdentity(), bt(origin)),
        to(btQuaternion::getIdentity(), bt(origin + dir * len));
    m_impl->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.hit) return false;
    hit.point = cb.point;
    hit.normal = cb.normal;
    // The way the sphere's centre travels until it touches, not the distance to the touched point:
    // 0.5 of a length of 10 is 5.
    hit.distance = float(cb.m_closestHitFraction) * len;
    hit.collider = cb.entry->c;
    hit.rigidbody = cb.entry->body ? cb.entry->body->rb : nullptr;
    return true;
}

PhysicsWorld& physics() {
    PhysicsWorld* w = liveSystem<PhysicsWorld>();
    ENG_ASSERT(w, "no physics world exists: create the engine context first");
    return *w;
}

// ---------------------------------------------------------------------------------------------
// Registration

namespace phys {

// Returns null when there is no physics world, for instance during shutdown; the functions below
// have to cope with that.
PhysicsWorld* liveWorld() { return liveSystem<PhysicsWorld>(); }

void colliderEnabled(Collider& c) {
    PhysicsWorld* w = liveWorld();
    // A collider that is already registered keeps its entry.
    if (!w || Access::entry(&c)) return;
    PhysicsWorld::Impl& I = w->impl();
    auto e = std::make_unique<ColliderEntry>();
    e->c = &c;
    e->ref = &c;
    e->serial = I.nextSerial++;
    e->index = I.colliders.size();
    Access::entry(&c) = e.get();
    I.colliders.push_back(std::move(e));
    // Placing waits for the next sync(), so enabling many colliders costs a single pass.
    I.attachDirty = true;
}

// Removes the entry at once. Old pairs that name this collider end without an exit message,
// because its handle is null from here on.
void colliderDisabled(Collider& c) {
    PhysicsWorld* w = liveWorld();
    ColliderEntry* e = Access::entry(&c);
    if (!e) return;
    // Cleared even when no world is left, so the component does not keep a dangling handle.
    Access::entry(&c) = nullptr;
    if (!w) return;
    PhysicsWorld::Impl& I = w->impl();
    I.unplace(e);
    // The body's compound may still hold this shape until the next sync() rebuilds it.
    if (e->shape) I.retired.push_back(std::move(e->shape));
    size_t i = e->index;
    if (i + 1 != I.colliders.size()) {
        I.colliders[i] = std::move(I.colliders.back());
        I.colliders[i]->index = i;
    }
    I.colliders.pop_back();
}

void colliderChanged(Collider& c) {
    PhysicsWorld* w = liveWorld();
    ColliderEntry* e = Access::entry(&c);
    if (!w || !e) return;
    // Has the next sync() unplace and place the collider again, which also picks up a changed
    // trigger flag, material or shape.
    e->replace = true;
    e->shapeDirty = true;
    w->impl().attachDirty = true;
}

void bodyEnabled(Rigidbody& rb) {
    PhysicsWorld* w = liveWorld();
    if (!w || Access::actor(&rb)) return;
    PhysicsWorld::Impl& I = w->impl();
    auto b = std::make_unique<BodyActor>();
    b->kind = ActorKind::Body;
    b->rb = &rb;
    // A body counts as attached to itself, which lets one comparison in the pair filter cover
    // bodies and their triggers.
    b->attached = b.get();
    b->index = I.bodies.size();
    BodyActor* actor = Access::actor(&rb) = b.get();
    I.bodies.push_back(std::move(b));
    I.orderDirty = true;
    I.attachDirty = true;
    // Colliders below may have been static or parts of a body further up.
    for (auto& e : I.colliders)
        e->replace = e->replace || e->c->transform().isChildOf(&rb.transform());
    // Done at once rather than in sync(), because the Rigidbody's methods use the Bullet body as
    // soon as the actor exists. It starts without colliders, on the placeholder shape; sync()
    // brings them in.
    I.rebuildBody(actor);
}

void bodyDisabled(Rigidbody& rb) {
    PhysicsWorld* w = liveWorld();
    BodyActor* b = Access::actor(&rb);
    if (!b) return;
    // Without a world the actor is already gone, so only the handle is cleared.
    if (!w) {
        Access::actor(&rb) = nullptr;
        return;
    }
    w->impl().destroyBody(b);
}

void jointEnabled(CharacterJoint& j) {
    PhysicsWorld* w = liveWorld();
    if (!w || Access::entry(&j)) return;
    PhysicsWorld::Impl& I = w->impl();
    auto e = std::make_unique<JointEntry>();
    e->joint = &j;
    e->index = I.joints.size();
    Access::entry(&j) = e.get();
    I.joints.push_back(std::move(e));
    // Creating the constraint is left to sync(), when both bodies are known to be current.
    I.jointsDirty = true;
}

void jointDisabled(CharacterJoint& j) {
    PhysicsWorld* w = liveWorld();
    JointEntry* e = Access::entry(&j);
    if (!e) return;
    Access::entry(&j) = nullptr;
    if (!w) return;
    PhysicsWorld::Impl& I = w->impl();
    // The constraint must leave the world before its entry is freed below.
    I.removeJoint(e);
    size_t i = e->index;
    if (i + 1 != I.joints.size()) {
        I.joints[i] = std::move(I.joints.back());
        I.joints[i]->index = i;
    }
    I.joints.pop_back();
}

void jointChanged(CharacterJoint& j) {
    PhysicsWorld* w = liveWorld();
    if (!w || !Access::entry(&j)) return;
    // Forces a rebuild even though neither body has changed its generation.
    Access::entry(&j)->dirty = true;
    w->impl().jointsDirty = true;
}

// --- controller support ---

static LooseActor* controllerActor(CharacterController& cc) {
    PhysicsWorld* w = liveWorld();
    if (!w || !Access::entry(&cc)) return nullptr;
    // A controller enabled just now has no actor yet; this places it, and the entry is then read
    // afresh.
    w->impl().sync();
    ColliderEntry* e = Access::entry(&cc);
    return e ? e->loose : nullptr;
}

// Sweeps the controller's upright capsule from one centre to another and reports the first thing
// in its way. It returns false if nothing blocks, if the move is too short to have a direction, or
// if the controller is not registered.
bool sweepController(CharacterController& cc, Vec3 from, Vec3 delta, SweepHit& hit) {
    LooseActor* l = controllerActor(cc);
    float len = delta.length();
    if (!l || len < 1e-6f) return false;
    PhysicsWorld& w = *liveWorld();
    SweepCallback cb;
    cb.filter.triggers = false;
    // The controller's own collision object is still in the world near the start and would block
    // the sweep.
    cb.filter.skip = l;
    cb.world = &w;
    cb.ownLayer = cc.object()->layer();
    cb.motionDir = delta / len;
    cb.blockingOnly = true;
    // A controller's shape is made as a capsule in buildShape(), so the cast to a convex shape
    // holds.
    auto* shape = static_cast<btConvexShape*>(l->entry->shape.get());
    btTransform a(btQuaternion::getIdentity(), bt(from)), b(btQuaternion::getIdentity(), bt(from + delta));
    w.impl().world.convexSweepTest(shape, a, b, cb);
    if (!cb.hit) return false;
    hit.distance = float(cb.m_closestHitFraction) * len;
    hit.point = cb.point;
    hit.normal = cb.normal;
    hit.collider = cb.entry->c;
    return true;
}

// Moves the given centre out of overlapping solids and returns the result; it does not move the
// controller itself. An unregistered controller gets its centre back unchanged.
Vec3 depenetrateController(CharacterController& cc, Vec3 center) {
    LooseActor* l = controllerActor(cc);
    if (!l) return center;
    PhysicsWorld& w = *liveWorld();
    btCollisionObject probe;
    probe.setCollisionShape(l->entry->shape.get());
    // Each round resolves the deepest overlap only, and that push can cause a new one, for example
    // in a corner. Four rounds limit the cost, so some overlap may remain.
    for (int iter = 0; iter < 4; ++iter) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
        ContactCollector cb;
        cb.filter.triggers = false;
        cb.filter.skip = l;
        cb.query = &probe;
        cb.world = &w;
        cb.ownLayer = cc.object()->layer();
        cb.blockingOnly = true;
        w.impl().world.contactTest(&probe, cb);
        // The depth starts at 0, so finding no contact ends the loop as well.
        if (cb.deepest > -1e-4f) break;
        center += cb.push;
    }
    return center;
}

void placeController(CharacterController& cc, Vec3 center) {
    LooseActor* l = controllerActor(cc);
    if (!l) return;
    btTransform pose(btQuaternion::getIdentity(), bt(center));
    l->co->setWorldTransform(pose);
    l->co->setInterpolationWorldTransform(pose);
    // Recording the current transform makes prestep() see no change and leave this pose alone
    // until the transform moves again.
    l->objPos = cc.transform().position();
    l->objRot = cc.transform().rotation();
    if (l->inWorld) liveWorld()->impl().world.updateSingleAabb(l->co);
}

} // namespace phys

// ---------------------------------------------------------------------------------------------
// Component members that need the simulation

SceneObject* Collision::object() const { return collider ? collider->object() : nullptr; }
SceneObject* ControllerColliderHit::object() const { return collider ? collider->object() : nullptr; }
SceneObject* RaycastHit::object() const { return collider ? collider->object() : nullptr; }

Rigidbody* Collider::attachedRigidbody() const {
    if (m_entry) {
        // A body may have been enabled or the hierarchy changed since the last sync, so the link
        // is refreshed before it is read.
        if (PhysicsWorld* w = phys::liveWorld()) w->impl().sync();
        return m_entry && m_entry->body ? m_entry->body->rb : nullptr;
    }
    if (shape() == ColliderShape::Controller) return nullptr;
    // Without a registered collider the hierarchy is searched instead.
    return getComponentInParent<Rigidbody>();
}

// Tests the ray against this one collider. Layers, trigger settings and other colliders in the way
// play no part.
bool Collider::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    PhysicsWorld* w = phys::liveWorld();
    if (!w || !m_entry) return false;
    w->impl().sync();
    ColliderEntry* e = m_entry;
    if (!e || !e->placed || !e->shape) return false;
    float len = std::min(maxDistance, kMaxRayLength);
    if (!(len > 0)) return false;
    struct Single : btCollisionWorld::RayResultCallback {
        RaycastHit best;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            best.normal = fromBt(n).normalized();
            // Holds the bare fraction for now; it is scaled by the ray's length after the test.
            best.distance = float(r.m_hitFraction);
            m_collisionObject = r.m_collisionObject;
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
    } cb;
    btTransform pose = w->impl().colliderWorldTransform(e);
    // A temporary object carrying just this collider's shape, so the other children of a compound
    // cannot be hit.
    btCollisionObject probe;
    probe.setCollisionShape(e->shape.get());
    probe.setWorldTransform(pose);
    btVector3 from = bt(ray.origin), to = bt(ray.origin + ray.direction * len);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &probe, e->shape.get(),
                                    pose, cb);
    if (!cb.m_collisionObject) return false;
    hit = cb.best;
    hit.point = ray.origin + ray.direction * (cb.best.distance * len);
    hit.distance = cb.best.distance * len;
    hit.collider = const_cast<Collider*>(this);
    hit.rigidbody = e->body ? e->body->rb : nullptr;
    return true;
}

// --- Rigidbody ---

static void touchBody(BodyActor* b) {
    // Forcing works on sleeping bodies, while kinematic ones keep their state because Bullet
    // ignores the change when deactivation is disabled.
    if (b && b->body) b->body->activate(true);
}

void Rigidbody::setMass(float mass) {
    ENG_ASSERT(mass > 0, "a rigid body's mass must be above zero");
    m_mass = mass;
    // A kinematic body keeps its zero mass in Bullet; the stored value is applied by
    // configureBody() when it turns dynamic.
    if (m_actor && !m_actor->kinematicInWorld) {
        m_actor->body->setMassProps(mass, bt(m_actor->unitInertia * mass));
        m_actor->body->updateInertiaTensor();
    }
}
void Rigidbody::setDrag(float drag) {
    m_drag = drag;
    if (PhysicsWorld* w = phys::liveWorld(); w && m_actor) w->impl().applyDamping(m_actor);
}
void Rigidbody::setAngularDrag(float drag) {
    m_angularDrag = drag;
    if (PhysicsWorld* w = phys::liveWorld(); w && m_actor) w->impl().applyDamping(m_actor);
}
void Rigidbody::setUseGravity(bool on) {
    m_useGravity = on;
    if (PhysicsWorld* w = phys::liveWorld(); w && m_actor) {
        w->impl().configureBody(m_actor);
        // A sleeping body would not notice that gravity was switched.
        touchBody(m_actor);
    }
}
void Rigidbody::setIsKinematic(bool kinematic) {
    if (kinematic == m_isKinematic) return;
    m_isKinematic = kinematic;
    if (PhysicsWorld* w = phys::liveWorld(); w && m_actor) {
        // Start from the pose the object shows now.
        const Transform& t = transform();
        btTransform pose = m_actor->bodyPoseFor(t.position(), t.rotation());
        m_actor->body->setWorldTransform(pose);
        m_actor->body->setInterpolationWorldTransform(pose);
        // Targets given under the old mode must not be carried out under the new one.
        m_actor->hasMovePos = m_actor->hasMoveRot = false;
        // Makes the next step take its start pose from the transform if the body is now dynamic.
        m_actor->written = false;
        w->impl().configureBody(m_actor);
    }
}
void Rigidbody::setConstraints(RigidbodyConstraints c) {
    m_constraints = c;
    if (PhysicsWorld* w = phys::liveWorld(); w && m_actor) {
        w->impl().configureBody(m_actor);
        // Frozen axes stop at once, like the simulation would keep them.
        btRigidBody* b = m_actor->body.get();
        // The factors were just renewed by configureBody() and are 0 on frozen axes, 1 on the
        // others.
        b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
        b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
    }
}
void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode mode) {
    m_collisionDetection = mode;
    if (PhysicsWorld* w = phys::liveWorld(); w && m_actor) w->impl().configureBody(m_actor);
}
void Rigidbody::setDetectCollisions(bool on) {
    // Re-entering the world drops overlaps, so an unchanged value is ignored.
    if (on == m_detectCollisions) return;
    m_detectCollisions = on;
    if (PhysicsWorld* w = phys::liveWorld(); w && m_actor) {
        m_actor->detect = on;
        w->impl().readd(m_actor);
        // Triggers attached to the body have actors of their own and follow its setting.
        for (auto& l : w->impl().loose)
            if (l->attached == m_actor) {
                l->detect = on;
                w->impl().readd(l.get());
            }
    }
}

Vec3 Rigidbody::velocity() const {
    return m_actor ? fromBt(m_actor->body->getLinearVelocity()) : Vec3::zero();
}
void Rigidbody::setVelocity(Vec3 v) {
    // A kinematic body's velocity comes from its movement and cannot be set.
    if (!m_actor || m_actor->kinematicInWorld) return;
    m_actor->body->setLinearVelocity(bt(v) * m_actor->body->getLinearFactor());
    // Setting zero does not wake a sleeping body, so code that does it each frame lets the body
    // rest.
    if (v != Vec3::zero()) touchBody(m_actor);
}
Vec3 Rigidbody::angularVelocity() const {
    return m_actor ? fromBt(m_actor->body->getAngularVelocity()) : Vec3::zero();
}
void Rigidbody::setAngularVelocity(Vec3 w) {
    if (!m_actor || m_actor->kinematicInWorld) return;
    m_actor->body->setAngularVelocity(bt(w) * m_actor->body->getAngularFactor());
    if (w != Vec3::zero()) touchBody(m_actor);
}
Vec3 Rigidbody::pointVelocity(Vec3 p) const {
    if (!m_actor) return Vec3::zero();
    btRigidBody* b = m_actor->body.get();
    return fromBt(b->getVelocityInLocalPoint(bt(p) - b->getCenterOfMassPosition()));
}

// The simulated pose, which can differ from the transform while interpolation shows an earlier
// one.
Vec3 Rigidbody::position() const { return m_actor ? m_actor->objectPosition() : transform().position(); }
Quat Rigidbody::rotation() const { return m_actor ? m_actor->objectRotation() : transform().rotation(); }
Vec3 Rigidbody::worldCenterOfMass() const {
    return m_actor ? fromBt(m_actor->body->getCenterOfMassPosition()) : transform().position();
}

// Teleports the body at once in Bullet, in the transform and in the interpolation history, keeping
// its rotation and velocity.
void Rigidbody::setPosition(Vec3 p) {
    Transform& t = transform();
    if (!m_actor) {
        t.setPosition(p);
        return;
    }
    Quat r = m_actor->objectRotation();
    btTransform pose = m_actor->bodyPoseFor(p, r);
    m_actor->body->setWorldTransform(pose);
    // Equal transforms tell Bullet that no distance was travelled, so the jump creates no speed.
    m_actor->body->setInterpolationWorldTransform(pose);
    m_actor->hasMovePos = false;
    m_actor->teleported = true;
    t.setPosition(p);
    // The transform is recorded as already known, so the next prestep() does not handle the same
    // move again.
    m_actor->written = true;
    m_actor->writtenPos = t.position();
    m_actor->writtenRot = t.rotation();
    // Both ends of the blend jump along, so the object does not slide visibly from its old place.
    m_actor->prevPos = m_actor->curPos = m_actor->writtenPos;
    touchBody(m_actor);
}
void Rigidbody::setRotation(Quat r) {
    Transform& t = transform();
    if (!m_actor) {
        t.setRotation(r);
        return;
    }
    // The position comes from the simulation and not from the transform, which may show a blended
    // pose.
    Vec3 p = m_actor->objectPosition();
    btTransform pose = m_actor->bodyPoseFor(p, r.normalized());
    m_actor->body->setWorldTransform(pose);
    m_actor->body->setInterpolationWorldTransform(pose);
    m_actor->hasMoveRot = false;
    m_actor->teleported = true;
    t.setRotation(r);
    m_actor->written = true;
    m_actor->writtenPos = t.position();
    m_actor->writtenRot = t.rotation();
    m_actor->prevRot = m_actor->curRot = m_actor->writtenRot;
    touchBody(m_actor);
}
void Rigidbody::movePosition(Vec3 p) {
    // For a kinematic body the target waits for the step, so Bullet sees a movement with speed
    // that pushes others. For a dynamic one this is an immediate teleport.
    if (!m_actor || !m_actor->kinematicInWorld) return setPosition(p);
    m_actor->hasMovePos = true;
    m_actor->movePos = p;
}
void Rigidbody::moveRotation(Quat r) {
    if (!m_actor || !m_actor->kinematicInWorld) return setRotation(r);
    m_actor->hasMoveRot = true;
    m_actor->moveRot = r.normalized();
}

// One rule for both motions: forces and impulses go to Bullet now; accelerations wait for the step
// (a velocity change of acceleration x step, independent of mass); velocity changes apply at once.
static void applyForce(BodyActor* a, Vec3 v, ForceMode mode, bool angular) {
    btRigidBody* b = a->body.get();
    switch (mode) {
    case ForceMode::Force:
        // Forces add up in Bullet and act over the coming step.
        angular ? b->applyTorque(bt(v)) : b->applyCentralForce(bt(v));
        break;
    case ForceMode::Acceleration:
        (angular ? a->pendingAngularAccel : a->pendingAccel) += v;
        break;
    case ForceMode::Impulse:
        // Changes the velocity immediately, divided by mass: an impulse of 10 on a mass of 2 adds
        // 5.
        angular ? b->applyTorqueImpulse(bt(v)) : b->applyCentralImpulse(bt(v));
        break;
    case ForceMode::VelocityChange:
        // The mass plays no part here, and the factor keeps frozen axes still.
        if (angular)
            b->setAngularVelocity(b->getAngularVelocity() + bt(v) * b->getAngularFactor());
        else
            b->setLinearVelocity(b->getLinearVelocity() + bt(v) * b->getLinearFactor());
        break;
    }
    // Bullet does not move a sleeping body, so it is woken whatever the mode was.
    touchBody(a);
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    if (!m_actor || m_actor->kinematicInWorld) return;
    applyForce(m_actor, f, mode, false);
}
// Turns the vector from the body's own axes into world axes.
void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(rotation() * f, mode); }
void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    if (!m_actor || m_actor->kinematicInWorld) return;
    applyForce(m_actor, t, mode, true);
}
void Rigidbody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    if (!m_actor || m_actor->kinematicInWorld) return;
    btRigidBody* b = m_actor->body.get();
    // The lever arm from the centre of mass to the point, in world axes; a point off the centre
    // also makes the body spin.
    btVector3 rel = bt(p) - b->getCenterOfMassPosition();
    float m = m_mass;
    switch (mode) {
    case ForceMode::Force:
        b->applyForce(bt(f), rel);
        break;
    case ForceMode::Acceleration:
        // Multiplying by the mass cancels Bullet's division: 3 on a mass of 2 is a force of 6,
        // which accelerates the centre by 3 again.
        b->applyForce(bt(f * m), rel);
        break;
    case ForceMode::Impulse:
        b->applyImpulse(bt(f), rel);
        break;
    case ForceMode::VelocityChange:
        // The same cancelling as for acceleration, but as an impulse that acts at once.
        b->applyImpulse(bt(f * m), rel);
        break;
    }
    touchBody(m_actor);
}

bool Rigidbody::isSleeping() const {
    // Kinematic bodies are kept active, and a body without an actor does not count as asleep.
    return m_actor && !m_actor->kinematicInWorld && !m_actor->body->isActive();
}
void Rigidbody::wakeUp() { touchBody(m_actor); }
void Rigidbody::sleep() {
    if (m_actor && !m_actor->kinematicInWorld) {
        // Without this the old speed would return when something wakes the body.
        m_actor->body->setLinearVelocity(btVector3(0, 0, 0));
        m_actor->body->setAngularVelocity(btVector3(0, 0, 0));
        m_actor->body->setActivationState(ISLAND_SLEEPING);
    }
}

} // namespace eng
