// What a player hears of a fight: pick-ups and catches, throws and a kill, in the order they happen.
#include "fight_fixture.h"
#include <algorithm>

namespace tbtest {

struct FightSoundsTest : FightFixture {
    FightSoundsTest() {
        std::filesystem::copy(std::filesystem::path(TB_CONTENT_DIR) / "sounds", content.dir / "sounds");
    }
};

TEST_F(FightSoundsTest, APickUpAThrowACatchAThrowBackAndAKillPlayInOrder) {
    boot();
    startLevel();
    TestFighter* player = fighter({0, 0, -4}, 0, true);
    TestFighter* e = fighter({0, 0, 4}, 180);
    tb::ThrowObject* crate = throwable("Crate", {0.6f, 0.35f, -3.2f});
    // The player's catch area takes the crate lying at its feet.
    ASSERT_TRUE(runUntil([&] { return player->throwObject.get() == crate; }, 1));
    player->canCatchThrownObjects = false; // so the crate coming back hits
    ASSERT_TRUE(runUntil([&] { return crate->throwed && crate->lastThrower.get() == e; }, 4));
    ASSERT_TRUE(runUntil([&] { return player->isDead; }, 3));

    std::vector<std::string> heard = engine->audio.recentPlays();
    // Rolls and landings may fall between; the fight's own sounds come in this order.
    std::vector<std::string> fight;
    std::copy_if(heard.begin(), heard.end(), std::back_inserter(fight), [](const std::string& s) {
        return s.rfind("throw_", 0) == 0 || s == "catch" || s == "hit" || s == "kill";
    });
    const std::string throwSound = "throw_medium"; // the crate's mass
    EXPECT_EQ(fight, (std::vector<std::string>{"catch", throwSound, "catch", throwSound, "hit", "kill"}))
        << ::testing::PrintToString(heard);
    EXPECT_EQ(engine->audio.plays("kill"), 1);
}

} // namespace tbtest
