// The camera helpers: scenery between the camera and the hero hidden for as long as it blocks the
// view (switched off, or see-through), fighters never hidden; the simple follow camera.
#include "../characters/hero_fixture.h"
#include "engine/core/log.h"
#include "game/camera/camera_follow_simple.h"
#include "game/characters/camera_character_objects_manager.h"
#include "game/core/scene_object_helper.h"
#include <algorithm>

using eng::Vec3;

namespace tbtest {

// Adds to the hero fixture access to the component that hides scenery, a point on the line of
// sight, and cubes to put there. The helpers read the live camera and hero, so bootHero() has to
// run before any of them.
struct CameraTest : HeroFixture {
    tb::CameraCharacterObjectsManager* hider() {
        return camera->object()->getComponent<tb::CameraCharacterObjectsManager>();
    }
    // Halfway along the line from the camera to the hero's feet.
    Vec3 midSight() { return (camera->transform().position() + heroPos()) * 0.5f; }
    // Builds scenery that a ray with the hider's layer mask can meet: it needs the hideable layer
    // as well as a collider. Each block gets a material of its own, so comparing pointers later
    // tells whether that very material came back.
    eng::MeshRenderer* block(Vec3 pos) {
        eng::SceneObject* o = eng::SceneObject::create("Block");
        o->setLayer(engine->content.layers().nameToLayer("CameraOverlapHideable"));
        o->transform().setPosition(pos);
        o->transform().setLocalScale(Vec3(2, 2, 2));
        auto* r = o->addComponent<eng::MeshRenderer>();
        r->setSharedMaterial(std::make_shared<eng::Material>());
        o->addComponent<eng::BoxCollider>();
        return r;
    }
};

TEST_F(CameraTest, SceneryInTheWayIsHiddenUntilItNoLongerBlocksTheView) {
    bootHero();
    ASSERT_NE(hider(), nullptr);
    ASSERT_EQ(hider()->player.get(), hero->lookAtEnemyCont.get());
    auto seeThrough = std::make_shared<eng::Material>();
    for (bool withMaterial : {false, true}) {
        SCOPED_TRACE(withMaterial);
        // Without a material the hider switches the renderer off; with one it leaves the renderer
        // on and swaps its material. Both ways have to be undone once the view is free.
        hider()->hiddenObjectsMat = withMaterial ? seeThrough : nullptr;
        eng::MeshRenderer* r = block(midSight());
        // Taken before any frame runs, since the hider may replace the shared material from then
        // on.
        const auto own = r->sharedMaterial;
        // Six units to the side, well clear of the sight line: it shows that only what blocks the
        // view is hidden, not everything on the layer.
        eng::MeshRenderer* aside = block(midSight() + Vec3(6, 0, 0));
        frames(2);
        if (withMaterial) {
            EXPECT_TRUE(r->enabled());
            EXPECT_EQ(r->sharedMaterial, seeThrough);
        } else {
            EXPECT_FALSE(r->enabled());
        }
        EXPECT_TRUE(aside->enabled());

        r->transform().setPosition(midSight() + Vec3(0, 0, 20));
        frames(2);
        EXPECT_TRUE(r->enabled());
        EXPECT_EQ(r->sharedMaterial, own);
        // Both blocks go at once, so the second pass starts with no scenery left from the first.
        eng::destroyImmediate(r->object());
        eng::destroyImmediate(aside->object());
    }
}

TEST_F(CameraTest, AFighterInTheWayIsNeverHidden) {
    bootHero();
    // Just behind the hero, tall enough to stand in the sight line, its hit volume on the hideable layer.
    TestFighter* f = fighter(heroPos() + Vec3(0, 0, -1.2f));
    eng::SceneObject* hit = tb::SceneObjectHelper::getChildByName(f->object(), "HitColliders");
    hit->setLayer(engine->content.layers().nameToLayer("CameraOverlapHideable"));
    const Vec3 from = camera->transform().position();
    const Vec3 to = heroPos() - from;
    // Guards the test against passing for nothing: the hider's own mask must find something on the
    // sight line, or the renderers would stay on merely because nothing was in the way.
    ASSERT_FALSE(
        eng::Physics::raycastAll(eng::Ray(from, to.normalized()), to.length(), uint32_t(hider()->layerMask))
            .empty());
    frames(3);
    for (eng::Renderer* r : f->object()->getComponentsInChildren<eng::Renderer>())
        EXPECT_TRUE(r->enabled());
    EXPECT_TRUE(hider()->hidedRenderers.empty());
}

TEST_F(CameraTest, FollowCameraKeepsItsOffsetLazilyWithFrozenAxesAndWarnsOnceWithoutATarget) {
    bootHero();
    eng::SceneObject* target = eng::SceneObject::create("Target");
    eng::SceneObject* camObj = eng::SceneObject::create("FollowCam");
    camObj->transform().setPosition(Vec3(0, 5, -5));
    auto* follow = camObj->addComponent<tb::CameraFollowSimple>();
    follow->target = target;
    follow->laziness = 2;
    follow->freezeY = true;
    // The offset is taken from where the two objects stand in this frame, so it must run before
    // the target moves.
    frames(1);
    EXPECT_NEAR((follow->generalOffset - Vec3(0, 5, -5)).length(), 0, 1e-5f);

    target->transform().setPosition(Vec3(4, 3, 0));
    // The target moved 4 along x, and laziness 2 covers half the gap in a frame: 4 / 2 = 2.
    frames(1);
    EXPECT_NEAR(camObj->transform().position().x, 2, 1e-4f); // half way per frame
    frames(20);
    // Halving the remaining 2 units twenty more times leaves about 0.000002. Y stays at 5, not 3 +
    // 5 = 8, because it is frozen.
    EXPECT_NEAR((camObj->transform().position() - Vec3(4, 5, -5)).length(), 0, 1e-3f);
    const Vec3 look = (target->transform().position() - camObj->transform().position()).normalized();
    EXPECT_GT(Vec3::dot(camObj->transform().forward(), look), 0.999f);

    const std::string warning = "Warning: You should specify a target in the simpleCamFollow script.";
    auto warnings = [&] {
        const auto& w = eng::log::warnings();
        return std::count_if(w.begin(), w.end(),
                             [&](const std::string& s) { return s.find(warning) != std::string::npos; });
    };
    // The log may already hold this warning, so only the increase counts: one over ten frames
    // without a target, while the camera stays where it was.
    const auto before = warnings();
    follow->setNewTarget(nullptr);
    frames(10);
    EXPECT_EQ(warnings() - before, 1);
    EXPECT_NEAR((camObj->transform().position() - Vec3(4, 5, -5)).length(), 0, 1e-3f);
}

} // namespace tbtest
