// Rigid bodies in the simulation: building and configuring them, and Rigidbody's members that act
// on the simulated body (setters, velocities, poses, forces, sleep).
#include "engine/core/log.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/scene/scene_object.h"
#include <algorithm>
#include <cmath>

namespace eng {

// Solves (1 - d)^dt = 1 - drag * dt for d. With drag 1 and a 0.02 s step a body keeps 0.98 of its
// speed per step, so d = 1 - 0.98^50, about 0.64. A drag of 1 / dt or more (50 here) gives d = 1,
// which stops the body within one step.
void PhysicsWorld::Impl::applyDamping(BodyActor* b) {
    // Drag slows by (1 - drag * dt) per step; Bullet damps by (1 - d)^dt.
    float dt = dampingDt > 0 ? dampingDt : 0.02f;
    auto toBullet = [dt](float drag) {
        float perStep = std::max(0.0f, 1.0f - drag * dt);
        return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
    };
    b->body->setDamping(toBullet(b->rb->drag()), toBullet(b->rb->angularDrag()));
}

// Brings the Bullet body in line with the component's settings. It can run again at any time:
// velocities are reset only when the body changes between kinematic and dynamic.
void PhysicsWorld::Impl::configureBody(BodyActor* b) {
    Rigidbody& rb = *b->rb;
    btRigidBody* body = b->body.get();
    bool kinematic = rb.isKinematic();
    bool wasIn = b->inWorld;
    bool kinematicChanged = kinematic != b->kinematicInWorld;
    // Bullet decides when a body is added whether it is one that it moves, so a switch takes the
    // body out first and puts it back at the end, with flags and mass already changed.
    if (wasIn && kinematicChanged) removeFromWorld(b);
    b->kinematicInWorld = kinematic;
    int flags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        body->setMassProps(0, btVector3(0, 0, 0));
        // A kinematic body must not fall asleep, or moves made by code would go unnoticed by the
        // bodies resting on it.
        body->setActivationState(DISABLE_DEACTIVATION);
        if (kinematicChanged) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        }
    } else {
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        // Bullet takes a mass of zero for an immovable body, so a dynamic one keeps at least a
        // tiny mass.
        float m = std::max(rb.mass(), 1e-7f);
        body->setMassProps(m, bt(b->unitInertia * m));
        if (kinematicChanged) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            // Plain setActivationState() does not leave DISABLE_DEACTIVATION, which the kinematic
            // branch sets, so the state has to be forced or the body could never sleep again.
            body->forceActivationState(ACTIVE_TAG);
            body->setDeactivationTime(0);
        }
    }
    body->updateInertiaTensor();
    // Without this flag Bullet overwrites the body's own gravity with the world's whenever the
    // body is added.
    body->setFlags(rb.useGravity() ? body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                   : body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(rb.useGravity() ? bt(gravity) : btVector3(0, 0, 0));
    RigidbodyConstraints c = rb.constraints();
    // Factor per axis: 0 for a frozen one, 1 for a free one. Bullet multiplies velocity changes by
    // it.
    auto free = [c](RigidbodyConstraints f) { return any(c & f) ? 0.0f : 1.0f; };
    body->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                    free(RigidbodyConstraints::FreezePositionY),
                                    free(RigidbodyConstraints::FreezePositionZ)));
    body->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                     free(RigidbodyConstraints::FreezeRotationY),
                                     free(RigidbodyConstraints::FreezeRotationZ)));
    // Every mode but Discrete gets the same sweep. With a minExtent of 0.1 it starts once a body
    // moves more than 0.05 in a step, using a sphere of radius 0.09. A threshold of 0 turns it
    // off.
    if (rb.collisionDetectionMode() != CollisionDetectionMode::Discrete && !b->noShape) {
        body->setCcdMotionThreshold(b->minExtent * 0.5f);
        body->setCcdSweptSphereRadius(b->minExtent * 0.9f);
    } else {
        body->setCcdMotionThreshold(0);
        body->setCcdSweptSphereRadius(0);
    }
    body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    applyDamping(b);
    b->detect = rb.detectCollisions();
    if (wasIn && kinematicChanged) addToWorld(b);
}

