#pragma once
// The two plain outcome screens: full-screen panels with a "RestartBtn" that reloads the scene
// with the current level (after a win it has already been advanced). The level controller opens
// the win screen after a win when no reward screen is in the scene, and the fail screen after a
// loss that is not revived. Neither closes: the reload removes them with the scene.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <functional>

namespace tb {

// Fades a full-screen panel in from transparent over `seconds` of real time (a canvas group is
// added when it has none).
void fadeInScreen(eng::SceneObject* screen, float seconds);

// What the two screens share; each screen type keeps its own live instance.
class OutcomeScreen : public eng::Component {
public:
    bool isActive = false;
    std::function<void()> closeCallback;

    // Opens the screen (nothing when it is open), with a 0.3 s real-time fade in when asked.
    void activate(bool animateFade, std::function<void()> closeCallback);

    void awake() override;

private:
    void onRestartClick();
};

class WinScreen : public OutcomeScreen {
public:
    static WinScreen* current() { return s_current->get(); }
    static void Activate(bool animateFade, std::function<void()> closeCallback);
    static bool IsActive() { return current() && current()->isActive; }

    void awake() override;
    void onDestroy() override;

private:
    static inline PerRun<eng::Ref<WinScreen>> s_current;
};

class FailScreen : public OutcomeScreen {
public:
    static FailScreen* current() { return s_current->get(); }
    static void Activate(bool animateFade, std::function<void()> closeCallback);
    static bool IsActive() { return current() && current()->isActive; }

    void awake() override;
    void onDestroy() override;

private:
    static inline PerRun<eng::Ref<FailScreen>> s_current;
};

} // namespace tb
