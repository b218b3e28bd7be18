#pragma once
// The Bullet backend's private header: every Bullet type of the engine lives in this folder, and
// the files here share what this header declares. Engine code outside it reaches the simulation
// through physics_world.h and physics_internal.h only.
//
// Mapping: a Rigidbody is one btRigidBody whose shape is its solid colliders (one shape, or a
// compound around the centre of mass). Static colliders, triggers and character controllers are
// one btCollisionObject each; a trigger attached to a body follows its transform like a static
// collider would, and the body's id decides the message rules. Engine vectors map to Bullet's
// component for component (Bullet does not care about handedness).
//
// The files: world.cpp (the world, structure sync and the step), colliders.cpp (shapes and
// placement), bodies.cpp (bodies and Rigidbody's simulation side), joints.cpp, contacts.cpp
// (contact pairs and message delivery), queries.cpp (rays, overlaps, sweeps, controller moves).
#include "engine/physics/bullet/pair_table.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

namespace phys {
inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline btTransform bt(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }
// Every component +0 (not -0): such an offset rotates to +0 again whatever the rotation, so the
// rotation can be skipped while the sum stays (adding +0 still turns a -0 into +0).
inline bool isPlusZero(Vec3 v) {
    return std::bit_cast<uint32_t>(v.x) == 0 && std::bit_cast<uint32_t>(v.y) == 0 && std::bit_cast<uint32_t>(v.z) == 0;
}
inline Vec3 offsetBy(Vec3 p, Quat r, Vec3 offset) { return p + (isPlusZero(offset) ? Vec3::zero() : r * offset); }

// Contacts closer than this count as touching (Bullet keeps points a little apart, too).
constexpr float kContactOffset = 0.01f;
// Below this tangential speed a new contact uses static friction.
constexpr float kStaticFrictionSpeed = 0.05f;
constexpr float kHullMargin = 0.01f;
constexpr float kSleepLinear = 0.15f;
constexpr float kSleepAngular = 0.15f;
constexpr float kMaxRayLength = 1e5f;

enum class ActorKind : uint8_t { Body, Static, Trigger, Controller };

struct BodyActor;
struct ColliderEntry;

struct Actor {
    ActorKind kind = ActorKind::Static;
    btCollisionObject* co = nullptr;
    int layer = 0;
    bool inWorld = false;
    bool noShape = false; // a body without solid colliders: it collides with nothing
    bool detect = true;
    bool isCompound = false;         // a body of several shapes: contacts name the child
    BodyActor* attached = nullptr;   // a body: itself; a trigger: the body it moves with
    ColliderEntry* single = nullptr; // the collider when not compound
    virtual ~Actor() = default;
    bool isDynamic() const;
};

struct ColliderEntry {
    Collider* c = nullptr;
    Transform* tf = nullptr; // c's; kept here for the per-step walks
    Ref<Collider> ref;
    uint64_t serial = 0;
    size_t index = 0;                   // in Impl::colliders
    BodyActor* body = nullptr;          // attached body
    struct LooseActor* loose = nullptr; // own simulation object (static, trigger, controller)
    int child = -1;                     // index among the body's solid colliders
    bool placed = false;
    bool replace = true; // placement must be redone (trigger flag, body, first time)
    bool shapeDirty = true;
    std::unique_ptr<btCollisionShape> shape;
    Vec3 scale{1e30f, 0, 0};
    Vec3 relPos; // centre relative to the body's object, in its rotation frame
    Quat relRot;
    float volume = 1;
    bool isTrigger = false;
    // Material, cached for the contact callback.
    float bounce = 0, staticFriction = 0.6f, dynamicFriction = 0.6f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    int layer() const { return c->object()->layer(); }
};

struct LooseActor : Actor {
    ColliderEntry* entry = nullptr;
    std::unique_ptr<btCollisionObject> object;
    size_t index = 0;
    Vec3 objPos{1e30f, 0, 0};
    Quat objRot;
};

struct BodyActor : Actor {
    Rigidbody* rb = nullptr;
    Transform* tf = nullptr; // rb's; kept here for the per-step walks
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::vector<ColliderEntry*> solids;
    size_t index = 0;
    bool shapeDirty = true;
    bool kinematicInWorld = false;
    Vec3 com; // centre of mass in the object's rotation frame, world units
    Vec3 unitInertia{1, 1, 1};
    uint32_t generation = 0;
    float minExtent = 0.1f;
    bool hasMovePos = false, hasMoveRot = false, teleported = false;
    Vec3 movePos;
    Quat moveRot;
    bool written = false;
    Vec3 writtenPos;
    Quat writtenRot;
    Vec3 prevPos, curPos;
    Quat prevRot, curRot;
    Vec3 preStepVelocity;
    Vec3 pendingAccel, pendingAngularAccel;
    bool underBody = false; // another body sits above it in the hierarchy

