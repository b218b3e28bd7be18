#pragma once
// The level complete screen with multiplier: after a won level it fills the picture of the next item
// that unlocks by level, by the levels won towards it. While that item is not complete it offers a
// diamond multiplier whose factor steps through an authored list over time; taking it (for a
// rewarded advert) or leaving lets the win's diamonds fly into the heads-up display's counter,
// multiplied or not. A complete item is offered as on the level complete screen: taken (for an
// advert when one is ready) or given up, the diamonds having been paid when the screen showed. An
// item the player owns already is never offered: the win that reaches a level item's level makes it
// owned, so that win goes on as with no item.
// A win banks its diamonds in the store at once, so diamonds of a screen that never showed (or whose
// player closed the app before deciding, or before the coins landed) are paid at the next showing:
// a taken multiplier banks the multiplied amount, and each coin's share leaves the bank as it lands.
#include "engine/core/schema_fwd.h"
#include "engine/scene/scene_object.h"
#include "game/core/game_run.h"
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Button;
class Text;
} // namespace eng

namespace tb {

class ButtonStated;
class ItemProgress;

class LevelCompleteScreen2 : public eng::Component {
public:
    // Authored.
    std::string moneyMultipliers;            // the factors, separated by ","
    float moneyMultipliersChangeDelay = 2;   // seconds between two factors
    float nextBtnShowDelay = 0;              // seconds before "NextBtn" joins the multiplier

    // Screen parts, found at creation.
    eng::Ref<ItemProgress> itemProgress;
    eng::Ref<eng::SceneObject> useBtn, loseItBtn, nextBtn, diamondsObj, onCompleteObject, useItemEffects;
    eng::Ref<eng::Text> diamondsTF;
    eng::Ref<eng::SceneObject> moneyMultiplierBtn;
    eng::Ref<ButtonStated> moneyMultiplierStatedBtn;
    eng::Ref<eng::Text> moneyMultiplierTF; // its child "Text", used when it has no stated button
    eng::Ref<eng::SceneObject> flyMoneyCont;
    std::vector<eng::Ref<eng::Button>> allBtns;

    std::vector<float> moneyMultipliersList;
    int curMoneyMultiplierBtnMultIdx = -1;
    float curMoneyMultiplier = 1;
    int initPerc = 0, currentPerc = 0; // before and after this win, whole percent
    bool isCompleteItem = false;
    float wasPerc = 0, curPerc = 0;
    bool curItemUnlocked = false;
    eng::Ref<eng::SceneObject> lastRewardClickBtn; // the button whose advert is under way
    bool isActive = false;
    std::function<void()> closeCallback; // kept; every flow ends with the scene reload

    static constexpr const char* kTimerId = "FS_MULTPLIER_CHANGE_TIMER";

    static LevelCompleteScreen2* current() { return s_current->get(); }

    // Banks a win's diamonds (saved at once).
    static void addColectedDiamonds(int num);
    static int collectedDiamonds();
    static void Activate(bool animateFade, std::function<void()> closeCallback);
    // The next item that unlocks by level; "" when none is ahead or the player owns it already.
    static std::string curItem();

    static void showRewardedAd(const std::string& placement);
    static void OnRewardedAdReward();
    static void OnReawardAdFail();

    // The factors of a ","-separated list, each trimmed; entries that are not finite decimal numbers
    // are skipped.
    static std::vector<float> parseMoneyMultipliers(std::string_view text);
    // factor x diamonds to the nearest whole number, halves to the even neighbour (1.5 x 25 = 38).
    static int multipliedDiamonds(float factor, int diamonds);

    bool useMoneyMultiplierBtn() const { return !moneyMultipliersList.empty() && moneyMultiplierBtn; }

    void activate(bool animateFade, std::function<void()> closeCallback);
    void initProgressItem(float wasPerc, float curPerc);
    // Moves to the next factor and, while one is left, schedules the step after it.
    void setNextMoneyMultiplierBtn(float changeMullAddonDelay);
    // Lets `moneyValue` diamonds fly from the screen to the counter, each paid as it lands.
    void pickMoney(int moneyValue, std::function<void()> endCallback);

    void awake() override;
    void update() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);

private:
    void onFillEnd();
    void offerMultiplier();
    void onMoneyMultiplierClick();
    void onMultiplierReward();
    void onMultiplierFail();
    void onUseClick();
    void useItem();
    void onNextClick();
    void switchOffButtons();

    bool m_buttonsOff = false; // once off they stay off, whatever the advert does afterwards

    static inline PerRun<eng::Ref<LevelCompleteScreen2>> s_current;
};

} // namespace tb
