#pragma once
// The second chance after a loss: a revive button that plays a rewarded advert, a countdown bar
// that empties in SEC_REVIVE_TIMEOUT seconds of game time, and a decline button that appears after
// DELAY_SEC_SHOW_NO_THANKS_BTN real seconds. Every way out (advert watched, advert failed or not
// shown, decline, countdown over) ends in exactly one call to the level controller: Revive() or
// OnCancelRevive().
//
// Tween ids: "EB_C" for the screen's own scale animations, "EB_NC" for the buttons' click
// animations, the delayed decline button and the countdown end.
#include "engine/core/schema_fwd.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <functional>

namespace eng {
class Button;
class Image;
class Text;
} // namespace eng

namespace tb {

class ReviveScreen : public eng::Component {
public:
    static constexpr const char* kScaleTweenId = "EB_C";
    static constexpr const char* kButtonTweenId = "EB_NC";

    static ReviveScreen* current() { return s_current->get(); }

    eng::Ref<eng::Image> progressBarObject; // the countdown bar
    // The dim layer over the game, outside the screen's object so that it covers the whole screen
    // from the first frame instead of growing with the screen; on and off with it.
    eng::Ref<eng::SceneObject> backdrop;
    eng::Ref<eng::Text> countdownText; // the whole seconds left, in the bar's ring
    eng::Ref<eng::Button> button;           // "ExtraBlocksBtn…": revive for an advert
    eng::Ref<eng::Button> noThanksBtn;      // "NoThanksBtn…": decline
    float timeSecShowBar = 5;               // countdown length, from SEC_REVIVE_TIMEOUT
    float timerElapsedSec = 0;
    bool isFullShow = false;    // opened and counting down
    bool isGoingToHide = false; // the player chose: a late decline button must not appear
    std::function<void()> onTimerEndHandler;

    static void Activate();
    static void Deactivate();
    void animateShow();
    void animateHide();
    void onReviveBtnClick();
    void onNoThanksBtnClick();
    void reviveRewardedAdStart();

    void awake() override;
    void update() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);

private:
    // Off at once: countdown stopped, revive button disabled, screen hidden.
    void deactivate();
    // The bar's fill and the seconds left shown in it.
    void setBar(float fill);
    // The player's choice: buttons off, countdown stopped and emptied, no late decline button.
    void choose();
    // The one call to the level controller of this opening; later ones are dropped.
    void answer(bool revive);

    static inline PerRun<eng::Ref<ReviveScreen>> s_current;
    eng::Vec3 m_scale = eng::Vec3::one();         // the screen's own scale
    eng::Vec3 m_noThanksScale = eng::Vec3::one(); // the decline button's own
    bool m_answered = true;                       // until the first opening
    bool m_hiding = false;
};

} // namespace tb
