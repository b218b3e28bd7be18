#pragma once
// The level complete screen: after a won level it pays the diamonds banked since it last showed and
// fills the picture of a locked shop item by the banked score, towards a target that grows along
// WIN_FS_SCORES. At 100 % the item may be taken (for a rewarded advert when one is ready, free
// otherwise) or given up; a button then leads to the next level. A win banks its diamonds and score
// in the store at once, so a win whose screen never showed is paid at the next showing.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Button;
class Text;
} // namespace eng

namespace tb {

class ItemProgress;

class LevelCompleteScreen : public eng::Component {
public:
    eng::Ref<ItemProgress> itemProgress;
    eng::Ref<eng::SceneObject> useBtn, loseItBtn, nextBtn, diamondsObj, onCompleteObject;
    eng::Ref<eng::Text> diamondsTF;
    std::vector<eng::Ref<eng::Button>> allBtns;

    bool isActive = false;
    std::function<void()> closeCallback; // kept; every flow ends with the scene reload
    float wasPerc = 0, curPerc = 0;      // the current fill, in percent; curPerc may pass 100
    int initPerc = 0, collectedPerc = 0; // before this win and won by it, whole percent
    bool curItemUnlocked = false;

    static LevelCompleteScreen* current() { return s_current->get(); }

    // Bank a win's diamonds and score (saved at once).
    static void addColectedDiamonds(int num);
    static void addLevelScore(int score);
    static void Activate(bool animateFade, std::function<void()> closeCallback);

    // Saved counters. curItem chooses (and saves) an item when none is stored.
    static std::string curItem();
    static int curScore();
    static int collectedScore();
    static int collectedDiamonds();
    static int curScoreIndex(); // clamped to WIN_FS_SCORES' last index, written back when lowered
    static int targetScore();
    static void changeItem();
    static std::vector<std::string> getAllLockedItems();

    static bool isRewardedAdReady();
    static void showRewardedAd(const std::string& placement);
    static void OnRewardedAdReward();
    static void OnReawardAdFail();

    void activate(bool animateFade, std::function<void()> closeCallback);
    void initProgressItem(float wasPerc, float curPerc);

    void awake() override;
    void onDestroy() override;

private:
    void onFillEnd();
    void onUseClick();
    void onNextClick();
    void useItem();
    void switchOffButtons();

    static inline PerRun<eng::Ref<LevelCompleteScreen>> s_current;
};

} // namespace tb
