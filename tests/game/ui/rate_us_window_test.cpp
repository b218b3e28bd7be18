/*
 * Wins empty levels and checks when the game asks for a rating, what each answer saves, reports
 * and opens, and how play goes on afterwards. The fixture puts a rating window with five stars
 * into the level scene; the window comes between the win and the win screen, so a test has to
 * answer it before the restart button can be reached. How often it was shown and whether it may
 * come again are kept in the store, which lets the tests follow the offer across launches.
 */
#include "../support/game_fixture.h"
#include "engine/services/services.h"
#include "game/core/scene_object_helper.h"
#include "game/services/remote_config_manager.h"
#include "game/ui/button_stated.h"
#include "game/ui/rate_us_window.h"

namespace {

using namespace tbtest;
using tb::RateUsWindow;

// `fields` is placed after a comma and so must hold at least one JSON member. The stars get no
// Button here; pressStar() counts on the running game having given them one.
std::string rateUsObject(const std::string& fields) {
    std::string stars;
    for (int k = 1; k <= 5; ++k)
        stars += std::string(k > 1 ? "," : "") + R"({"name": "Star)" + std::to_string(k) +
                 R"(", "children": [{"name": "Active"}, {"name": "Inactive"}]})";
    return R"({"name": "RateCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "RateUsWindow", "components": [{"type": "RateUsWindow", )" +
           fields + R"(}], "children": [
            {"name": "PopUp", "children": [
                {"name": "RateBtn", "components": [{"type": "Button"}, {"type": "ButtonStated"}]},
                {"name": "InactiveRateBtn", "components": [{"type": "Button"}]},
                {"name": "InactiveRateClickCont"},
                {"name": "CloseBtn", "components": [{"type": "Button"}, {"type": "ButtonStated"}]},
                {"name": "Stars", "children": [)" +
           stars + "]}]}]}]}";
}

struct RateUsFixture : GameFixture {
    // With firstRunLevel 2, a win on level 1 brings no offer and a win on level 2 does.
    void write(const std::string& fields = R"("firstRunLevel": 2, "appIdentifier": "com.example.game")") {
        writeContent(3, 1, "", rateUsObject(fields));
    }
    // Needs a loaded scene, since it starts from the current window; a missing PopUp gives null,
    // which press() does not check.
    eng::SceneObject* popUp(const std::string& name) {
        eng::SceneObject* p =
            tb::SceneObjectHelper::getChildByName(RateUsWindow::current()->object(), "PopUp");
        return p ? tb::SceneObjectHelper::getChildByName(p, name) : nullptr;
    }
    void press(const std::string& name) { popUp(name)->getComponent<eng::Button>()->click(); }
    void pressStar(int k) {
        tb::SceneObjectHelper::getChildByName(popUp("Stars"), "Star" + std::to_string(k))
            ->getComponent<eng::Button>()
            ->click();
    }
    // Plays the (empty, at once won) level to its end: true when the rate-us window came, which is
    // then closed with its close button; the win screen's restart then loads the next level.
    bool winOnce() {
        EXPECT_TRUE(runUntil([] { return tb::WinScreen::IsActive() || RateUsWindow::IsActive(); }));
        // Noted before the close button is pressed, because closing makes IsActive() false.
        const bool rateUs = RateUsWindow::IsActive();
        if (rateUs) press("CloseBtn");
        // The reference turns empty when the old scene's controller is gone. Waiting for that
        // keeps the next call from taking the old level's end for a new win.
        const eng::Ref<tb::GameController> ended(tb::GameController::current());
        EXPECT_TRUE(restartFromScreen());
        EXPECT_TRUE(runUntil([&ended] { return !ended; })) << "the next level loads";
        return rateUs;
    }
    std::vector<std::string> urls() { return engine->services.app().urlsOpened(); }
};

// The first launch goes by level, the later ones by the number of wins in that launch. Each offer
// is closed without rating, so it is the count of three showings that ends them and not the
// never-show mark, which stays 0.
TEST_F(RateUsFixture, OfferedAfterTheFirstLevelThenOnTheThirdWinOfTwoLaterLaunchesThenNever) {
    write();
    boot();
    // Launch 1: the offer comes on winning level 2, once.
    EXPECT_FALSE(winOnce());
    EXPECT_TRUE(winOnce());
    EXPECT_FALSE(winOnce());
    // Launches 2 and 3: on the third win; launch 4: never, it was shown three times.
    const std::vector<std::vector<bool>> launches = {
        {false, false, true, false}, {false, false, true, false}, {false, false, false, false}};
    for (size_t l = 0; l < launches.size(); ++l) {
        // Unlike fresh(), a relaunch keeps the store, so the count of showings carries on.
        relaunch();
        for (size_t w = 0; w < launches[l].size(); ++w)
            EXPECT_EQ(winOnce(), launches[l][w]) << "launch " << l + 2 << " win " << w + 1;
    }
    EXPECT_EQ(store().getInt(RateUsWindow::kTimesShowedKey), 3);
    EXPECT_EQ(store().getInt(RateUsWindow::kNeverShowKey), 0);
    EXPECT_TRUE(urls().empty());
}

TEST_F(RateUsFixture, TheWindowOpensTwoSecondsAfterTheWinAndClosingGoesOnToTheWinScreen) {
    write();
    preset("Level", 2);
    boot();
    frames(1);
    ASSERT_TRUE(tb::GameController::current()->gameFinished);
    // The level is already won in the first frame, so the window is due between 1.9 and 2.1 s
    // after it.
    seconds(1.9);
    EXPECT_FALSE(RateUsWindow::IsActive());
    seconds(0.2);
    ASSERT_TRUE(RateUsWindow::IsActive());
    // The win screen waits for the answer; both must not be open together.
    EXPECT_FALSE(tb::WinScreen::IsActive());
    press("CloseBtn");
    EXPECT_TRUE(runUntil([] { return tb::WinScreen::IsActive(); }, 3));
    EXPECT_FALSE(RateUsWindow::IsActive());
    EXPECT_FALSE(RateUsWindow::current()->object()->activeSelf());
}

// In all three rows the rating is final and reported, whether or not a store address is opened.
// The last row has five stars as well, so only the form of its identifier keeps the address from
// being opened.
TEST_F(RateUsFixture, RatingMarksNeverShowReportsTheStarsAndOnlyFiveStarsOpenTheStore) {
    const struct {
        int stars;
        std::string appId;
        std::vector<std::string> urls;
    } cases[] = {
        {4, "com.example.game", {}},
        {5, "com.example.game", {"market://details?id=com.example.game"}},
        {5, "com.example.game&x=1 rm", {}}, // not a store name: no address is built from it
    };
    for (const auto& c : cases) {
        fresh();
        write(R"("firstRunLevel": 2, "appIdentifier": ")" + c.appId + "\"");
        preset("Level", 2);
        boot();
        ASSERT_TRUE(runUntil([] { return RateUsWindow::IsActive(); })) << c.stars;
        pressStar(c.stars);
        press("RateBtn");
        EXPECT_TRUE(runUntil([] { return tb::WinScreen::IsActive(); }, 3)) << c.stars;
        EXPECT_EQ(urls(), c.urls) << c.stars << " " << c.appId;
        EXPECT_EQ(store().getInt(RateUsWindow::kNeverShowKey), 1) << c.stars;
        EXPECT_TRUE(RateUsWindow::NeverShow());
        // The checks look at the last event, so nothing may be reported between the rating and
        // this point.
        const auto& ev = events().reported;
        ASSERT_FALSE(ev.empty());
        EXPECT_EQ(ev.back().name, "rate_us");
        // The reason is "new_player" because this is the first launch, and the result is the plain
        // number of stars.
        EXPECT_EQ(ev.back().params,
                  eng::EventParams().add("show_reason", "new_player").add("rate_result", c.stars));
    }
}

TEST_F(RateUsFixture, RateWithoutStarsShowsTheHintAndKeepsTheWindowOpen) {
    write();
    preset("Level", 2);
    boot();
    ASSERT_TRUE(runUntil([] { return RateUsWindow::IsActive(); }));
    EXPECT_FALSE(popUp("RateBtn")->activeSelf());
    EXPECT_FALSE(popUp("InactiveRateClickCont")->activeSelf());
    // While no star is chosen this button stands in for RateBtn. It only brings up the hint, and
    // the first star swaps the two buttons and takes the hint away.
    press("InactiveRateBtn");
    seconds(1);
    EXPECT_TRUE(RateUsWindow::IsActive());
    EXPECT_TRUE(popUp("InactiveRateClickCont")->activeSelf());

    pressStar(3);
    EXPECT_FALSE(popUp("InactiveRateClickCont")->activeSelf());
    EXPECT_TRUE(popUp("RateBtn")->activeSelf());
    EXPECT_FALSE(popUp("InactiveRateBtn")->activeSelf());
    const RateUsWindow* w = RateUsWindow::current();
    for (int i = 0; i < 5; ++i) {
        // Three stars light the indexes 0, 1 and 2. Inactive stays on under all five, so lighting
        // a star switches its Active part alone.
        EXPECT_EQ(w->starsData[size_t(i)].active->activeSelf(), i < 3) << i;
        EXPECT_TRUE(w->starsData[size_t(i)].inactive->activeSelf()) << i;
    }
}

// A remote 5 takes the place of the window's 15: a win on level 4 brings nothing, a win on 5 does.
// A remote -1 means no value, so 15 holds again, and 5 is too early.
TEST_F(RateUsFixture, TheRemoteFirstLevelReplacesTheWindowsOwn) {
    const struct {
        int remote, wonLevel;
        bool shown;
    } cases[] = {{5, 4, false}, {5, 5, true}, {-1, 5, false}, {-1, 15, true}};
    for (const auto& c : cases) {
        fresh();
        write(R"("firstRunLevel": 15)");
        preset("Level", c.wonLevel);
        boot();
        // Set after boot() and before the first frame, since the level is won in that frame.
        tb::RemoteConfigManager::rateUsWindowFirstLevel() = c.remote; // a value of this run
        frames(1);
        ASSERT_TRUE(tb::GameController::current()->gameFinished);
        // Four seconds are well past the two-second delay, so false means that no offer comes and
        // not that it is late.
        EXPECT_EQ(runUntil([] { return RateUsWindow::IsActive(); }, 4), c.shown)
            << c.remote << " " << c.wonLevel;
    }
}

} // namespace
