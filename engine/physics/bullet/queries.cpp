// Queries: rays, sphere overlaps and sweeps against the simulation, and the sweeps and contact tests
// that move character controllers.
#include "engine/physics/bullet/bullet_world.h"
#include "engine/scene/scene_object.h"
#include <algorithm>

namespace eng {

namespace {
// The call's own choice wins; only UseGlobal falls back to the world's queriesHitTriggers, which
// is read anew for each query, so a change to it shows in the next one.
bool hitsTriggers(const PhysicsWorld& w, QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? w.queriesHitTriggers
                                                   : q == QueryTriggerInteraction::Collide;
}

// Filters in two stages. acceptsProxy judges a whole collision object before Bullet tests its
// shape, and acceptsEntry judges the single collider that was hit. A body can carry colliders of
// several layers, so its layer mask can be settled only in the second stage.
struct QueryFilter {
    uint32_t mask = kAllLayers;
    bool triggers = true;
    const Actor* skip = nullptr;
    uint32_t blocks = kAllLayers; // only colliders of these layers (a controller's: those its own collides with)
    bool blockingOnly = false;    // skip triggers and bodies that detect no collisions
    // Every layer passes the mask: the collider's layer need not be looked up.
    bool inMask(const ColliderEntry* e) const { return mask == kAllLayers || ((mask >> e->layer()) & 1u); }
    // A loose actor has one collider, so its layer is settled here and spares the shape test. A
    // Body passes whatever its layer, and acceptsEntry decides for each collider hit.
    bool accepts(const Actor* a) const {
        if (!a || a == skip || a->noShape) return false;
        if (a->kind == ActorKind::Trigger && !triggers) return false;
        if (a->kind != ActorKind::Body && !inMask(static_cast<const LooseActor*>(a)->entry)) return false;
        return true;
    }
    // The group bit is the actor's layer, as addToWorld sets it. The proxy's own mask is not
    // consulted, so a body that detects no collisions is still found by queries unless
    // blockingOnly is set. accepts must run before the last line, because it turns away a null
    // actor.
    bool acceptsProxy(const btBroadphaseProxy* proxy) const {
        if (!(uint32_t(proxy->m_collisionFilterGroup) & blocks)) return false;
        const Actor* a = actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!accepts(a)) return false;
        return !blockingOnly || (a->kind != ActorKind::Trigger && a->detect);
    }
    bool acceptsEntry(const ColliderEntry* e) const { return e && inMask(e); }
};

// Works in two modes. In closest mode each accepted hit shortens the ray, so the last one accepted
// is the nearest, and m_collisionObject tells the caller that there was one. With `all` set, each
// accepted hit goes to `out` and the ray keeps its length.
struct RayCallback : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    float length = 0;
    bool all = false;
    std::vector<RaycastHit>* out = nullptr;
    RaycastHit best;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsProxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Actor* a = actorOf(r.m_collisionObject);
        // Hits on simple shapes can come without shape info; -1 then stands for no child index.
        ColliderEntry* e = entryOf(a, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        // Returning the fraction unchanged leaves the ray unclipped, so a refused collider does
        // not hide one behind it.
        if (!filter.acceptsEntry(e)) return m_closestHitFraction;
        RaycastHit h;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        h.normal = fromBt(n).normalized();
        // The fraction runs from 0 at the origin to 1 at the ray's end: 0.25 of a length of 40
        // gives 10. This is a world distance only if the ray's direction has unit length, since
        // the end point is origin + direction * length.
        h.distance = float(r.m_hitFraction) * length;
        h.point = fromBt(from.lerp(to, r.m_hitFraction));
        h.collider = e->c;
        h.rigidbody = e->body ? e->body->rb : nullptr;
        if (all) {
            out->push_back(h);
            return m_closestHitFraction;
        }
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        best = h;
        return r.m_hitFraction;
    }
};

// Serves two users in one pass: overlapSphere reads `found`, the distinct colliders touched, and
// depenetrateController reads `push`, the way out of the deepest contact.
struct ContactCollector : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* query = nullptr;
    std::vector<ColliderEntry*> found;
    // The deepest penetration and the push that resolves it.
    Vec3 push;
    float deepest = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsProxy(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance is a gap, not an overlap. A distance of exactly 0 still counts as
        // touching.
        if (cp.getDistance() > 0) return 0;
        // Bullet may hand over the query object as either side, so the other side, its child index
        // and the sign of the normal all depend on this.
        bool otherIs1 = w0->getCollisionObject() == query;
        const btCollisionObject* other = otherIs1 ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderEntry* e = entryOf(actorOf(other), otherIs1 ? index1 : index0);
        if (!filter.acceptsEntry(e)) return 0;
        // One collider can give several contact points, and it must be listed once.
        if (std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
        // Distances are negative inside, and `deepest` starts at 0. After points at -0.02 and
        // -0.05 it is -0.05, and push is 0.05 long.
        if (cp.getDistance() < deepest) {
            deepest = float(cp.getDistance());
            Vec3 n = fromBt(cp.m_normalWorldOnB); // from body1 towards body0
            // The push must lead the query object away from the other one. The normal does so
            // already when the query is body0; otherwise it is turned round.
            push = (otherIs1 ? n : -n) * -deepest;
        }
        return 0;
    }
};

