#pragma once
// One item of the shop: its name and lock settings (authored), whether it is owned and in use, and
// its look on the shop screen. A slot lives under a store page (or one of its sub-pages); the shop
// decides ownership, the slot shows it.
//
// Looks, by the prefixes of the slot's direct children: "Select" (in use), "Unlocked" (owned),
// "ItemImage" (the item's picture), "Locked" (not owned), "UnlockByRewardsBtn" (the advert counter,
// text child "InfoTF") and "LockByLevel" (the level badge, text child "LevelTF"). A slot that needs
// adverts is authored owned (`lockedOnInit` off) but cannot be put in use until they are watched.
//
// A slot may be asked for anything before the engine ever woke it (its sub-page hidden at load), so
// every operation first sets it up once.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include <string>

namespace eng {
class Button;
class Text;
} // namespace eng

namespace tb {

class Slot : public eng::Component {
public:
    // Authored.
    std::string itemName;
    bool lockedOnInit = true;
    int numRewardsToOpen = 0;
    int lockLevel = 0; // 0: no level lock

    // Run-time.
    int numRewardsHas = 0;
    bool locked = true;
    bool selected = false;
    // Shows the in-use mark without being in use: the fighter wears this item's look while the
    // player has chosen none of its page (a fresh install). Set by the shop.
    bool worn = false;

    eng::Ref<eng::SceneObject> selectedObj;
    eng::Ref<eng::SceneObject> unlockedObj;
    eng::Ref<eng::SceneObject> itemObj;
    eng::Ref<eng::SceneObject> lockedObj;
    eng::Ref<eng::SceneObject> unlockByRewardsBtn;
    eng::Ref<eng::SceneObject> lockByLevelObj;
    eng::Ref<eng::Text> unlockByRewardsBtnTF;
    eng::Ref<eng::Button> button;
    std::string baseSaveName; // parent's name "_" itemName; the advert count is kept under it + "_rew"
    bool inited = false;

    // Adverts still missing before the item can be used.
    bool lockedByAds() const { return numRewardsHas < numRewardsToOpen; }
    // Available once level lockLevel has been won.
    bool lockedByLevel() const;

    void init();
    void unlock();
    void select();
    void deselect();
    void setWorn(bool value);
    void updateLockByLevel();
    void updateAdsUnlockBtn();
    // One turn of the random unlock reveal: the selection mark flashes and fades.
    void blinkSelector();
    void onClick();
    // One more advert watched for this slot; the last one puts it in use.
    void addUnlockAdReward();
    // One more advert counted, without the bound check and without selecting.
    void addRewardWatched();

    void awake() override { init(); }
    void onEnable() override { init(); }
    void onDisable() override { init(); }
    static void reflect(eng::ComponentReflector& r);

private:
    void storeRewards();
    // The owned slot's look: the in-use mark or the owned look.
    void showInUse(bool on);
};

} // namespace tb
