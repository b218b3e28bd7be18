// Colliders in the simulation: their shapes, and their place in a body or as objects of their own.
#include "engine/physics/bullet/bullet_world.h"
#include "engine/scene/scene_object.h"
#include <algorithm>
#include <cmath>

namespace eng {

// Climbs from the collider's own transform towards the root, so the nearest body wins. A Rigidbody
// that has no actor is passed over and the climb goes on to its ancestors. Controllers get null
// and so never join a body, even under one.
BodyActor* PhysicsWorld::Impl::resolveBody(ColliderEntry* e) {
    if (e->c->shape() == ColliderShape::Controller) return nullptr;
    for (const Transform* t = &e->c->transform(); t; t = t->parent())
        for (auto& comp : t->object()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (BodyActor* b = Access::actor(rb)) return b;
    return nullptr;
}

// Copies the values, so a later edit to the material reaches the contacts only after another call.
void PhysicsWorld::Impl::refreshMaterial(ColliderEntry* e) {
    const PhysicMaterial& m = e->c->materialOrDefault();
    e->bounce = m.bounciness;
    e->staticFriction = m.staticFriction;
    e->dynamicFriction = m.dynamicFriction;
    e->frictionCombine = m.frictionCombine;
    e->bounceCombine = m.bounceCombine;
}

// Bakes the world scale into the dimensions and records it in e->scale. Box, sphere and capsule
// sizes have a floor, so a zero scale still gives a solid with some volume.
void PhysicsWorld::Impl::buildShape(ColliderEntry* e) {
    Collider& c = *e->c;
    Vec3 s = c.transform().lossyScale();
    e->scale = s;
    Vec3 as{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    // Destroying the old shape here would leave that body with a dangling pointer.
    if (e->shape) retired.push_back(std::move(e->shape)); // a body may still hold it until its rebuild
    const float pi = 3.14159265f;
    switch (c.shape()) {
    case ColliderShape::Box: {
        // Half extents, made positive by the absolute scale: size (2, 1, 0) at scale (1, -3, 1)
        // gives (1, 1.5, 0), and the floor then lifts z to 0.001.
        Vec3 h = Vec3::scale(static_cast<BoxCollider&>(c).size(), as) * 0.5f;
        h = Vec3::max(h, Vec3::one() * 1e-3f);
        e->shape = std::make_unique<btBoxShape>(bt(h));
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
        // Bullet's capsule height leaves out the two caps: height 2 with radius 0.5 gives a
        // cylinder of 1, and height 0.8 gives 0, a plain sphere.
        float cyl = std::max(0.0f, h - 2 * r);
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
        std::vector<Vec3> pts = mc.points().empty() ? primitiveHullPoints(mc.mesh()) : mc.points();
        auto hull = std::make_unique<btConvexHullShape>();
        Vec3 mn{1e30f, 1e30f, 1e30f}, mx = -mn;
        for (Vec3 p : pts) {
            // Uses the signed scale, unlike the box, so a negative scale mirrors the hull.
            Vec3 q = Vec3::scale(p, s);
            // The false puts off the bounds update, which then runs once after the loop instead of
            // for every point.
            hull->addPoint(bt(q), false);
            mn = Vec3::min(mn, q);
            mx = Vec3::max(mx, q);
        }
        // With no points the hull becomes a single point at the origin, and the bounds drop their
        // 1e30 starting values.
        if (pts.empty()) {
            hull->addPoint(btVector3(0, 0, 0), false);
            mn = mx = Vec3::zero();
        }
        hull->recalcLocalAabb();
        hull->setMargin(kHullMargin);
        Vec3 ext = Vec3::max(mx - mn, Vec3::one() * 1e-3f);
        // An estimate: 0.6 of the bounding box, so a 1 x 2 x 1 hull counts as 1.2.
        e->volume = ext.x * ext.y * ext.z * 0.6f;
        e->shape = std::move(hull);
        break;
    }
    case ColliderShape::Controller: {
        float r, h;
        static_cast<CharacterController&>(c).worldSize(r, h);
        e->shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        e->volume = 1;
        break;
    }
    }
    e->shapeDirty = false;
}

// The centre offset is scaled, then turned with the object. A controller's position follows that
// turn, but its capsule keeps the identity rotation and stays upright.
void PhysicsWorld::Impl::looseWorldPose(LooseActor* l, Vec3 objPos, Quat objRot, btTransform& out) const {
    Collider& c = *l->entry->c;
    Vec3 centre = Vec3::scale(c.center(), l->entry->tf->lossyScale());
    if (c.shape() == ColliderShape::Controller)
        out = bt(offsetBy(objPos, objRot, centre), Quat::identity());
    else
        out = bt(offsetBy(objPos, objRot, centre), objRot);
}

// The object is out of the world while its shape changes, and returns only if it was there before,
// which is why inWorld is read first.
void PhysicsWorld::Impl::rebuildLoose(LooseActor* l) {
    ColliderEntry* e = l->entry;
    bool was = l->inWorld;
    removeFromWorld(l);
    buildShape(e);
    l->object->setCollisionShape(e->shape.get());
    if (was) addToWorld(l);
}

// Needs e->body resolved beforehand. A solid collider of a body only joins its list and marks the
// body for a rebuild; everything else gets a collision object of its own and enters the world at
// once.
void PhysicsWorld::Impl::place(ColliderEntry* e) {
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
    l->attached = l->kind == ActorKind::Trigger ? e->body : nullptr;
    l->layer = e->layer();
    if (l->kind == ActorKind::Controller)
        l->detect = static_cast<CharacterController*>(e->c)->detectCollisions();
    else if (l->attached)
        l->detect = l->attached->rb->detectCollisions();
    buildShape(e);
    l->object = std::make_unique<btCollisionObject>();
    l->co = l->object.get();
    // Cast to Actor* before it becomes a void*, because actorOf casts it back to exactly that
    // type.
    l->co->setUserPointer(static_cast<Actor*>(l.get()));
    l->co->setCollisionShape(e->shape.get());
    // Without this flag Bullet would not call the contact callback on this object's account, and
    // the cached materials would go unused.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // Overlaps are still detected, but nothing is pushed apart.
    if (l->kind == ActorKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (l->kind == ActorKind::Static)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    else
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    l->co->setCollisionFlags(flags);
    if (l->kind != ActorKind::Static) l->co->setActivationState(DISABLE_DEACTIVATION);
    const Transform& t = e->c->transform();
    l->objPos = t.position();
    l->objRot = t.rotation();
    btTransform pose;
    looseWorldPose(l.get(), l->objPos, l->objRot, pose);
    l->co->setWorldTransform(pose);
    l->co->setInterpolationWorldTransform(pose);
    // The registry takes ownership and l is null from here on. The actor itself stays at the same
    // heap address, so the user pointer remains valid.
    e->loose = loose.add(std::move(l));
    e->placed = true;
    addToWorld(e->loose);
}

void PhysicsWorld::Impl::unplace(ColliderEntry* e) {
    if (!e->placed) return;
    e->placed = false;
    // Tested before e->body, because a trigger attached to a body has both set but was never among
    // the solids.
    if (e->loose) {
        LooseActor* l = e->loose;
        // Must come before the registry's remove, which destroys the collision object.
        removeFromWorld(l);
        loose.remove(l);
        e->loose = nullptr;
    } else if (e->body) {
        std::erase(e->body->solids, e);
        // Until the rebuild, contacts and queries must not reach the leaving collider.
        e->body->single = nullptr;
        e->body->isCompound = false;
        e->body->shapeDirty = bodiesDirty = true;
    }
    e->child = -1;
}


// Needs a placed collider, with either its own object or a body. In a compound the child's local
// transform is applied on top of the body's; a lone shape shares the body's transform.
btTransform PhysicsWorld::Impl::colliderWorldTransform(const ColliderEntry* e) const {
    if (e->loose) return e->loose->co->getWorldTransform();
    const BodyActor* b = e->body;
    if (b->compound && e->child >= 0)
        return b->body->getWorldTransform() * b->compound->getChildTransform(e->child);
    return b->body->getWorldTransform();
}


namespace phys {

// Only registers the entry and does nothing if there is one already. No shape or object is made
// here; attachDirty leaves that to a later sync.
void colliderEnabled(Collider& c) {
    PhysicsWorld::Impl* I = joining(Access::entry(&c));
    if (!I) return;
    ColliderEntry* e = Access::entry(&c) = I->colliders.add(std::make_unique<ColliderEntry>());
    e->c = &c;
    e->tf = &c.transform();
    e->ref = &c;
    // Serials only grow and are not reused, which gives each pair of colliders a stable
    // lower-first key.
    e->serial = I->nextSerial++;
    I->attachDirty = true;
}

// The order matters: unplace takes the collider out of its body or the world, the shape is then
// retired because a compound may still point to it, and last the entry is destroyed.
void colliderDisabled(Collider& c) {
    leaving(Access::entry(&c), [](PhysicsWorld::Impl& I, ColliderEntry* e) {
        I.unplace(e);
        if (e->shape) I.retired.push_back(std::move(e->shape));
        I.colliders.remove(e);
    });
}

// Only sets flags, so several changes before the next sync cost one rebuild.
void colliderChanged(Collider& c) {
    PhysicsWorld* w = liveWorld();
    ColliderEntry* e = Access::entry(&c);
    if (!w || !e) return;
    e->replace = true;
    e->shapeDirty = true;
    w->impl().attachDirty = true;
}


} // namespace phys

Rigidbody* Collider::attachedRigidbody() const {
    if (m_entry) {
        // The attachment may be out of date after a change, so pending structure work is done
        // first; m_entry is then tested again before use.
        if (PhysicsWorld* w = phys::liveWorld()) w->impl().sync();
        return m_entry && m_entry->body ? m_entry->body->rb : nullptr;
    }
    if (shape() == ColliderShape::Controller) return nullptr;
    // Without an entry the answer comes from the hierarchy alone.
    return getComponentInParent<Rigidbody>();
}

} // namespace eng