// Keeps the nearest accepted hit of a moving convex shape. Refused hits return the old fraction,
// so the sweep goes on to what lies beyond them.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    Vec3 motionDir; // set: ignore hits the motion leaves
    bool hit = false;
    ColliderEntry* entry = nullptr;
    Vec3 point, normal;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsProxy(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        ColliderEntry* e = entryOf(actorOf(r.m_hitCollisionObject),
                                   r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!filter.acceptsEntry(e)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Vec3 nn = fromBt(n).normalized();
        // Drops surfaces that the motion runs along or away from; otherwise a controller standing
        // on the floor would be stopped by it at once. Moving along (1,0,0) over a floor with
        // normal (0,1,0) gives a dot of 0 and is ignored; moving 45 degrees down into it gives
        // about -0.71 and counts.
        if (motionDir != Vec3::zero() && Vec3::dot(nn, motionDir) >= -1e-4f) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit = true;
        entry = e;
        // Despite its name, Bullet gives this point in world space for convex sweeps.
        point = fromBt(r.m_hitPointLocal);
        normal = nn;
        return r.m_hitFraction;
    }
};
} // namespace

// Returns the nearest hit and leaves `hit` untouched on a miss. The sync comes first so that
// structural changes made since the last step are already in the simulation.
bool PhysicsWorld::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers) {
    m_impl->sync();
    RayCallback cb;
    cb.filter.mask = layerMask;
    cb.filter.triggers = hitsTriggers(*this, triggers);
    // An infinite maxDistance is cut to kMaxRayLength, which keeps the end point finite. The
    // negated test below also refuses NaN, which std::min passes through here.
    cb.length = std::min(maxDistance, kMaxRayLength);
    if (!(cb.length > 0)) return false;
    cb.from = bt(ray.origin);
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
    cb.all = true;
    cb.out = &out;
    cb.length = std::min(maxDistance, kMaxRayLength);
    if (!(cb.length > 0)) return out;
    cb.from = bt(ray.origin);
    cb.to = bt(ray.origin + ray.direction * cb.length);
    m_impl->world.rayTest(cb.from, cb.to, cb);
    // Bullet reports hits in the order of its own traversal. Sorting by distance, then by serial,
    // gives equal distances a fixed order.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return Access::entry(a.collider)->serial < Access::entry(b.collider)->serial;
    });
    return out;
}

// Tests a temporary object that is not added to the world, so the query leaves no trace in the
// simulation.
std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    m_impl->sync();
    // A zero or negative radius becomes a tiny sphere, so the call then acts as a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    ContactCollector cb;
    cb.filter.mask = layerMask;
    cb.filter.triggers = hitsTriggers(*this, triggers);
    cb.query = &probe;
    m_impl->world.contactTest(&probe, cb);
    // Ordered by serial, so the result does not depend on the order in which Bullet finds the
    // contacts.
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
    std::vector<Collider*> out;
    out.reserve(cb.found.size());
    for (ColliderEntry* e : cb.found)
        out.push_back(e->c);
    return out;
}

// Unlike raycast, this normalizes the direction itself, so its length does not matter; a zero
// direction finds nothing.
bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggerInteraction triggers) {
    m_impl->sync();
    Vec3 dir = direction.normalized();
    float len = std::min(maxDistance, kMaxRayLength);
    if (dir == Vec3::zero() || !(len > 0)) return false;
    btSphereShape sphere(std::max(radius, 1e-4f));
    SweepCallback cb;
    cb.filter.mask = layerMask;
    cb.filter.triggers = hitsTriggers(*this, triggers);
    btTransform from(btQuaternion::getIdentity(), bt(origin)),
        to(btQuaternion::getIdentity(), bt(origin + dir * len));
    m_impl->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.hit) return false;
    hit.point = cb.point;
    hit.normal = cb.normal;
    // This is how far the sphere's centre travels before touching, not the distance to hit.point:
    // a fraction of 0.5 over a length of 6 gives 3.
    hit.distance = float(cb.m_closestHitFraction) * len;
    hit.collider = cb.entry->c;
    hit.rigidbody = cb.entry->body ? cb.entry->body->rb : nullptr;
    return true;
}


