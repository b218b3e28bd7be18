// Ragdoll parts of the shipped avatars: kinematic bodies that follow the animated bones, then,
// switched to simulated, a body that falls in one piece.
#include "engine/anim/animator.h"
#include "engine/loop/engine.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include <gtest/gtest.h>

using namespace eng;

TEST(Ragdoll, FollowsThePoseThenFallsWithItsJointsTogether) {
    EngineConfig cfg;
    cfg.contentDir = TB_CONTENT_DIR;
    Engine engine(cfg);
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors));
    LoadContext ctx;
    ctx.errors = &errors;
    ctx.content = &engine.content;

    SceneObject* floor = SceneObject::create("Floor");
    floor->transform().setLocalPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->setSize({40, 1, 40});

    SceneObject* root = SceneObject::create("Fighter");
    SceneObject* av = SceneObject::create("Avatar", &root->transform());
    auto* a = av->addComponent<Animator>();
    a->avatar = loadAssetByName<Avatar>("hero_default", ctx);
    a->controller = loadAssetByName<AnimatorController>("Hero", ctx);
    ASSERT_TRUE(errors.empty()) << errors[0];
    a->buildRig();
    a->setBool("IsFrowardMove", true);

    std::vector<Rigidbody*> bodies = root->getComponentsInChildren<Rigidbody>();
    std::vector<CharacterJoint*> joints = root->getComponentsInChildren<CharacterJoint>();
    ASSERT_EQ(bodies.size(), 11u);
    ASSERT_EQ(joints.size(), 10u);
    for (Rigidbody* b : bodies)
        EXPECT_TRUE(b->isKinematic());
    for (CharacterJoint* j : joints) {
        ASSERT_TRUE(j->connectedBody);
        EXPECT_TRUE(j->connectedBody->transform().isChildOf(&root->transform()));
    }

    // Alive: the kinematic bodies ride on the running pose.
    for (int i = 0; i < 30; ++i)
        engine.frame(1.0 / 60);
    ASSERT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("RunForward"));
    // Bodies take the pose at the next physics step: hold the pose still to compare.
    a->speed = 0;
    for (int i = 0; i < 3; ++i)
        engine.frame(1.0 / 60);
    for (Rigidbody* b : bodies) {
        EXPECT_LT(Vec3::distance(b->position(), b->transform().position()), 1e-3f) << b->name();
        EXPECT_LT(Quat::angle(b->rotation(), b->transform().rotation()), 0.5f) << b->name();
    }
    a->speed = 1;

    // Each joint's anchor (the child bone's origin) as seen from the body it hangs on.
    std::vector<Vec3> anchorInParent;
    for (CharacterJoint* j : joints)
        anchorInParent.push_back(
            j->connectedBody->transform().inverseTransformPoint(j->transform().position()));

    // Dead: animator off, bodies simulated.
    a->setEnabled(false);
    for (Rigidbody* b : bodies) {
        b->setIsKinematic(false);
        b->setVelocity(Vec3::zero());
        b->setAngularVelocity(Vec3::zero());
    }
    Transform* hips = a->getBoneTransform(HumanBone::Hips);
    const float hipsStart = hips->position().y;
    for (int i = 0; i < 150; ++i)
        engine.frame(1.0 / 60);
    EXPECT_LT(hips->position().y, hipsStart - 0.4f) << "the body falls";
    EXPECT_GT(hips->position().y, 0.0f) << "onto the floor, not through it";
    for (size_t i = 0; i < joints.size(); ++i) {
        Vec3 expected = joints[i]->connectedBody->transform().transformPoint(anchorInParent[i]);
        EXPECT_LT(Vec3::distance(expected, joints[i]->transform().position()), 0.06f) << joints[i]->name();
    }
}
