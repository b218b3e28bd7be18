// What the shipped level shows of its state: the opponents still standing and the wave under way on
// the top bar, the giant bar's name while the bar shows, and over a building site the wood it needs
// against the wood on the hero's back, gone once it is built.
#include "../support/shipped_level.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/characters/character.h"
#include "game/characters/hero.h"
#include "game/core/scene_object_helper.h"
#include "game/level/game_controller.h"
#include "game/level/level_object.h"
#include "game/objects/tower.h"
#include "game/settings/game_settings.h"
#include <functional>

namespace {

// The tests boot the shipped game, search its first 30 levels for a layout with the feature under
// test, change the game state directly and read the resulting texts and visibility from the
// scene's canvas. A successful loadLevelWhere has to come first, because the other helpers look at
// whichever level is loaded at that moment. After each change the tests let some game time run
// before they read the display again.
struct TopBarCounts : ::testing::Test {
    ShippedLevel level;

    // Loads the first shipped level whose layout passes `wanted`; false when none does.
    bool loadLevelWhere(const std::function<bool()>& wanted) {
        // Boots only when no engine exists yet, so a second search within one test keeps the
        // running engine and starts again from level 1.
        if (!level.engine && !level.load()) return false;
        for (int n = 1; n <= 30; ++n) {
            // The number is set before the scene loads, and the predicate is asked after 0.1 s of
            // play because it inspects the live level. On success the matching level stays loaded
            // for the test.
            tb::GameSettings::setCurLevel(n);
            if (!level.engine->scenes.loadSceneNow("Level")) return false;
            level.seconds(0.1);
            if (wanted()) return true;
        }
        return false;
    }
    std::string text(const char* path) {
        eng::SceneObject* o = nullptr;
        // The first pass finds the canvas, the second searches below it for the given name. A
        // missing object or text component yields a string such as "(no WaveTF)", so a comparison
        // fails readably.
        for (const char* name : {"Canvas", path})
            o = o ? tb::SceneObjectHelper::findInChildren(o, name) : tb::SceneObjectHelper::getSceneObjectByName(name);
        const eng::Text* t = o ? o->getComponent<eng::Text>() : nullptr;
        return t ? t->text : "(no " + std::string(path) + ")";
    }
    eng::SceneObject* canvasChild(const char* name) {
        return tb::SceneObjectHelper::getChildByName(tb::SceneObjectHelper::getSceneObjectByName("Canvas"), name);
    }
    // Gives 0 without a controller or layout as well as for a layout without waves.
    static int numWaves() {
        const tb::GameController* gc = tb::GameController::current();
        const tb::LevelObject* layout = gc ? gc->levelObject.get() : nullptr;
        return layout ? int(layout->wavesConfig.size()) : 0;
    }
    // Spares the hero, those already dead and characters inactive in the scene, so each call fells
    // just the opponents now standing.
    static void downEveryOpponent() {
        for (const eng::Ref<tb::Character>& c : tb::Character::allCharacters())
            if (c && !c->isPlayer && !c->isDead && c->object()->activeInHierarchy()) c->kill(nullptr);
    }
};

TEST_F(TopBarCounts, TheOpponentsLeftAndTheWaveFollowTheFight) {
    ASSERT_TRUE(loadLevelWhere([] { return numWaves() >= 2; })) << "no shipped level with waves";
    const int waves = numWaves();
    EXPECT_TRUE(canvasChild("WaveNumber")->activeSelf());
    EXPECT_EQ(text("WaveTF"), "WAVE 1/" + std::to_string(waves));
    EXPECT_EQ(text("EnemiesTF"), std::to_string(tb::Character::opponentsLeft()) + " LEFT");

    tb::GameController::current()->gameStarted = true;
    // With 3 waves the display starts at 1/3 and the passes expect 2/3 and 3/3. The last wave is
    // then still standing, which is why one more round of kills follows the loop.
    for (int wave = 2; wave <= waves; ++wave) {
        downEveryOpponent();
        level.seconds(0.1);
        SCOPED_TRACE(wave);
        EXPECT_EQ(text("WaveTF"), "WAVE " + std::to_string(wave) + "/" + std::to_string(waves));
        EXPECT_GT(tb::Character::opponentsLeft(), 0) << "the next wave came on";
        EXPECT_EQ(text("EnemiesTF"), std::to_string(tb::Character::opponentsLeft()) + " LEFT");
    }
    downEveryOpponent();
    level.seconds(0.1);
    EXPECT_EQ(text("EnemiesTF"), "0 LEFT");
    EXPECT_EQ(text("WaveTF"), "WAVE " + std::to_string(waves) + "/" + std::to_string(waves))
        << "the count stops at the last wave";

    // A level without waves hides the wave's plate.
    ASSERT_TRUE(loadLevelWhere([] { return numWaves() == 0; }));
    EXPECT_FALSE(canvasChild("WaveNumber")->activeSelf());
}

TEST_F(TopBarCounts, TheGiantBarsNameShowsWhileTheBarDoes) {
    ASSERT_TRUE(loadLevelWhere([] { return tb::GameController::run().isGiantMode; }));
    // Seeing both shown first gives the later checks meaning: they prove a change, not an absence
    // from the start.
    EXPECT_TRUE(canvasChild("GiantUI")->activeInHierarchy());
    EXPECT_TRUE(canvasChild("GiantLabel")->activeSelf());
    tb::GameController::current()->gameStarted = true;
    downEveryOpponent();
    level.seconds(1.5); // the bar goes half a second after the end
    EXPECT_FALSE(canvasChild("GiantUI")->activeInHierarchy());
    EXPECT_FALSE(canvasChild("GiantLabel")->activeSelf());
}

TEST_F(TopBarCounts, ASiteShowsTheWoodItNeedsOverItUntilBuilt) {
    ASSERT_TRUE(loadLevelWhere([] { return !eng::findObjectsOfType<tb::Tower>().empty(); }));
    tb::Tower* site = eng::findObjectsOfType<tb::Tower>().front();
    eng::SceneObject* labels = canvasChild("SiteWoodLabels");
    ASSERT_NE(labels, nullptr);
    auto shownLabels = [&] {
        std::vector<eng::SceneObject*> out;
        for (eng::Transform* t : labels->transform().children())
            if (t->object()->activeSelf()) out.push_back(t->object());
        return out;
    };
    const std::string need = "/" + std::to_string(site->numWoodToBuild);
    ASSERT_EQ(shownLabels().size(), eng::findObjectsOfType<tb::Tower>().size());
    // Pairs the first shown label with the first tower found, so with several sites both lists
    // must run in the same order. The pointer is kept because shownLabels drops the label once it
    // is hidden.
    eng::SceneObject* label = shownLabels().front();
    EXPECT_EQ(label->getComponent<eng::Text>()->text, "WOOD 0" + need);
    // Over the site on screen: the label's foot a little above the site's foot.
    const eng::Vec3 foot = eng::Camera::main()->worldToScreenPoint(site->transform().position());
    const eng::Rect r = label->getComponent<eng::RectTransform>()->screenRect();
    // The centre may be off sideways by up to one label width.
    EXPECT_NEAR(r.center().x, foot.x, r.size().x);
    EXPECT_GT(r.min().y, foot.y);

    tb::Hero::current()->numWoodsOnBack = 3;
    level.seconds(0.05);
    EXPECT_EQ(label->getComponent<eng::Text>()->text, "WOOD 3" + need);
    site->buildThisTower();
    level.seconds(0.05);
    EXPECT_FALSE(label->activeSelf());
}

} // namespace