// Rebuilds shape, centre of mass and inertia from the attached solids, then creates the Bullet
// body or updates the one there is, and puts it in the world at the object's current pose.
void PhysicsWorld::Impl::rebuildBody(BodyActor* b) {
    Rigidbody& rb = *b->rb;
    const Transform& bt0 = rb.transform();
    Vec3 objPos = bt0.position();
    Quat objRot = bt0.rotation();
    Quat invRot = Quat::inverse(objRot);
    // A fixed order keeps child indices and the rounding of the sums below the same from run to
    // run.
    std::sort(b->solids.begin(), b->solids.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
    float total = 0;
    Vec3 com;
    for (size_t i = 0; i < b->solids.size(); ++i) {
        ColliderEntry* e = b->solids[i];
        e->child = int(i);
        // A changed scale needs a new shape too, since the scale is left out of the relative poses
        // below.
        if (e->shapeDirty || !e->shape || e->scale != e->c->transform().lossyScale()) buildShape(e);
        const Transform& ct = e->c->transform();
        Vec3 centre = ct.transformPoint(e->c->center());
        e->relPos = invRot * (centre - objPos);
        e->relRot = (invRot * ct.rotation()).normalized();
        // Volume serves as mass, as for one uniform density: volumes 1 and 3 at x = 0 and x = 4
        // put the centre at 12 / 4 = 3.
        com += e->relPos * e->volume;
        total += e->volume;
    }
    b->noShape = b->solids.empty();
    // With no volume at all the centre falls back to the object's origin, which also avoids a
    // division by zero.
    b->com = total > 0 ? com / total : Vec3::zero();

    // Inertia per unit mass about the centre of mass (diagonal, products of inertia dropped).
    btMatrix3x3 inertia;
    inertia.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (ColliderEntry* e : b->solids) {
        float m = total > 0 ? e->volume / total : 1;
        btVector3 local;
        e->shape->calculateLocalInertia(m, local);
        btMatrix3x3 R(bt(e->relRot));
        // Turns the collider's diagonal inertia into the body's axes.
        btMatrix3x3 I = R * btMatrix3x3(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z()) * R.transpose();
        btVector3 d = bt(e->relPos - b->com);
        float d2 = float(d.length2());
        // Parallel axis term: what a unit mass at offset d adds. For d = (2, 0, 0) it is 0 about X
        // and 4 about Y and Z.
        btMatrix3x3 par(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                        d2 - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                        d2 - d.z() * d.z());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                inertia[r][c] += I[r][c] + par[r][c] * m;
    }

    btCollisionShape* shape = nullptr;
    bool wasIn = b->inWorld;
    removeFromWorld(b);
    // The body still points at the old compound until setCollisionShape() below, so it is handed
    // to the retired list instead of being freed here. The move also leaves b->compound null,
    // which isCompound relies on further down.
    if (b->compound) retired.push_back(std::move(b->compound));
    if (b->noShape) {
        // A Bullet body needs some shape, so one without solids gets a small sphere.
        if (!b->placeholder) b->placeholder = std::make_unique<btSphereShape>(0.1f);
        shape = b->placeholder.get();
        b->unitInertia = Vec3::one() * 0.025f;
        b->minExtent = 0.1f;
    } else {
        ColliderEntry* only = b->solids.size() == 1 ? b->solids[0] : nullptr;
        // A lone collider that sits unrotated on the centre of mass can be used directly. One that
        // is turned against the body still needs a compound to carry its rotation.
        if (only && (only->relPos - b->com).sqrLength() < 1e-10f &&
            Quat::angle(only->relRot, Quat::identity()) < 1e-3f) {
            shape = only->shape.get();
        } else {
            b->compound = std::make_unique<btCompoundShape>(true, int(b->solids.size()));
            for (ColliderEntry* e : b->solids)
                b->compound->addChildShape(bt(e->relPos - b->com, e->relRot), e->shape.get());
            shape = b->compound.get();
        }
        // Bullet reads an inertia of zero as an axis that cannot turn, hence the floor.
        b->unitInertia = {std::max(float(inertia[0][0]), 1e-6f), std::max(float(inertia[1][1]), 1e-6f),
                          std::max(float(inertia[2][2]), 1e-6f)};
        btVector3 mn, mx;
        // Half the thinnest side of the bounds, for the sweep settings: a 2 x 1 x 0.2 box gives
        // about 0.1.
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        Vec3 ext = fromBt(mx - mn) * 0.5f;
        b->minExtent = std::max(0.01f, std::min(ext.x, std::min(ext.y, ext.z)));
    }

    // Bullet's transform sits at the centre of mass, so this has to follow the update of b->com.
    btTransform pose = b->bodyPoseFor(objPos, objRot);
    if (!b->body) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape, btVector3(0, 0, 0));
        b->body = std::make_unique<btRigidBody>(info);
        b->co = b->body.get();
        b->co->setUserPointer(static_cast<Actor*>(b));
        b->kinematicInWorld = !rb.isKinematic(); // forces the first configuration
        b->body->setWorldTransform(pose);
        // Bullet derives a kinematic body's velocity from the difference between these two
        // transforms, so both are set or a jump would count as motion.
        b->body->setInterpolationWorldTransform(pose);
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
    ++b->generation;
    jointsDirty = true;
    // Also set to the first solid when there are several; isCompound tells the cases apart.
    b->single = b->solids.empty() ? nullptr : b->solids[0];
    b->isCompound = b->compound != nullptr;
    if (wasIn || !b->inWorld) addToWorld(b);
    // Both ends of the interpolation start at the object's pose, so nothing blends in from an
    // older one.
    b->prevPos = b->curPos = objPos;
    b->prevRot = b->curRot = objRot;
}

