// Joints in the simulation: cone-twist constraints between a body and its connected body (or the world).
#include "engine/physics/bullet/bullet_world.h"
#include <algorithm>

namespace eng {

// The constraint leaves the world before it is freed, because the world holds a plain pointer to
// it. Calling this on an entry without a constraint is harmless.
void PhysicsWorld::Impl::removeJoint(JointEntry* j) {
    if (j->constraint) {
        world.removeConstraint(j->constraint.get());
        j->constraint.reset();
    }
    j->a = j->b = nullptr;
}

// Builds the constraint from the current world poses of the joint's object and its bodies, so the
// pose at build time becomes the rest pose. Returning early leaves the constraint null, and sync()
// tries again the next time joints are marked dirty.
void PhysicsWorld::Impl::buildJoint(JointEntry* j) {
    removeJoint(j);
    CharacterJoint& cj = *j->joint;
    Rigidbody* own = cj.getComponent<Rigidbody>();
    BodyActor* a = own ? Access::actor(own) : nullptr;
    Rigidbody* other = cj.connectedBody.get();
    BodyActor* b = other ? Access::actor(other) : nullptr;
    j->connected = other;
    if (!a || a->shapeDirty || (other && (!b || b->shapeDirty)) || a == b) return; // waits for its bodies
    const Transform& t = cj.transform();
    Vec3 anchor = t.transformPoint(cj.anchor);
    Quat rot = t.rotation();
    Vec3 x = (rot * cj.axis).normalized();
    // A unit vector has squared length 1, so a value under 0.5 means the axis had no usable length
    // and the object's own right axis takes over.
    if (x.sqrLength() < 0.5f) x = rot * Vec3::right();
    Vec3 y = Vec3::projectOnPlane(rot * cj.swingAxis, x).normalized();
    if (y.sqrLength() < 0.5f) y = Vec3::cross(Vec3::forward(), x).normalized();
    if (y.sqrLength() < 0.5f) y = Vec3::cross(Vec3::up(), x).normalized();
    Vec3 z = Vec3::cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    // Bullet's twist range is symmetric: centre it by turning A's frame about the twist axis.
    float lo = std::min(cj.lowTwistLimit, cj.highTwistLimit),
          hi = std::max(cj.lowTwistLimit, cj.highTwistLimit);
    float mid = (lo + hi) * 0.5f, span = (hi - lo) * 0.5f;
    btTransform jointWorld(basis, bt(anchor));
    // With twist limits -20 and 70, mid is 25 and span is 45: A's frame turns by 25 degrees and
    // Bullet then allows 45 either way.
    btTransform jointWorldA = jointWorld * btTransform(btQuaternion(btVector3(1, 0, 0), btRadians(mid)));
    btTransform frameA = a->body->getWorldTransform().inverse() * jointWorldA;
    if (b) {
        btTransform frameB = b->body->getWorldTransform().inverse() * jointWorld;
        j->constraint = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, frameA, frameB);
    } else {
        j->constraint = std::make_unique<btConeTwistConstraint>(*a->body, frameA);
    }
    auto rad = [](float deg) { return btRadians(std::max(deg, 0.5f)); };
    // Bullet: swingSpan1 about the frame's Z, swingSpan2 about its Y.
    j->constraint->setLimit(rad(cj.swing2Limit), rad(cj.swing1Limit), rad(span));
    world.addConstraint(j->constraint.get(), !cj.enableCollision);
    j->a = a;
    j->b = b;
    j->genA = a->generation;
    j->genB = b ? b->generation : 0;
    j->dirty = false;
}


namespace phys {

void jointEnabled(CharacterJoint& j) {
    PhysicsWorld::Impl* I = joining(Access::entry(&j));
    if (!I) return;
    (Access::entry(&j) = I->joints.add(std::make_unique<JointEntry>()))->joint = &j;
    // The constraint itself is made by the next sync(), after the bodies have been rebuilt.
    I->jointsDirty = true;
}

void jointDisabled(CharacterJoint& j) {
    leaving(Access::entry(&j), [](PhysicsWorld::Impl& I, JointEntry* e) {
        // The constraint goes first, while its entry still exists.
        I.removeJoint(e);
        I.joints.remove(e);
    });
}

void jointChanged(CharacterJoint& j) {
    PhysicsWorld* w = liveWorld();
    if (!w || !Access::entry(&j)) return;
    Access::entry(&j)->dirty = true;
    w->impl().jointsDirty = true;
}


} // namespace phys

} // namespace eng
