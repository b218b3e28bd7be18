/*
 * Checks joints that limit how one body may swing and twist against another, first on a single
 * bone under a kinematic anchor and then on a chain of nested bones. The single-bone tests share a
 * builder that makes the anchor, the bone and the joint, and then let physics steps run while
 * measuring distance and angle from the two transforms. The chain test adds the harder case in
 * which each body's transform is also the parent of the next body's transform.
 */
#include "physics_fixture.h"

namespace physics_test {

class CharacterJointTest : public PhysicsTest {
protected:
    // A kinematic anchor at (0, 5, 0) and a 1 m bone hanging from it.
    void build(float swingLimit) {
        anchor = dynamicSphere("Anchor", {0, 5, 0}, 0.2f);
        anchor->setIsKinematic(true);
        SceneObject* o = SceneObject::create("Bone");
        o->transform().setPosition({0, 4, 0});
        auto* cap = o->addComponent<CapsuleCollider>();
        cap->setRadius(0.15f);
        cap->setHeight(1);
        bone = o->addComponent<Rigidbody>();
        joint = o->addComponent<CharacterJoint>();
        joint->connectedBody = anchor;
        // In the bone's own space, 1 m above its origin, which is the anchor body's centre at (0,
        // 5, 0).
        joint->anchor = {0, 1, 0};
        // Twist is measured about the bone's length. The swing axis is perpendicular to it, so
        // tilting away from vertical counts as swing and is held by the swing limits.
        joint->axis = {0, 1, 0};
        joint->swingAxis = {1, 0, 0};
        joint->swing1Limit = joint->swing2Limit = swingLimit;
        joint->lowTwistLimit = -10;
        joint->highTwistLimit = 10;
        // Comes after the fields are assigned, so that the joint takes up the whole set together.
        joint->refresh();
    }
    // Unsigned angle between straight down and the line from anchor to bone: 0 when hanging still,
    // and equal for a tilt to either side.
    float swingAngle() const {
        return Vec3::angle(bone->transform().position() - anchor->transform().position(), Vec3::down());
    }
    Rigidbody* anchor = nullptr;
    Rigidbody* bone = nullptr;
    CharacterJoint* joint = nullptr;
};

TEST_F(CharacterJointTest, HoldsTheBoneAtItsAnchorWithinTheSwingLimit) {
    build(30);
    // Enough to reach the limit: at 9.81 m/s² a free swing from 6 m/s would climb about 1.8 m,
    // while a 30 degree tilt on a 1 m arm needs just 0.13 m.
    bone->setVelocity({6, 0, 0});
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
        step();
        // The largest angle of the whole run is kept, because the bone may have swung back by the
        // last step.
        worst = std::max(worst, swingAngle());
        EXPECT_NEAR(Vec3::distance(bone->transform().position(), {0, 5, 0}), 1.0f, 0.06f) << "step " << i;
    }
    EXPECT_GT(worst, 20.0f) << "the kick swung the bone";
    EXPECT_LT(worst, 38.0f) << "the cone stops the swing";
    EXPECT_EQ(engine.physics.stats().joints, 1);
}

TEST_F(CharacterJointTest, FollowsAMovingKinematicParentAndLetsGoWhenDestroyed) {
    build(40);
    for (int i = 0; i < 50; ++i) {
        // Fifty moves of 0.02 m bring the anchor to x = 1. The tolerance on the bone below leaves
        // room for it to trail or swing.
        anchor->transform().setPosition({0.02f * float(i + 1), 5, 0});
        step();
    }
    EXPECT_NEAR(bone->transform().position().x, 1.0f, 0.2f);
    destroy(joint);
    // The removal is given steps to take effect before the count is read. With 0.02 s steps, 40 of
    // them are 0.8 s of free fall, about 3 m from a height of 4.
    step(40);
    EXPECT_EQ(engine.physics.stats().joints, 0);
    EXPECT_LT(bone->transform().position().y, 2.0f) << "falls once the joint is gone";
}

} // namespace physics_test

namespace physics_test {

// Nested bones as an animated avatar has them: kinematic while alive, then a falling ragdoll.
TEST_F(PhysicsTest, NestedRagdollBonesFallTogetherAndKeepTheirTransformsOnTheirBodies) {
    floor();
    SceneObject* avatar = SceneObject::create("Avatar");
    avatar->transform().setPosition({0, 2, 0});
    std::vector<Rigidbody*> bones;
    Transform* parent = &avatar->transform();
    for (int i = 0; i < 4; ++i) {
        SceneObject* bone = SceneObject::create("Bone" + std::to_string(i), parent);
        // The first bone sits at the avatar's origin and each later one 0.4 m above its parent, so
        // the chain starts at heights 2, 2.4, 2.8 and 3.2.
        bone->transform().setLocalPosition({0, i == 0 ? 0.0f : 0.4f, 0});
        auto* cap = bone->addComponent<CapsuleCollider>();
        cap->setRadius(0.1f);
        cap->setHeight(0.4f);
        // Shifts the capsule up by half its height, so it reaches from this bone's origin to the
        // next one's.
        cap->setCenter({0, 0.2f, 0});
        auto* rb = bone->addComponent<Rigidbody>();
        rb->setIsKinematic(true);
        if (i > 0) {
            auto* j = bone->addComponent<CharacterJoint>();
            // The last body in the list is still the parent bone here, because this bone is added
            // after its joint is set up. The first bone has no parent body and gets no joint.
            j->connectedBody = bones.back();
            j->axis = {0, 1, 0};
            j->refresh();
        }
        bones.push_back(rb);
        parent = &bone->transform();
    }
    // Alive: the bones follow the animated avatar.
    for (int i = 0; i < 10; ++i) {
        avatar->transform().setPosition({0.05f * float(i), 2, 0});
        // Bones 2 and 3 are carried along by the hierarchy, so their kinematic bodies have to
        // follow a movement they were not given directly.
        bones[1]->transform().setLocalRotation(Quat::euler(0, 0, 3.0f * float(i)));
        step();
    }
    EXPECT_NEAR(bones[3]->position().x, bones[3]->transform().position().x, 1e-5f);
    // Dead: every bone simulated at once.
    for (Rigidbody* rb : bones)
        rb->setIsKinematic(false);
    bones[2]->setVelocity({3, 0, 2});
    for (int i = 0; i < 150; ++i) {
        step();
        for (size_t b = 0; b < bones.size(); ++b) {
            // A child's world pose depends on its parent's transform. If a parent were written
            // back after its child, the child would be dragged off its body, and the gap would
            // show here.
            ASSERT_LT(Vec3::distance(bones[b]->position(), bones[b]->transform().position()), 1e-4f)
                << "bone " << b << " step " << i;
            if (b == 0) continue;
            float link =
                Vec3::distance(bones[b]->transform().position(), bones[b - 1]->transform().position());
            // The joint has to keep the 0.4 m spacing that the local offsets set up.
            ASSERT_NEAR(link, 0.4f, 0.05f) << "bone " << b << " step " << i;
        }
    }
    EXPECT_LT(bones[0]->transform().position().y, 0.5f) << "the ragdoll lies on the floor";
}

} // namespace physics_test
