#pragma once
// The finisher offer: a window with a yes button that plays a rewarded advert and a no-thanks
// button that shows after a delay. A paid advert closes it into the level controller's accept, a
// no-thanks into its cancel. The yes button looks disabled while no advert is ready.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"
#include "game/core/game_run.h"
#include "game/ui/button_stated.h"
#include <functional>

namespace eng {
class CanvasGroup;
}

namespace tb {

class FatalityUI : public eng::Component {
public:
    static FatalityUI* current() { return s_current->get(); }
    static bool IsActive() { return current() && current()->isActive; }
    static void Activate(bool animateFade, std::function<void()> closeCallback);

    eng::Ref<eng::Button> noThanksBtn;
    eng::Ref<eng::Button> yesBtn;
    eng::Ref<ButtonStated> yesStatedBtn;
    float noThanksButtonShowDelay = 2; // seconds of real time
    bool isActive = false;
    std::function<void()> closeCallback;
    bool isClosing = false;

    static constexpr const char* kNoThanksTweenId = "Fatality_NB";
    static constexpr float kFadeSec = 0.3f;

    void activate(bool animateFade, std::function<void()> callback);
    void onYesBtnClick();
    void onNoThanksBtnClick();
    void onRewardedAdReward();
    void onRewardFailed();
    void closeWindow();

    void awake() override;
    void update() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);

private:
    void setButtonsInteractable(bool on);
    void showNoThanks();
    eng::CanvasGroup& group();
    static inline PerRun<eng::Ref<FatalityUI>> s_current;
};

} // namespace tb