namespace phys {

// --- controller support ---

ControllerQuery controllerQuery(CharacterController& cc) {
    // Starts out empty. A caller without a world or a simulated controller gets it back with a
    // null actor, which the three functions below take as nothing to do.
    ControllerQuery q;
    PhysicsWorld* w = liveWorld();
    if (!w || !Access::entry(&cc)) return q;
    w->impl().sync();
    // Read again after the sync, which may have placed the collider anew and so changed its loose
    // actor.
    ColliderEntry* e = Access::entry(&cc);
    if (!e || !e->loose) return q;
    q.actor = e->loose;
    q.world = w;
    // Taken from the controller's own layer, so its sweeps are blocked by the layers that the
    // collision matrix lets it touch.
    q.blocks = w->layerMask(cc.object()->layer());
    return q;
}

// Does not sync; it relies on controllerQuery having done so just before. The query holds a plain
// pointer to the actor and must not be kept past the actor's life.
bool sweepController(const ControllerQuery& q, Vec3 from, Vec3 delta, SweepHit& hit) {
    float len = delta.length();
    // Also guards the division by len below.
    if (!q.actor || len < 1e-6f) return false;
    SweepCallback cb;
    cb.filter.triggers = false;
    cb.filter.skip = q.actor;
    cb.filter.blocks = q.blocks;
    cb.filter.blockingOnly = true;
    cb.motionDir = delta / len;
    // The cast is unchecked, so a controller's shape must be convex. Both poses have no rotation:
    // the shape stays upright.
    auto* shape = static_cast<btConvexShape*>(q.actor->entry->shape.get());
    btTransform a(btQuaternion::getIdentity(), bt(from)), b(btQuaternion::getIdentity(), bt(from + delta));
    q.world->impl().world.convexSweepTest(shape, a, b, cb);
    if (!cb.hit) return false;
    hit.distance = float(cb.m_closestHitFraction) * len;
    hit.point = cb.point;
    hit.normal = cb.normal;
    hit.collider = cb.entry->c;
    return true;
}

// Resolves the deepest overlap, then tests again from the new place. In a corner of two
// perpendicular walls, overlapped by 0.03 and 0.01, the first pass moves out by 0.03, the second
// by 0.01, and the third finds nothing and stops. After four passes it returns what it has, even
// if some overlap remains.
Vec3 depenetrateController(const ControllerQuery& q, Vec3 center) {
    if (!q.actor) return center;
    btCollisionObject probe;
    probe.setCollisionShape(q.actor->entry->shape.get());
    for (int iter = 0; iter < 4; ++iter) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
        // Made anew in each pass, so the depth and push of the last position do not carry over.
        ContactCollector cb;
        cb.filter.triggers = false;
        cb.filter.skip = q.actor;
        cb.query = &probe;
        cb.filter.blocks = q.blocks;
        cb.filter.blockingOnly = true;
        q.world->impl().world.contactTest(&probe, cb);
        // Overlaps shallower than 1e-4 count as resolved, so rounding does not use up the passes.
        if (cb.deepest > -1e-4f) break;
        center += cb.push;
    }
    return center;
}

// Call it after the transform has been written. It records the transform's pose as already seen,
// so prestep does not take the controller's own move for a change and place it again.
void placeController(const ControllerQuery& q, CharacterController& cc, Vec3 center) {
    LooseActor* l = q.actor;
    if (!l) return;
    btTransform pose(btQuaternion::getIdentity(), bt(center));
    l->co->setWorldTransform(pose);
    l->co->setInterpolationWorldTransform(pose);
    l->objPos = cc.transform().position();
    l->objRot = cc.transform().rotation();
    // Refreshes the broadphase box at once, so queries made before the next step find the
    // controller in its new place.
    if (l->inWorld) q.world->impl().world.updateSingleAabb(l->co);
}


} // namespace phys

// Tests this collider alone, whatever its layer or trigger state and whatever stands in front of
// it. Its shape is tested at its own world pose, even when it is part of a body.
bool Collider::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    PhysicsWorld* w = phys::liveWorld();
    if (!w || !m_entry) return false;
    w->impl().sync();
    // The entry is read again because the sync may have changed what the first check saw.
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
            // Holds the fraction for now; the end of the function multiplies it by the length. A
            // fraction of 0.5 on a ray of length 8 becomes 4.
            best.distance = float(r.m_hitFraction);
            m_collisionObject = r.m_collisionObject;
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
    } cb;
    btTransform pose = w->impl().colliderWorldTransform(e);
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

} // namespace eng