    Vec3 objectPosition() const {
        const btTransform& t = body->getWorldTransform();
        if (com == Vec3::zero()) return fromBt(t.getOrigin());
        return fromBt(t.getOrigin()) - fromBt(t.getRotation()) * com;
    }
    Quat objectRotation() const { return fromBt(body->getWorldTransform().getRotation()); }
    void objectPose(Vec3& p, Quat& r) const {
        const btTransform& t = body->getWorldTransform();
        r = fromBt(t.getRotation());
        p = fromBt(t.getOrigin());
        if (!isPlusZero(com)) p -= r * com; // subtracting +0 leaves the origin as it is
    }
    btTransform bodyPoseFor(Vec3 objPos, Quat objRot) const { return bt(offsetBy(objPos, objRot, com), objRot); }
};

inline bool Actor::isDynamic() const {
    return kind == ActorKind::Body && !static_cast<const BodyActor*>(this)->kinematicInWorld;
}

struct JointEntry {
    CharacterJoint* joint = nullptr;
    size_t index = 0;
    std::unique_ptr<btConeTwistConstraint> constraint;
    BodyActor* a = nullptr;
    BodyActor* b = nullptr;
    uint32_t genA = 0, genB = 0;
    Rigidbody* connected = nullptr;
    bool dirty = true;
};

// The components keep their simulation handles private; the backend reaches them here.
struct Access {
    static BodyActor*& actor(Rigidbody* r) { return r->m_actor; }
    static ColliderEntry*& entry(Collider* c) { return c->m_entry; }
    static ColliderEntry* entry(const Collider* c) { return c->m_entry; }
    static JointEntry*& entry(CharacterJoint* j) { return j->m_entry; }
};

// The entries of one kind, owned here. Each entry keeps its index in the list, so one leaves by
// swapping the last entry into its place, and the list stays packed for the per-step walks.
template <class T> class Registry {
public:
    T* add(std::unique_ptr<T> entry) {
        entry->index = m_entries.size();
        return m_entries.emplace_back(std::move(entry)).get();
    }
    // Destroys the entry.
    void remove(T* entry) {
        size_t i = entry->index;
        if (i + 1 != m_entries.size()) {
            m_entries[i] = std::move(m_entries.back());
            m_entries[i]->index = i;
        }
        m_entries.pop_back();
    }
    size_t size() const { return m_entries.size(); }
    T* operator[](size_t i) const { return m_entries[i].get(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<std::unique_ptr<T>> m_entries;
};

inline Actor* actorOf(const btCollisionObject* co) {
    return co ? static_cast<Actor*>(co->getUserPointer()) : nullptr;
}

// The collider a contact or query result refers to: a body's compound reports the child index.
inline ColliderEntry* entryOf(Actor* a, int childIndex) {
    if (!a) return nullptr;
    if (!a->isCompound) return a->single;
    auto* b = static_cast<BodyActor*>(a);
    if (childIndex < 0 || size_t(childIndex) >= b->solids.size()) return b->single;
    return b->solids[size_t(childIndex)];
}

// Per-contact materials: Bullet asks this for every new or refreshed contact point. Every object
// asks for it, even where both materials are the default: the contacts that continuous collision
// predicts never reach it and take Bullet's product of the objects' own frictions, which giving
// default objects frictions whose product is the default would change.
bool contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                  const btCollisionObjectWrapper* w1, int, int index1);

} // namespace phys

using namespace phys;

struct PairFilter : btOverlapFilterCallback {
    PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

enum class EventType { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };
struct PhysicsEvent {
    EventType type;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    Vec3 velA, velB;
    std::vector<ContactPoint> contacts; // as seen from a
};

using PairKey = std::pair<uint64_t, uint64_t>; // the colliders' serials, lower first

// A manifold (or, for compounds, one point of it) found touching after a step.
struct TouchRecord {
    uint64_t lo, hi;
    ColliderEntry* a; // lower serial
    ColliderEntry* b;
    const btPersistentManifold* manifold;
    int point; // -1: every touching point of the manifold
    bool aIsBody0;
    bool trigger;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& s)
        : self(s), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        filter.world = &s;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        world.getDispatchInfo().m_useContinuous = true;
    }
    ~Impl();

