#pragma once
// The item progress screen, shown after a win in preference to the level complete screens. Its
// optional first phase ("FSCont1") shows the win's diamonds and offers to multiply them for a
// rewarded advert; its second ("FSCont2") fills a locked shop item's picture by the win's score,
// offers to double that progress for an advert and, at 100 %, to take the item. Leaving loads the
// next level. The diamond multiplier on offer grows by one at every win the player declines it, up
// to MAX_FS_DIAMONDS_MULTIPLIER, and drops back to 2 once taken; it lives for the app run.
//
// Paid diamonds fly from the phase's diamonds to the heads-up display's counter through the
// screen's "FlyMoneyCont" when it has one, and are paid at once otherwise. They stay banked in
// "Collected_NumDiamonds" until they land (a taken multiplier banks the multiplied amount), so a game
// closed on the screen loses none: the next showing pays what is left.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <string>
#include <vector>

namespace eng {
class Button;
class Text;
} // namespace eng

namespace tb {

class ButtonStated;
class ItemProgress;

class WinFS : public eng::Component {
public:
    bool useDiamondsFS = false; // show the first phase
    bool hideOnInit = true;
    float delayShowSkipBtns = 2; // seconds from an offer to the button that declines it

    // Parts found at start. Without "FSCont2" the screen itself holds the second phase.
    eng::Ref<eng::SceneObject> fsCont1, fsCont2;
    eng::Ref<ItemProgress> itemProgress;
    eng::Ref<eng::SceneObject> x2Btn;
    eng::Ref<ButtonStated> x2StBtn;
    eng::Ref<eng::SceneObject> useBtn, noThanksBtn, diamondsObj, onCompleteObject;
    eng::Ref<eng::Text> diamondsTF;
    eng::Ref<eng::SceneObject> fs1MultiplierBtn;
    eng::Ref<ButtonStated> fs1MultiplierStBtn;
    eng::Ref<eng::SceneObject> fs1DiamondsObj;
    eng::Ref<eng::Text> fs1DiamondsTF;
    eng::Ref<eng::SceneObject> fs1NoThanksBtn;
    eng::Ref<eng::SceneObject> flyMoneyCont;
    std::vector<eng::Ref<eng::Button>> allBtns;

    bool isActive = true; // until start hides the screen
    bool isActiveFS1 = false;
    int initNumCollectedDiaminds = 0, curNumCollectedDiaminds = 0; // the win's, and what will be paid
    int initPerc = 0, collectedPerc = 0;                            // before the win and won, whole percent
    float wasPerc = 0, curPerc = 0;                                 // the current fill
    bool curItemUnlocked = false;
    bool isWaitingX2Reward = false; // the advert under way is the doubler's
    bool wasX2Reward = false, wasScoreMultipliedReward = false;
    eng::Ref<eng::SceneObject> lastRewardClickBtn;
    bool wasDiamondsRewardMul = false;

    // After the doubler paid, the completed item is given without a second advert.
    static bool& ReciveBackWithoutReward() { return *s_ReciveBackWithoutReward; }
    // 2 at the start of every app run; not saved.
    static int& CURRENT_DIAMONDS_MULTIPLIER() { return *s_CURRENT_DIAMONDS_MULTIPLIER; }

    static WinFS* current() { return s_current->get(); }

    // Bank a win's diamonds and score (saved at once).
    static void addColectedDiamonds(int num);
    static void addLevelScore(int score);
    static void Open(bool animate); // `animate` is not used
    static void Close(bool animate);

    // Saved counters, on the screen's own keys. curItem chooses (and saves) an item when none is stored.
    static std::string curItem();
    static int curScore();
    static int collectedScore();
    static int collectedDiamonds();
    static int curScoreIndex();
    static int targetScore();
    static void changeItem();
    static std::vector<std::string> getAllLockedItems();

    static bool isRewardedAdReady();
    static void showRewardedAd(const std::string& placement);
    // Routed by state: the diamond multiplier's during the first phase, else the doubler's while it
    // waits, else the use action's.
    static void OnRewardedAdReward();
    static void OnReawardAdFail();

    void open();
    void close();
    // The fill from wasPerc to curPerc, in percent.
    void init(float wasPerc, float curPerc);
    // From the first phase to the second: the first's children shrink away lowest first, the
    // second's grow in after them, then the fill starts.
    void activateFs2();

    void start() override;
    void update() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);

private:
    void findParts();
    void showMultiplierText(int diamonds);
    void showProgressTexts();
    void payDiamonds(int num, eng::SceneObject* from);
    void onFillEnd();
    void onMultiplierClick();
    void onFs1ContinueClick();
    void onX2Click();
    void onUseClick();
    void onLeaveClick();
    void onMultiplierReward();
    void onX2Reward();
    void useItem();
    void leave();
    void finish(); // lands the coins still flying and loads the next level

    static inline PerRun<eng::Ref<WinFS>> s_current;
    static inline PerRun<bool> s_ReciveBackWithoutReward{true};
    static inline PerRun<int> s_CURRENT_DIAMONDS_MULTIPLIER{2};
};

} // namespace tb
