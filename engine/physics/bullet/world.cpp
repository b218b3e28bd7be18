// The physics world: adding and removing simulation objects, the structure sync, the step.
#include "engine/scene/world.h"
#include "engine/core/log.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/scene/scene_object.h"
#include <algorithm>

namespace eng {

// Joints go first, because their constraints refer to the bodies. The components can outlive this
// object, so their back pointers are cleared rather than left dangling.
PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints) {
        removeJoint(j.get());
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
    // The callback is a Bullet global, so it is cleared only while it is still ours.
    if (gContactAddedCallback == &phys::contactAdded) gContactAddedCallback = nullptr;
}

// Does nothing if the actor is already in the world, so callers need not check.
void PhysicsWorld::Impl::addToWorld(Actor* a) {
    if (a->inWorld) return;
    a->inWorld = true;
    // One bit for each layer: layer 3 gives 8. The shift is unsigned because layer 31 uses the
    // sign bit of int.
    int group = int(1u << a->layer);
    // A zero mask makes PairFilter refuse every pair with this actor, while the group bit still
    // lets queries see it.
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

void PhysicsWorld::Impl::removeFromWorld(Actor* a) {
    if (!a->inWorld) return;
    a->inWorld = false;
    if (a->kind == ActorKind::Body)
        world.removeRigidBody(static_cast<BodyActor*>(a)->body.get());
    else
        world.removeCollisionObject(a->co);
}

// Brings the simulation up to date with the scene in three stages: colliders to their bodies, then
// body shapes, then joints. The order matters, as the first stage can mark bodies for the second,
// and joints compare the generations of their bodies. With nothing dirty it costs a few
// comparisons, so each query can afford to call it.
void PhysicsWorld::Impl::sync() {
    uint64_t hv = Transform::hierarchyVersion();
    // A change in the hierarchy can give a collider another body and change the depth of bodies,
    // so both the attachments and the write order are reconsidered.
    if (hv != hierarchySeen) {
        hierarchySeen = hv;
        attachDirty = orderDirty = true;
    }
    if (attachDirty) {
        attachDirty = false;
        for (size_t i = 0; i < colliders.size(); ++i) {
            ColliderEntry* e = colliders[i];
            BodyActor* want = resolveBody(e);
            if (want != e->body || e->replace || !e->placed) {
                // Taken out while e->body still names the old body, and placed only once it names
                // the new one.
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
        bodiesDirty = false;
        for (auto& b : bodies)
            if (b->shapeDirty) rebuildBody(b.get());
    }
    if (jointsDirty) {
        jointsDirty = false;
        for (auto& j : joints) {
            JointEntry* je = j.get();
            // Comparing generations catches a joint whose body has changed since the constraint
            // was built. A joint without b is judged by a alone.
            if (je->dirty || !je->constraint || je->a->generation != je->genA ||
                (je->b && je->b->generation != je->genB))
                buildJoint(je);
        }
    }
    // Cleared last, so what was retired stays alive through the rebuilds above.
    retired.clear();
}

// ---------------------------------------------------------------------------------------------
// Step

void PhysicsWorld::Impl::checkScales() {
    // A loose actor is rebuilt on the spot. A body is only marked, so several rescaled colliders
    // cost it one rebuild in the sync that follows.
    for (auto& e : colliders) {
        if (!e->placed) continue;
        if (e->tf->lossyScale() != e->scale) {
            e->shapeDirty = true;
            if (e->loose)
                rebuildLoose(e->loose);
            else if (e->body)
                e->body->shapeDirty = bodiesDirty = true;
        }
    }
}

void PhysicsWorld::Impl::checkScalesAndLayers() {
    // A collider placed since the last look took its scale then, and no world scale changes
    // without a version moving: while neither moves, every collider's scale stands.
    std::pair<uint64_t, uint64_t> versions{Transform::hierarchyVersion(), Transform::scaleVersion()};
    // The exchange stores the new versions and returns the old ones, so one line both compares and
    // remembers them.
    if (std::exchange(scalesSeen, versions) != versions) checkScales();
    // The layer bits are handed to the broadphase when an actor is added, so a new layer takes
    // effect only by entering it again.
    for (auto& l : loose) {
        int layer = l->entry->layer();
        if (layer != l->layer) {
            l->layer = layer;
            readd(l.get());
        }
    }
    for (auto& b : bodies) {
        // The layer of the body's own object counts here, not those of its child colliders.
        int layer = b->rb->object()->layer();
        if (layer != b->layer) {
            b->layer = layer;
            readd(b.get());
        }
    }
}

// Carries the scene's poses into Bullet just before the step. Each actor's transform is compared
// with the pose last recorded, and what differs was moved by code.
void PhysicsWorld::Impl::prestep(float dt) {
    // The damping set on the bodies depends on the step length, so it is worked out again only
    // when that changes.
    if (dt != dampingDt) {
        dampingDt = dt;
        for (auto& b : bodies)
            applyDamping(b.get());
    }
    for (auto& lp : loose) {
        LooseActor* l = lp.get();
        const Transform& t = *l->entry->tf;
        Vec3 p = t.position();
        Quat r = t.rotation();
        if (p == l->objPos && r == l->objRot) continue;
        l->objPos = p;
        l->objRot = r;
        btTransform pose;
        looseWorldPose(l, p, r, pose);
        l->co->setWorldTransform(pose);
        l->co->setInterpolationWorldTransform(pose);
        if (l->inWorld) world.updateSingleAabb(l->co);
    }
    for (auto& bp : bodies) {
        BodyActor* b = bp.get();
        btRigidBody* body = b->body.get();
        const Transform& t = *b->tf;
        // The previous pose stays in Bullet's interpolation transform, and Bullet derives the
        // body's velocity from the difference, so it pushes what it meets. A teleport makes both
        // poses equal, so the jump gives no velocity.
        if (b->kinematicInWorld) {
            Vec3 p = b->hasMovePos ? b->movePos : t.position();
            Quat r = b->hasMoveRot ? b->moveRot : t.rotation();
            body->setWorldTransform(b->bodyPoseFor(p, r));
            if (b->teleported) body->setInterpolationWorldTransform(body->getWorldTransform());
            b->teleported = false;
            b->preStepVelocity = fromBt(body->getLinearVelocity());
            continue;
        }
        Vec3 p = t.position();
        Quat r = t.rotation();
        // The comparison is exact. It works because readBack and interpolate record the very
        // values that the transform returns after a write.
        if (!b->written || p != b->writtenPos || r != b->writtenRot) {
            // Moved by code since the last step: a teleport.
            btTransform pose = b->bodyPoseFor(p, r);
            body->setWorldTransform(pose);
            body->setInterpolationWorldTransform(pose);
            // A sleeping body would otherwise stay asleep at its new place, even in mid-air.
            body->activate(true);
            b->written = true;
            b->writtenPos = p;
            b->writtenRot = r;
            // Both ends of the interpolation move to the new pose, so the body is not shown
            // gliding across the jump.
            b->prevPos = b->curPos = p;
            b->prevRot = b->curRot = r;
        }
        // An acceleration acts for one step and is then cleared: 10 over a dt of 0.02 adds 0.2 to
        // the velocity. The factors keep frozen axes still.
        if (b->pendingAccel != Vec3::zero() || b->pendingAngularAccel != Vec3::zero()) {
            body->setLinearVelocity(body->getLinearVelocity() +
                                    bt(b->pendingAccel * dt) * body->getLinearFactor());
            body->setAngularVelocity(body->getAngularVelocity() +
                                     bt(b->pendingAngularAccel * dt) * body->getAngularFactor());
            b->pendingAccel = b->pendingAngularAccel = Vec3::zero();
            body->activate(true);
        }
        // Taken after the accelerations and before the solver changes it. collectContacts reports
        // this as the velocity at impact.
        b->preStepVelocity = fromBt(body->getLinearVelocity());
    }
}

// Sorts bodies by the number of their ancestors, so parents are written before children: a root
// has depth 0, its grandchild 2. Writing a parent moves what hangs below it, so the reverse order
// would spoil poses already written.
void PhysicsWorld::Impl::sortWriteOrder() {
    orderDirty = false;
    std::vector<std::pair<int, BodyActor*>> depth;
    depth.reserve(bodies.size());
    for (auto& b : bodies) {
        int d = 0;
        b->underBody = false;
        // The depth counts all ancestors, but the search for a body above stops at the first one
        // found. Only a Rigidbody with an actor counts.
        for (const Transform* t = b->rb->transform().parent(); t; t = t->parent(), ++d)
            if (!b->underBody)
                for (auto& c : t->object()->components())
                    if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && Access::actor(rb))
                        b->underBody = true;
        depth.emplace_back(d, b.get());
    }
    // Stable, so bodies of equal depth keep the order of the body list.
    std::stable_sort(depth.begin(), depth.end(), [](auto& x, auto& y) { return x.first < y.first; });
    writeOrder.clear();
    for (auto& [d, b] : depth)
        writeOrder.push_back(b);
}

// Carries the step's results back to the transforms, parents first. Poses below a parent are read
// back in a second pass, after all the writes.
void PhysicsWorld::Impl::writeBack() {
    if (orderDirty) sortWriteOrder();
    bool nested = false; // a body below another was written
    for (BodyActor* b : writeOrder) {
        Transform& t = *b->tf;
        if (b->kinematicInWorld) {
            // A kinematic body follows its transform, so it is written only when a move was
            // requested. The request lasts for one step.
            if (b->hasMovePos || b->hasMoveRot) {
                Vec3 p = b->objectPosition();
                Quat r = b->objectRotation();
                t.setPositionAndRotation(p, r);
                b->hasMovePos = b->hasMoveRot = false;
            }
            continue;
        }
        if (!b->body->isActive()) {
            // With equal ends, interpolation leaves a sleeping body alone.
            b->prevPos = b->curPos;
            b->prevRot = b->curRot;
            // A moving body above carried it along: put it back where it sleeps.
            if (b->underBody && b->written &&
                (t.position() != b->writtenPos || t.rotation() != b->writtenRot)) {
                t.setPositionAndRotation(b->writtenPos, b->writtenRot);
                // Read back rather than kept, since going through the parent can round the pose,
                // and prestep's exact comparison would take the difference for a move by code.
                b->writtenPos = t.position();
                b->writtenRot = t.rotation();
            }
            continue;
        }
        Vec3 p;
        Quat r;
        b->objectPose(p, r);
        t.setPositionAndRotation(p, r);
        if (!t.parent()) {
            readBack(b); // a root's world pose is its own: no later write moves it
            continue;
        }
        b->writtenPos = p;
        b->writtenRot = r;
        b->written = false; // read back below, once every parent has been written
        nested = true;
    }
    if (!nested) return;
    // The tests for kinematic and sleeping bodies are repeated because their written flag can be
    // false without this call having written them.
    for (BodyActor* b : writeOrder)
        if (!b->kinematicInWorld && !b->written && b->body->isActive()) readBack(b);
}

// The pose the transform shows after the write: the next step compares against it to tell moves by
// code, and interpolation runs from the last one to it.
void PhysicsWorld::Impl::readBack(BodyActor* b) {
    const Transform& t = *b->tf;
    b->written = true;
    b->writtenPos = t.position();
    b->writtenRot = t.rotation();
    // The old current pose must move to prev before cur is overwritten.
    b->prevPos = b->curPos;
    b->prevRot = b->curRot;
    b->curPos = b->writtenPos;
    b->curRot = b->writtenRot;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>(*this)) {
    // All bits set: every layer collides with every other until a matrix is given.
    m_layerMask.fill(0xFFFFFFFFu);
    gContactAddedCallback = &contactAdded;
}

PhysicsWorld::~PhysicsWorld() = default;

// The order is fixed. Scale checks mark work for the sync, the sync builds what prestep moves, and
// contacts are gathered after Bullet has moved the bodies. Messages are only queued here.
void PhysicsWorld::step(float dt) {
    Impl& I = *m_impl;
    I.checkScalesAndLayers();
    I.sync();
    I.prestep(dt);
    I.lastDt = dt;
    // With 0 substeps allowed, Bullet takes one step of exactly dt and does not split or
    // accumulate time itself.
    I.world.stepSimulation(dt, 0, dt);
    I.writeBack();
    I.collectContacts();
    // Raised last, because collectContacts stamps its pairs with steps + 1.
    ++I.steps;
}

// Kept apart from the step, so component handlers run when the simulation is not in the middle of
// one.
void PhysicsWorld::deliverMessages() { m_impl->deliver(); }

// Shows bodies between their last two poses: from x = 2 to x = 4, an alpha of 0.25 shows 2.5. Only
// the transforms change; Bullet keeps the simulated pose.
void PhysicsWorld::interpolate(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // Parents must come first here too, as setting a parent's pose moves its children.
    if (m_impl->orderDirty) m_impl->sortWriteOrder();
    for (BodyActor* b : m_impl->writeOrder) {
        if (b->kinematicInWorld || b->rb->interpolation() == RigidbodyInterpolation::None || !b->written)
            continue;
        if (b->prevPos == b->curPos && b->prevRot == b->curRot) continue;
        Transform& t = *b->tf;
        t.setPositionAndRotation(Vec3::lerp(b->prevPos, b->curPos, alpha),
                                 Quat::slerp(b->prevRot, b->curRot, alpha));
        // Records the shown pose as written; otherwise prestep would take it for a teleport and
        // set the body back to it.
        b->writtenPos = t.position();
        b->writtenRot = t.rotation();
    }
}

Vec3 PhysicsWorld::gravity() const { return m_impl->gravity; }
void PhysicsWorld::setGravity(Vec3 g) {
    m_impl->gravity = g;
    m_impl->world.setGravity(bt(g));
    for (auto& b : m_impl->bodies)
        if (b->rb->useGravity()) {
            b->body->setGravity(bt(g));
            // A sleeping body would not feel the new gravity until something woke it.
            b->body->activate(true);
        }
}

// Masks are given to the broadphase when an actor is added, so all actors enter again under the
// new matrix.
void PhysicsWorld::setLayerMatrix(const Layers& layers) {
    m_layerMask = layers.collisionMask;
    for (auto& l : m_impl->loose)
        m_impl->readd(l.get());
    for (auto& b : m_impl->bodies)
        m_impl->readd(b.get());
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (!ENG_CHECK(a >= 0 && a < 32 && b >= 0 && b < 32, "layers are 0..31")) return;
    // Without a change there is no need to make the objects enter again.
    if (getIgnoreLayerCollision(a, b) == ignore) return;
    if (ignore) {
        // The matrix is kept symmetric, since PairFilter wants both sides to agree. Ignoring 2 and
        // 5 clears bit 5 in the mask of 2 and bit 2 in the mask of 5.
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
    // A joint whose constraint has not been built yet is left out.
    for (auto& j : m_impl->joints)
        if (j->constraint) ++s.joints;
    for (const PairRecord& p : m_impl->pairs.records())
        (p.trigger ? s.triggerPairs : s.contactPairs)++;
    s.steps = m_impl->steps;
    return s;
}

// For callers that need a world: it asserts that one exists. Code that may run without one uses
// phys::liveWorld and checks for null.
PhysicsWorld& physics() {
    PhysicsWorld* w = liveSystem<PhysicsWorld>();
    ENG_ASSERT(w, "no physics world exists: create the engine context first");
    return *w;
}

namespace phys {
PhysicsWorld* liveWorld() { return liveSystem<PhysicsWorld>(); }
} // namespace phys

} // namespace eng
