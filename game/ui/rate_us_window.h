#pragma once
// Asks the player to rate the game with one to five stars; five stars open the game's page in the
// store. The level controller asks needToShow after each win and opens the window with its own
// close callback; closing goes on to the reward screens. The window is offered at most three times
// per installation: once the player has passed the first level (`firstRunLevel`, or the remote
// value when set), then to returning players at the `returnRunAtCompletes`-th win of a later launch,
// and never again once the player pressed rate.
//
// Elements, found when the window is created: "PopUp" holding "RateBtn" and "CloseBtn" (stated
// buttons), "InactiveRateBtn" (takes the press while no star is chosen), "InactiveRateClickCont" (the
// hint for that press) and "Stars" with "Star1".."Star5", each with "Active" and "Inactive" looks.
//
// Saved keys, written without an immediate save: "NeverShowRateUs" (1 after the player rated),
// "TimesShowedRateUs" (how often the window was shown).
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <array>
#include <functional>
#include <string>

namespace eng {
class Button;
}

namespace tb {

class ButtonStated;

class RateUsWindow : public eng::Component {
public:
    static constexpr const char* kNeverShowKey = "NeverShowRateUs";
    static constexpr const char* kTimesShowedKey = "TimesShowedRateUs";
    static constexpr const char* kStoreAddress = "market://details?id=";
    static constexpr int kMaxShows = 3;

    // Editor-set fields.
    int firstRunLevel = 15;       // the level that must be completed before the first offer
    int returnRunAtCompletes = 3; // in a later launch, the offer comes at this win of the launch
    std::string appIdentifier;    // the store's name of the game ("com.example.game")

    struct StarData {
        eng::Ref<eng::SceneObject> star;
        eng::Ref<eng::SceneObject> active;
        eng::Ref<eng::SceneObject> inactive;
    };
    std::array<StarData, 5> starsData;
    int curNumStars = 0;
    bool isActive = false;
    bool isClosing = false;
    std::function<void()> closeCallback;

    // Class-wide state of one run of the app.
    static bool& wasFirstInit() { return *s_wasFirstInit; }
    static bool& canShowByReturn() { return *s_canShowByReturn; }
    static int& numCompletesFromStart() { return *s_numCompletesFromStart; } // wins of this launch, counted after needToShow

    static RateUsWindow* current() { return s_current->get(); }
    // Whether the window is due after the win just counted; false without a window.
    static bool needToShow();
    // Rated, or shown more than twice.
    static bool NeverShow();
    static int TimesShowed();
    static void Show(std::function<void()> closeCallback);
    static void Close();
    static bool IsActive();

    void setNumStars(int n);
    void rateClick();
    void inactiveRateClick();
    void closeClick();
    void show(std::function<void()> callback);
    void closeWindow();
    // The store page of `appIdentifier`; empty when it is not a store name (letters, digits, '_'
    // and '.'), so nothing else can end up in the address.
    std::string storeUrl() const;

    void awake() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);

private:
    eng::SceneObject* popUpChild(const char* name) const;
    void setVisible(const char* name, bool visible);

    static inline PerRun<eng::Ref<RateUsWindow>> s_current;
    static inline PerRun<int> s_neverShow{-1};
    static inline PerRun<int> s_timesShowed{-1};
    static inline PerRun<bool> s_wasFirstInit{false};
    static inline PerRun<bool> s_canShowByReturn{false};
    static inline PerRun<int> s_numCompletesFromStart{0};
};

} // namespace tb
