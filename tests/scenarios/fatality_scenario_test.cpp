// The shipped fatality level in process: the giant's last hit leaves it dizzy and opens the
// finisher offer; a tap on yes plays the rewarded advert, the paid advert moves hero and giant
// into the backdrop, the ice grows around the giant, the hero's special throw shatters it and
// the level is won.
#include "../support/shipped_level.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/characters/hero.h"
#include "game/core/scene_object_helper.h"
#include "game/level/game_controller.h"
#include "game/opponents/giant_extended.h"
#include "game/powerups/fatality_ice.h"
#include "game/services/api_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/levels_report.h"
#include "game/ui/fatality_ui.h"
#include <gtest/gtest.h>

namespace {

TEST(FatalityScenario, TheFinisherIsBoughtWithARewardedAdvertAndTheLevelIsWon) {
    ShippedLevel level;
    ASSERT_TRUE(level.load());
    eng::Engine& engine = *level.engine;
    auto tapOn = [&](const char* name) {
        eng::Vec2 p;
        ASSERT_TRUE(engine.ui.locate(name, p)) << name << " is not on screen";
        engine.input.queuePointerDown(p);
        engine.frame(1.0 / 60);
        engine.input.queuePointerUp(p);
        engine.frame(1.0 / 60);
    };
    // The fifth of every five levels offers the finisher; the twentieth layout has the ice one.
    tb::GameSettings::setCurLevel(20);
    ASSERT_TRUE(engine.scenes.loadSceneNow("Level"));
    ASSERT_TRUE(tb::GameSettings::IsFatalityLevel());
    level.seconds(1); // the advert service starts and loads
    ASSERT_TRUE(tb::APIManager::IsRewardedAdReady());
    engine.input.queuePointerDown(eng::Vec2(540, 700));
    engine.frame(1.0 / 60);
    engine.input.queuePointerUp(eng::Vec2(540, 700));
    level.seconds(0.5);
    tb::GameController* gc = tb::GameController::current();
    ASSERT_TRUE(gc->gameStarted);

    auto* giant = engine.world.findObjectOfType<tb::GiantExtended>();
    ASSERT_NE(giant, nullptr);
    auto* finisher = giant->getComponent<tb::FatalityICE>();
    ASSERT_NE(finisher, nullptr);
    const eng::Color skyBefore = eng::Camera::main()->skyMaterial->getColor("_Tint");
    giant->giant.giantLifes = 1;
    giant->onGiantHit(nullptr);
    ASSERT_TRUE(giant->giant.waitesFatalityResponce) << "dizzy, waiting for the answer";
    EXPECT_TRUE(gc->isFatalityDialog);
    level.seconds(0.5);
    ASSERT_TRUE(tb::FatalityUI::IsActive());
    eng::Vec2 unused;
    EXPECT_FALSE(engine.ui.locate("NoThanksBtn", unused)) << "no-thanks waits 2 s";

    tapOn("YesbtnFatality");
    EXPECT_FALSE(tb::FatalityUI::current()->yesBtn->interactable) << "a second tap does nothing";
    // The advert pays at its end; the offer fades out into the accept.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 60 * 40 && !finisher->activated; ++i)
            engine.frame(1.0 / 60);
        return finisher->activated;
    }());
    EXPECT_FALSE(giant->giant.waitesFatalityResponce);
    ASSERT_TRUE(finisher->usedSceneInstance);
    const eng::Vec3 giantPos = giant->transform().position();
    const eng::Vec3 heroPos = tb::Hero::current()->transform().position();
    EXPECT_GT(giantPos.x, 100) << "moved into the backdrop, far from the arena";
    EXPECT_GT(heroPos.x, 100);
    EXPECT_LT(heroPos.z, giantPos.z);

    level.seconds(1.5); // the sky darkens, the ice grows
    EXPECT_NE(eng::Camera::main()->skyMaterial->getColor("_Tint"), skyBefore);
    EXPECT_TRUE(finisher->objectsCont->activeSelf());
    level.seconds(1.5); // the hero holds the special object and throws it at the frozen giant
    ASSERT_TRUE([&] {
        for (int i = 0; i < 60 * 6 && finisher->fatalityThrowObject; ++i)
            engine.frame(1.0 / 60);
        return !finisher->fatalityThrowObject;
    }()) << "the special throw reached the ice";
    int loose = 0;
    for (eng::Transform* piece : finisher->objectsCont->transform().children())
        if (auto* b = piece->object()->getComponent<eng::Rigidbody>(); b && !b->isKinematic()) ++loose;
    EXPECT_GT(loose, 0) << "the ice shattered";

    level.seconds(1);
    ASSERT_FALSE(tb::LevelsReport::entries().empty());
    EXPECT_EQ(tb::LevelsReport::entries().back().result, "win");
}

} // namespace