    PhysicsWorld& self;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    PairFilter filter;
    Vec3 gravity{0, -9.81f, 0};

    Registry<ColliderEntry> colliders;
    Registry<BodyActor> bodies;
    Registry<LooseActor> loose;
    Registry<JointEntry> joints;
    uint64_t nextSerial = 1;
    bool attachDirty = true;
    bool jointsDirty = true;
    bool bodiesDirty = true; // some body's shapeDirty is set
    bool orderDirty = true;
    std::vector<BodyActor*> writeOrder; // parents before children: a parent's write moves its children
    uint64_t hierarchySeen = ~0ull;
    std::pair<uint64_t, uint64_t> scalesSeen{~0ull, ~0ull}; // the transform versions at the last scale check
    float dampingDt = 0;
    float lastDt = 0.02f;
    uint64_t steps = 0;

    std::vector<std::unique_ptr<btCollisionShape>> retired; // freed once no Bullet object uses them
    PairTable pairs;                                          // touching after the last step
    std::vector<TouchRecord> entering, touchScratch;          // this step's touches of new pairs, and room to sort them
    std::vector<std::pair<PairKey, PhysicsEvent>> leaving;   // this step's exits, to be sorted
    std::vector<PhysicsEvent> events;

    // --- structure ---
    void addToWorld(Actor* a);
    void removeFromWorld(Actor* a);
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
    void destroyBody(BodyActor* b); // its Rigidbody has let go of it already
    void removeJoint(JointEntry* j);
    void buildJoint(JointEntry* j);
    void sync();
    void refreshMaterial(ColliderEntry* e);

    // --- step ---
    void checkScales();
    void checkScalesAndLayers();
    void prestep(float dt);
    void writeBack();
    void readBack(BodyActor* b);
    void sortWriteOrder();
    void collectContacts();
    void deliver();

    btTransform colliderWorldTransform(const ColliderEntry* e) const;
    bool layerAllows(const ColliderEntry* e, uint32_t mask) const { return (mask >> e->layer()) & 1u; }
};

namespace phys {

// The live world's backend for a component entering the simulation (`link` is its entry or
// actor), or null when no world runs or the component is in already.
template <class T> PhysicsWorld::Impl* joining(const T* link) {
    PhysicsWorld* w = liveWorld();
    return w && !link ? &w->impl() : nullptr;
}

// A component leaving the simulation: it forgets its entry at once, and the live world's backend
// drops the entry (without a world, its entries went with it).
template <class T, class Drop> void leaving(T*& link, Drop&& drop) {
    T* entry = std::exchange(link, nullptr);
    if (PhysicsWorld* w = liveWorld(); w && entry) drop(w->impl(), entry);
}

} // namespace phys


} // namespace eng
