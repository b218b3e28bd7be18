#pragma once
// The overlay that explains how to play: shown on levels 1 and 2 of the first launch and on the
// first level screen of the second launch. The level controller opens it when it first becomes
// active and closes it when the level starts.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <functional>

namespace tb {

class Tutorial : public eng::Component {
public:
    static constexpr float kFadeSeconds = 0.3f;

    bool isActive = false;
    bool isClosing = false;
    std::function<void()> closeCallback;

    // True at launch; cleared when the first overlay of the launch goes (the first scene change).
    static bool& isFirtsRun() { return *s_isFirtsRun; }

    static Tutorial* current() { return s_current->get(); }
    // False without an overlay; on the first launch up to level 2; on the second launch only on its
    // first level screen.
    static bool needShow();
    static void Activate(bool animateFade, std::function<void()> closeCallback);
    // The level started: the overlay fades out and the level controller is told.
    static void OnGameStarted();
    static void Close(bool animateFade);
    static bool IsActive();

    void activate(bool animateFade, std::function<void()> callback);
    void closeWindow(bool animateFade);

    void awake() override;
    void onDestroy() override;

private:
    void finishClose();

    static inline PerRun<eng::Ref<Tutorial>> s_current;
    static inline PerRun<bool> s_isFirtsRun{true};
};

} // namespace tb
