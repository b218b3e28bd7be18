#pragma once
// The gift window, offered after a win every few levels (the level controller decides when): a box
// holding a random amount of diamonds or a locked shop item. Opening it costs a rewarded advert
// ("get_gift") when one is ready and nothing otherwise; the first gift of an installation is free
// and gives one of `freeGiftsItems`. Diamonds fly from the box into the heads-up display's counter
// coin by coin. Closing hands the win flow back to the level controller (onGiftWindowClosed); the
// window then stays marked open, so it cannot open twice in one scene.
//
// Elements, found among the window's direct children when it is created: "Gift" holding
// "ClosedGift", "OpenedGift", "GiftRewardDiamonds" (with the text "NumTF") and "GiftRewardItems"
// (one picture per giftable item, named exactly like the shop item); the buttons "GetGiftBtn"
// (stated: disabled while no advert is ready), "GetGiftBtnFree", "NoThanksBtn" and "PickUpBtn";
// "FlyMoneyCont", whose children are the flying coins.
//
// Saved keys: "UsedFreeGift" (1 once the free gift was offered), saved at once; and
// "GiftCollected_NumDiamonds", the diamonds of an opened gift that have not landed yet: its coins
// pay out of it, and a window being created pays what a closed game left there.
#include "engine/core/schema_fwd.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Text;
}

namespace tb {

class ButtonStated;

struct GiftWindowIntMinMax {
    int min = 50;
    int max = 150;

    // Uniform from min up to but not including max.
    int getRandValue() const;

    static void reflect(eng::Reflector<GiftWindowIntMinMax>& r);
};

class GiftWindow : public eng::Component {
public:
    static constexpr const char* kUsedFreeGiftKey = "UsedFreeGift";
    static constexpr const char* kAdPlacement = "get_gift";

    // Editor-set fields.
    std::string freeGiftsItems;       // item names separated by ","; the free gift's candidates
    float itemGiftProbability = 50;   // percent: a paid gift holds an item instead of diamonds
    GiftWindowIntMinMax giftMoneyRange;
    float notThanksBtnApearDelay = 3; // real seconds before a paid gift can be declined

    // Elements.
    eng::Ref<eng::SceneObject> giftCont, closedGift, openedGift, giftRewardDiamondsCont, giftRewardItemsCont;
    eng::Ref<eng::SceneObject> giftOpenBtn, giftOpenFreeBtn, noThanksBtn, pickUpBtn, flyMoneyCont;
    eng::Ref<eng::Text> numTF;

    // Run-time state.
    bool isActive = false;
    bool isClosing = false;
    bool giftOpened = false;
    bool isFreeGift = false;
    int curGiftNumMoney = 0;
    std::vector<eng::Ref<eng::SceneObject>> availableItems;
    eng::Ref<eng::SceneObject> giftItem; // the item's picture; null for diamonds
    std::vector<eng::Ref<ButtonStated>> allRewardedButtons;
    std::function<void()> closeCallback; // kept; closing goes to the level controller instead
    eng::Quat closedGiftRotation;
    eng::Vec3 closedGiftPosition, closedGiftScale;

    static GiftWindow* current() { return s_current->get(); }
    static void Activate(std::function<void()> closeCallback);
    static bool IsActive();
    static void Close();
    static bool usedFreeGift();
    static void setUsedFreeGift(bool used);

    void activate(std::function<void()> callback);
    void onOpenGiftClick();
    void openGift();
    void onPickUpBtnClick();
    void pickMoney();
    void closeWindow();
    void updateRewardedAddButtons();
    // Switches `btn` on and grows it from a tenth of its scale, then runs `then`.
    void animateBtnApear(eng::SceneObject* btn, std::function<void()> then);

    void awake() override;
    void update() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);

private:
    void chooseGift();
    void wobbleClosedGift();
    void restoreClosedGift();
    void showReward();
    // Real-time delayed call that reaches this window only while it lives.
    void later(float seconds, void (GiftWindow::*fn)());

    static inline PerRun<eng::Ref<GiftWindow>> s_current;
    static inline PerRun<int> s_usedFreeGift{-1}; // -1: not read yet
};

} // namespace tb
