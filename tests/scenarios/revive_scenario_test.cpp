// The shipped level scene with its real headless services, in process so the hero can fall at a
// chosen moment (and so can its opponent): a loss with a rewarded advert ready opens the revive offer, a tap
// on its revive button plays the advert, the revived hero starts again with the next tap and wins.
#include "../support/shipped_level.h"
#include "../support/temp_content.h"
#include "game/characters/character.h"
#include "game/characters/hero.h"
#include "game/level/game_controller.h"
#include "game/services/api_manager.h"
#include "game/settings/game_settings.h"
#include "game/ui/level_complete_screen.h"
#include "game/ui/outcome_screens.h"
#include "game/ui/revive_screen.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

std::vector<nlohmann::json> readLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(ReviveScenario, ALossIsRevivedThroughTheAdvertAndTheLevelIsThenWon) {
    TempContent dir;
    const std::string data = dir.path() + "/data";
    {
        ShippedLevel level;
        ASSERT_TRUE(level.load(data));
        eng::Engine& engine = *level.engine;
        auto seconds = [&](double s) { level.seconds(s); };
        auto tap = [&](eng::Vec2 p) {
            engine.input.queuePointerDown(p);
            engine.frame(1.0 / 60);
            engine.input.queuePointerUp(p);
            engine.frame(1.0 / 60);
        };
        auto tapOn = [&](const char* name) {
            eng::Vec2 p;
            ASSERT_TRUE(engine.ui.locate(name, p)) << name << " is not on screen";
            tap(p);
        };
        tb::GameController* gc = tb::GameController::current();

        seconds(1); // the advert service starts and loads
        ASSERT_TRUE(tb::APIManager::IsRewardedAdReady());
        tap(eng::Vec2(540, 700));
        ASSERT_TRUE(gc->gameStarted);
        seconds(1);
        tb::Hero::current()->kill();
        seconds(0.5);
        ASSERT_TRUE(tb::ReviveScreen::current()->isFullShow) << "the offer is open and counting down";
        EXPECT_FALSE(tb::FailScreen::IsActive());

        tapOn("ExtraBlocksBtn");
        seconds(0.5);
        EXPECT_EQ(tb::GameSettings::curNumRevives(), 0) << "the advert plays";
        seconds(10.5); // the shipped advert runs 10 s and pays at its end
        ASSERT_FALSE(tb::Hero::current()->isDead);
        EXPECT_EQ(tb::GameSettings::curNumRevives(), 1);
        EXPECT_FALSE(gc->gameFinished);
        EXPECT_FALSE(gc->gameStarted);
        EXPECT_FALSE(tb::ReviveScreen::current()->object()->activeSelf());

        tap(eng::Vec2(540, 700));
        ASSERT_TRUE(gc->gameStarted) << "the next tap starts the level again";
        seconds(0.5);
        for (const eng::Ref<tb::Character>& c : tb::Character::allCharacters())
            if (c && !c->isPlayer) c->kill(); // the last opponent falls
        seconds(1);
        ASSERT_TRUE(gc->isWin);
        seconds(4.4); // the level complete screen: 3 s, then 1 s after the interstitial
        ASSERT_TRUE(tb::LevelCompleteScreen::current() && tb::LevelCompleteScreen::current()->isActive);
        EXPECT_EQ(engine.scenes.loadCount(), 1) << "one level all along";
        EXPECT_EQ(tb::GameSettings::curLevel(), 2);
    }

    // The analytics: two starts of level 1, the revive advert, and a win that counts the revive.
    std::vector<std::string> names;
    nlohmann::json finish;
    for (const nlohmann::json& line : readLines(data + "/analytics/events.ndjson")) {
        const std::string name = line["event"];
        if (name == "video_ads_watch" && line["params"]["ad_type"] == "banner") continue;
        names.push_back(name == "level_finish" || name == "level_start"
                            ? name
                            : name + " " + std::string(line["params"]["placement"]) + " " +
                                  std::string(line["params"]["result"]));
        if (name == "level_finish") finish = line["params"];
    }
    EXPECT_EQ(names, (std::vector<std::string>{"level_start", "video_ads_available continue_play success",
                                               "video_ads_started continue_play start",
                                               "video_ads_watch continue_play watched", "level_start",
                                               "level_finish"}));
    EXPECT_EQ(finish["result"], "win");
    EXPECT_EQ(finish["continue"], 1);
}

// The dim layer lies over the whole screen from the opening's first frame, while the offer itself
// still grows in from small, and goes with the offer; the countdown ring shows the whole seconds
// left.
TEST(ReviveScenario, TheDimBackdropCoversTheScreenAndTheRingCountsTheSeconds) {
    ShippedLevel level;
    ASSERT_TRUE(level.load());
    level.engine->input.setScreen(1080, 2340, 420);
    level.seconds(0.2);
    auto dimmedWholeScreen = [] {
        for (eng::Image* image : eng::findObjectsOfType<eng::Image>()) {
            const eng::Rect r = image->object()->getComponent<eng::RectTransform>()->screenRect();
            if (image->color.a > 0.5f && r.min().x <= 0 && r.min().y <= 0 && r.max().x >= 1080 && r.max().y >= 2340)
                return true;
        }
        return false;
    };
    ASSERT_FALSE(dimmedWholeScreen());
    tb::ReviveScreen::Activate();
    level.engine->frame(1.0 / 60);
    EXPECT_LT(tb::ReviveScreen::current()->transform().localScale().x, 0.5f) << "the offer grows in";
    EXPECT_TRUE(dimmedWholeScreen());

    // What any text in the ring reads.
    auto inRing = [] {
        const eng::Rect ring =
            tb::ReviveScreen::current()->progressBarObject->object()->getComponent<eng::RectTransform>()->screenRect();
        std::string shown;
        for (eng::Text* text : eng::findObjectsOfType<eng::Text>()) {
            const eng::Rect r = text->object()->getComponent<eng::RectTransform>()->screenRect();
            if (ring.contains(r.center())) shown += text->text;
        }
        return shown;
    };
    level.seconds(0.3); // opened
    EXPECT_EQ(inRing(), "5");
    level.seconds(2.5);
    EXPECT_EQ(inRing(), "3") << "2.5 s left, rounded up";
    level.seconds(1.6);
    EXPECT_EQ(inRing(), "1");
    tb::ReviveScreen::Deactivate();
    level.seconds(0.3);
    EXPECT_FALSE(tb::ReviveScreen::current()->object()->activeInHierarchy());
    EXPECT_FALSE(dimmedWholeScreen()) << "the dim layer goes with the offer";
}

} // namespace
