// The ragdoll parts of an avatar: a kinematic body on each major bone, a capsule around it and a
// cone-twist joint to the parent body. While the fighter lives the bodies follow the animated
// bones; the game makes them dynamic (and switches the animator off) to let the body fall.
#include "engine/anim/avatar.h"
#include "engine/scene/scene_object.h"

#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace eng {

namespace {
struct RagdollBone {
    HumanBone bone;
    HumanBone connectTo; // Count: the root body
    float massShare;
    // Joint limits, degrees: twist about the bone, swing1 forwards and back, swing2 sideways.
    float lowTwist, highTwist, swing1, swing2;
};
using B = HumanBone;
constexpr RagdollBone kRagdoll[] = {
    {B::Hips, B::Count, 0.18f, 0, 0, 0, 0},
    {B::Chest, B::Hips, 0.22f, -20, 20, 30, 25},
    {B::Head, B::Chest, 0.08f, -40, 40, 40, 30},
    {B::LeftUpperArm, B::Chest, 0.04f, -60, 60, 85, 70},
    {B::LeftLowerArm, B::LeftUpperArm, 0.03f, -20, 20, 90, 10},
    {B::RightUpperArm, B::Chest, 0.04f, -60, 60, 85, 70},
    {B::RightLowerArm, B::RightUpperArm, 0.03f, -20, 20, 90, 10},
    {B::LeftUpperLeg, B::Hips, 0.11f, -20, 20, 75, 30},
    {B::LeftLowerLeg, B::LeftUpperLeg, 0.06f, -5, 5, 85, 5},
    {B::RightUpperLeg, B::Hips, 0.11f, -20, 20, 75, 30},
    {B::RightLowerLeg, B::RightUpperLeg, 0.06f, -5, 5, 85, 5},
};
} // namespace

void buildAvatarRagdoll(const Avatar& avatar, SceneObject* bones[kHumanBoneCount]) {
    Rigidbody* bodies[kHumanBoneCount] = {};
    for (const RagdollBone& rb : kRagdoll) {
        SceneObject* o = bones[int(rb.bone)];
        const AvatarBone& ab = avatar.bones[size_t(rb.bone)];
        auto* body = o->addComponent<Rigidbody>();
        body->setMass(avatar.ragdoll.mass * rb.massShare);
        body->setIsKinematic(true);
        body->setAngularDrag(0.5f);
        bodies[int(rb.bone)] = body;

        // The capsule runs along the bone; the chest's also covers the spine below it.
        float length = ab.length, radius = ab.radius;
        float along = length * 0.5f;
        if (rb.bone == B::Chest) {
            const float spine = avatar.bones[size_t(B::Chest)].restPosition.y;
            along = (length - spine) * 0.5f;
            length += spine;
        } else if (rb.bone == B::Head) {
            along = length * 0.45f;
        } else if (rb.bone == B::LeftLowerArm || rb.bone == B::RightLowerArm) {
            length += avatar.bones[size_t(B::LeftHand)].length; // the hand rides on the forearm
            along = length * 0.5f;
        } else if (rb.bone == B::LeftLowerLeg || rb.bone == B::RightLowerLeg) {
            along = length * 0.55f;
            length *= 1.1f;
        }
        auto* col = o->addComponent<CapsuleCollider>();
        col->setDirection(1);
        col->setRadius(radius);
        col->setHeight(std::max(length, 2 * radius));
        col->setCenter(ab.direction * along);

        if (rb.connectTo != B::Count) {
            auto* joint = o->addComponent<CharacterJoint>();
            joint->connectedBody.reset(bodies[int(rb.connectTo)]);
            joint->anchor = Vec3::zero();
            joint->axis = ab.direction;
            joint->swingAxis = Vec3::right();
            joint->lowTwistLimit = rb.lowTwist;
            joint->highTwistLimit = rb.highTwist;
            joint->swing1Limit = rb.swing1;
            joint->swing2Limit = rb.swing2;
        }
    }
}

} // namespace eng
