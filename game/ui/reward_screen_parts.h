#pragma once
// What the reward screens share: the saved progress towards a locked shop item (each screen on its
// own keys), the pop-in and pop-out of their buttons, switching their buttons off, the rewarded-advert
// wrapper and taking the completed item.
#include "engine/scene/object.h"
#include "game/core/saved_counter.h"
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Button;
class SceneObject;
} // namespace eng

namespace tb {

// A screen's progress towards an item, saved under its own keys. Each value is read from the store
// once (-1, or "" for the item, marks a value not read yet) and every write is saved at once.
class RewardProgress {
public:
    struct Keys {
        const char* item;
        const char* score;
        const char* collectedScore;
        const char* collectedDiamonds;
        const char* scoreIndex;
    };
    explicit RewardProgress(Keys keys) : m_keys(keys) {}

    // The item being filled; when none is stored one is drawn from the locked items of the shop's
    // unsellable stores (or "" when there is none) and saved. A stored "" is retried at every read.
    std::string curItem();
    void setCurItem(const std::string& name);
    int curScore() { return m_score.get(); }
    void setCurScore(int v) { m_score.set(v); }
    int collectedScore() { return m_collectedScore.get(); }
    void setCollectedScore(int v) { m_collectedScore.set(v); }
    void addLevelScore(int score); // saturates rather than wrapping
    int collectedDiamonds() { return m_collectedDiamonds.get(); }
    void setCollectedDiamonds(int v) { m_collectedDiamonds.set(v); }
    // The won diamonds not paid yet, which coins pay out of as they land.
    SavedCounter& diamondsBank() { return m_collectedDiamonds; }
    // The index into WIN_FS_SCORES of the current target, clamped to its last entry on every read
    // (written back when lowered) and every write.
    int curScoreIndex();
    int targetScore(); // at least 1
    // The item is complete: the score returns to 0, the target moves one step, and another locked
    // item is drawn; the completed one (still locked) comes back only as the last one left.
    void changeItem();

private:
    Keys m_keys;
    SavedCounter m_score{m_keys.score}, m_collectedScore{m_keys.collectedScore},
        m_collectedDiamonds{m_keys.collectedDiamonds}, m_scoreIndex{m_keys.scoreIndex};
    std::string m_item;
};

// The locked items of the shop's unsellable stores; none without a live shop.
std::vector<std::string> lockedRewardItems();

// Pop-in: from 0.01 of its scale to full over 0.3 s, ease out back; nothing when it shows already.
// Pop-out: to 0.01 over 0.3 s, ease in back, then hidden at full scale. Each first ends the button's
// running animation; a positive delay waits that long in real time first.
void animateShowBtn(eng::SceneObject* btn, float delay);
void animateHideBtn(eng::SceneObject* btn, float delay);
// Hides the button now: its waiting pop-ins and pop-outs are dropped, its running one ended.
void hideBtnAtOnce(eng::SceneObject* btn);
// Out of the screen (x = 8888888), so nothing can reach it.
void moveFarAway(eng::SceneObject* obj);
void setButtonsOn(const std::vector<eng::Ref<eng::Button>>& buttons, bool on);
// Every button below `screen`, shown or hidden.
std::vector<eng::Ref<eng::Button>> allButtonsBelow(eng::SceneObject* screen);

bool rewardedAdReady();
// Shows a rewarded advert (an empty placement goes as "get_shop_entry"); when none can be shown the
// failure runs at once.
void showRewardedAd(const std::string& placement, std::function<void()> onReward, std::function<void()> onFail);

// Gives the player a completed item through the live shop: unlocked (and selected) the first time,
// selected on later calls. Nothing without a shop.
void takeRewardItem(const std::string& name, bool& unlocked, bool addRewardWatched);
// The level controller's onFSClose after `seconds` of real time.
void closeRewardScreenLater(float seconds);

} // namespace tb