// Detaches everything that refers to the body, then removes it from the list that owns it. Joints
// go first because a Bullet constraint holds references to its bodies.
void PhysicsWorld::Impl::destroyBody(BodyActor* b) {
    for (auto& j : joints)
        if (j->a == b || j->b == b) {
            removeJoint(j.get());
            j->dirty = true;
        }
    jointsDirty = true;
    removeFromWorld(b);
    for (ColliderEntry* e : b->solids) {
        e->placed = false;
        e->replace = true;
        e->child = -1;
    }
    // Covers every collider that names this body, not just the solids above, so none keeps a
    // pointer to it.
    for (auto& e : colliders)
        if (e->body == b) {
            if (e->placed) unplace(e.get());
            e->body = nullptr;
            e->replace = true;
        }
    attachDirty = orderDirty = true;
    // Last, because the loops above still compare against b.
    bodies.remove(b);
}

namespace phys {

// Creates the actor and stores it in the component. When joining() gives no world, the component
// stays without one, a case the members below check for.
void bodyEnabled(Rigidbody& rb) {
    PhysicsWorld::Impl* I = joining(Access::actor(&rb));
    if (!I) return;
    BodyActor* b = Access::actor(&rb) = I->bodies.add(std::make_unique<BodyActor>());
    b->kind = ActorKind::Body;
    b->rb = &rb;
    b->tf = &rb.transform();
    b->attached = b;
    I->orderDirty = true;
    I->attachDirty = true;
    // Colliders below may have been static or parts of a body further up.
    for (auto& e : I->colliders)
        e->replace = e->replace || e->c->transform().isChildOf(&rb.transform());
    // No colliders are attached yet, so this first build uses the placeholder sphere. Building at
    // once means that m_actor->body exists for any setter called right after.
    I->rebuildBody(b);
}

void bodyDisabled(Rigidbody& rb) {
    leaving(Access::actor(&rb), [](PhysicsWorld::Impl& I, BodyActor* b) { I.destroyBody(b); });
}

} // namespace phys

// Wakes the body and restarts its sleep timer. Null is accepted, which wakeUp() relies on.
static void touchBody(BodyActor* b) {
    if (b && b->body) b->body->activate(true);
}

