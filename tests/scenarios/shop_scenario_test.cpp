// The shipped shop in process: the heads-up display's shop button opens it, diamonds buy a random
// hero skin, touching it puts it in use, and the hero wears it once the shop closes and again after a
// relaunch. On a fresh install, with no hero skin chosen, the skin the hero wears shows the in-use
// mark.
#include "../support/shipped_level.h"
#include "../support/temp_content.h"
#include "engine/anim/animator.h"
#include "engine/ui/button.h"
#include "game/characters/hero.h"
#include "game/core/scene_object_helper.h"
#include "game/level/game_controller.h"
#include "game/settings/game_settings.h"
#include "game/ui/shop.h"
#include "game/ui/slot.h"
#include "game/ui/ui_manager.h"
#include <algorithm>

using namespace tb;

namespace {

// Drives the shop by clicking its buttons directly, and reads the result from the saved settings
// and from the name of the hero's avatar object. The test runs two engines one after the other on
// the same data directory, the second standing for a relaunch. What must carry over is the skin
// bought and the diamonds left, so the run state is reset between them. This helper gives null
// when the object or its button is missing.
eng::Button* buttonBelow(eng::SceneObject* root, const std::string& name) {
    eng::SceneObject* o = SceneObjectHelper::findInChildren(root, name);
    return o ? o->getComponent<eng::Button>() : nullptr;
}

// The avatar template the hero wears ("HeroAvatar<k>" for the skin item<k>).
std::string heroAvatar() {
    Hero* h = Hero::current();
    return h && h->animator ? h->animator->object()->name : "";
}

TEST(ShopScenario, ABoughtSkinIsWornAfterTheShopClosesAndAfterARelaunch) {
    TempContent dir;
    const std::string data = dir.path() + "/data";
    std::string bought;
    {
        ShippedLevel level;
        ASSERT_TRUE(level.load(data));
        level.seconds(1); // the menu has popped in
        ASSERT_TRUE(Shop::current());
        EXPECT_FALSE(Shop::IsActive());
        const std::string authored = heroAvatar();
        GameSettings::setNumDiamonds(1000);
        GameController::current()->updateShopItems();
        UIManager* hud = UIManager::current();
        ASSERT_TRUE(hud && hud->afterRestartMenuShopBtnIndicator);
        EXPECT_TRUE(hud->afterRestartMenuShopBtnIndicator->activeSelf()) << "enough diamonds for an item";

        buttonBelow(hud->object(), "ShopBtn")->click();
        level.seconds(0.5);
        ASSERT_TRUE(Shop::IsActive());
        eng::SceneObject* shop = Shop::current()->object();
        const std::vector<std::string> lockedBefore = Shop::GetAllLockedItems();
        buttonBelow(shop, "UnlockByMoneyBtn")->click();
        EXPECT_EQ(GameSettings::numDiamonds(), 850);
        const std::vector<std::string> lockedAfter = Shop::GetAllLockedItems();
        for (const std::string& item : lockedBefore)
            if (std::find(lockedAfter.begin(), lockedAfter.end(), item) == lockedAfter.end()) bought = item;
        EXPECT_TRUE(bought.starts_with("item")) << bought << ": the hero page opens first";
        ASSERT_FALSE(bought.empty());
        EXPECT_EQ(heroAvatar(), authored) << "the hero keeps its skin while the shop is open";

        for (const ItemData& d : Shop::current()->itemsData)
            if (d.itemName == bought) d.slot->button->click();
        buttonBelow(shop, "CloseBtn")->click();
        level.seconds(0.1);
        EXPECT_FALSE(Shop::IsActive());
        EXPECT_EQ(heroAvatar(), "HeroAvatar" + bought.substr(4));
        level.engine.reset();
    }
    ShippedLevel again;
    ASSERT_TRUE(again.load(data));
    again.seconds(0.1);
    EXPECT_EQ(heroAvatar(), "HeroAvatar" + bought.substr(4)) << "after a relaunch";
    EXPECT_EQ(GameSettings::numDiamonds(), 850);
    again.engine.reset();
}

// The slot's in-use mark is shown (its owned look hidden).
bool markedInUse(const std::string& item) {
    for (const ItemData& d : Shop::current()->itemsData)
        if (d.itemName == item)
            return d.slot->selectedObj->activeSelf() && !d.slot->unlockedObj->activeSelf();
    ADD_FAILURE() << "no slot carries " << item;
    return false;
}

TEST(ShopScenario, OnAFreshInstallTheSkinTheHeroWearsIsMarkedInUseUntilAnotherIsPicked) {
    TempContent dir;
    ShippedLevel level;
    ASSERT_TRUE(level.load(dir.path() + "/data"));
    level.seconds(1);
    ASSERT_EQ(heroAvatar(), "Avatar") << "the hero wears its level's look";
    Shop::Open(false);
    level.seconds(0.1);
    EXPECT_TRUE(markedInUse("item1")) << "the hero wears item1's avatar";
    for (const char* other : {"item6", "item10", "enemy1"})
        EXPECT_FALSE(markedInUse(other)) << other;
    EXPECT_TRUE(std::none_of(Shop::current()->selectedItems.begin(), Shop::current()->selectedItems.end(),
                             [](const std::string& n) { return n.starts_with("item"); }))
        << "the mark chooses nothing";

    // A skin bought while none is chosen is put in use, and the mark moves to it.
    GameSettings::setNumDiamonds(1000);
    level.seconds(0.1); // the money button takes the new balance
    SceneObjectHelper::findInChildren(Shop::current()->object(), "UnlockByMoneyBtn")
        ->getComponent<eng::Button>()
        ->click();
    std::vector<std::string>& selected = Shop::current()->selectedItems;
    auto bought = std::find_if(selected.begin(), selected.end(),
                               [](const std::string& n) { return n.starts_with("item"); });
    ASSERT_NE(bought, selected.end());
    EXPECT_TRUE(markedInUse(*bought));
    EXPECT_FALSE(markedInUse("item1"));
    level.engine.reset();
}

} // namespace