// Inertia is kept per unit mass, so a new mass only scales it and needs no rebuild. A kinematic
// body keeps zero mass in Bullet; the stored value reaches it through configureBody() when it
// turns dynamic.
void Rigidbody::setMass(float mass) {
    if (!ENG_CHECK(mass > 0, "a rigid body's mass must be above zero")) return;
    m_mass = mass;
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
        // A sleeping body would otherwise stay hanging after gravity is switched on.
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
        // Targets left by movePosition() and moveRotation() belong to the old mode and are
        // dropped.
        m_actor->hasMovePos = m_actor->hasMoveRot = false;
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
        // A velocity of (3, 2, 0) with Y frozen becomes (3, 0, 0).
        b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
        b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
    }
}
void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode mode) {
    m_collisionDetection = mode;
    if (PhysicsWorld* w = phys::liveWorld(); w && m_actor) w->impl().configureBody(m_actor);
}
void Rigidbody::setDetectCollisions(bool on) {
    if (on == m_detectCollisions) return;
    m_detectCollisions = on;
    if (PhysicsWorld* w = phys::liveWorld(); w && m_actor) {
        m_actor->detect = on;
        w->impl().readd(m_actor);
        // Loose actors attached to this body carry their own flag and are re-added one by one.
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
// Ignored, not remembered, without a simulated body or on a kinematic one. Setting zero does not
// wake a sleeping body.
void Rigidbody::setVelocity(Vec3 v) {
    if (!m_actor || m_actor->kinematicInWorld) return;
    m_actor->body->setLinearVelocity(bt(v) * m_actor->body->getLinearFactor());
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
// Bullet wants the offset from the centre of mass in world axes and returns v + w x r: a spin of 2
// rad/s about Y adds a speed of 6 at a point 3 away along X.
Vec3 Rigidbody::pointVelocity(Vec3 p) const {
    if (!m_actor) return Vec3::zero();
    btRigidBody* b = m_actor->body.get();
    return fromBt(b->getVelocityInLocalPoint(bt(p) - b->getCenterOfMassPosition()));
}

// The simulated pose, which can differ from the transform while that shows an interpolated one.
Vec3 Rigidbody::position() const { return m_actor ? m_actor->objectPosition() : transform().position(); }
Quat Rigidbody::rotation() const { return m_actor ? m_actor->objectRotation() : transform().rotation(); }
Vec3 Rigidbody::worldCenterOfMass() const {
    return m_actor ? fromBt(m_actor->body->getCenterOfMassPosition()) : transform().position();
}

// Puts the simulated body at the object pose (p, r) at once. The transform already shows the new
// pose; the next step starts from it rather than taking it for a move by code.
static void teleport(BodyActor* a, Vec3 p, Quat r, const Transform& t) {
    btTransform pose = a->bodyPoseFor(p, r);
    a->body->setWorldTransform(pose);
    a->body->setInterpolationWorldTransform(pose);
    a->teleported = true;
    a->written = true;
    // Noted as the transform reports it, since under a parent that can differ from p and r by
    // rounding.
    a->writtenPos = t.position();
    a->writtenRot = t.rotation();
    touchBody(a);
}

// The transform moves first because teleport() reads it back. Rotation comes from the simulation,
// and an earlier movePosition() target is cancelled.
void Rigidbody::setPosition(Vec3 p) {
    Transform& t = transform();
    t.setPosition(p);
    if (!m_actor) return;
    teleport(m_actor, p, m_actor->objectRotation(), t);
    m_actor->hasMovePos = false;
    // Equal poses keep the interpolation from sliding the object across the jump.
    m_actor->prevPos = m_actor->curPos = m_actor->writtenPos;
}
void Rigidbody::setRotation(Quat r) {
    Transform& t = transform();
    t.setRotation(r);
    if (!m_actor) return;
    teleport(m_actor, m_actor->objectPosition(), r.normalized(), t);
    m_actor->hasMoveRot = false;
    m_actor->prevRot = m_actor->curRot = m_actor->writtenRot;
}
// On a kinematic body this only stores a target, and a later call replaces an earlier one that is
// still waiting. Any other body jumps there at once.
void Rigidbody::movePosition(Vec3 p) {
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
        angular ? b->applyTorque(bt(v)) : b->applyCentralForce(bt(v));
        break;
    case ForceMode::Acceleration:
        (angular ? a->pendingAngularAccel : a->pendingAccel) += v;
        break;
    case ForceMode::Impulse:
        angular ? b->applyTorqueImpulse(bt(v)) : b->applyCentralImpulse(bt(v));
        break;
    case ForceMode::VelocityChange:
        if (angular)
            b->setAngularVelocity(b->getAngularVelocity() + bt(v) * b->getAngularFactor());
        else
            b->setLinearVelocity(b->getLinearVelocity() + bt(v) * b->getLinearFactor());
        break;
    }
    // Bullet does not move a sleeping body, so every mode wakes it, even for a zero vector.
    touchBody(a);
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    if (!m_actor || m_actor->kinematicInWorld) return;
    applyForce(m_actor, f, mode, false);
}
void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(rotation() * f, mode); }
void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    if (!m_actor || m_actor->kinematicInWorld) return;
    applyForce(m_actor, t, mode, true);
}
// Unlike addForce(), the two mass-independent modes are scaled by the mass and go to Bullet right
// away. With mass 2, a velocity change of 3 becomes an impulse of 6, which moves the centre at 3;
// the offset adds spin.
void Rigidbody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    if (!m_actor || m_actor->kinematicInWorld) return;
    btRigidBody* b = m_actor->body.get();
    btVector3 rel = bt(p) - b->getCenterOfMassPosition();
    float m = m_mass;
    switch (mode) {
    case ForceMode::Force:
        b->applyForce(bt(f), rel);
        break;
    case ForceMode::Acceleration:
        b->applyForce(bt(f * m), rel);
        break;
    case ForceMode::Impulse:
        b->applyImpulse(bt(f), rel);
        break;
    case ForceMode::VelocityChange:
        b->applyImpulse(bt(f * m), rel);
        break;
    }
    touchBody(m_actor);
}

// False for a kinematic body and for one without an actor.
bool Rigidbody::isSleeping() const {
    return m_actor && !m_actor->kinematicInWorld && !m_actor->body->isActive();
}
void Rigidbody::wakeUp() { touchBody(m_actor); }
void Rigidbody::sleep() {
    if (m_actor && !m_actor->kinematicInWorld) {
        // Cleared first, or the body would carry on with its old motion when woken.
        m_actor->body->setLinearVelocity(btVector3(0, 0, 0));
        m_actor->body->setAngularVelocity(btVector3(0, 0, 0));
        m_actor->body->setActivationState(ISLAND_SLEEPING);
    }
}

} // namespace eng
