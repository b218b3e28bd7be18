#pragma once
// The scene change behind a colour fade: an overlay fades in over the whole screen, the scene
// loads under it, and the overlay fades back out and removes itself. One fade at a time; a
// request during a fade is dropped with its callbacks.
#include "engine/core/schema_fwd.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <functional>
#include <string>

namespace eng {
class CanvasGroup;
class Image;
} // namespace eng

namespace tb {

class FadeEffectSceneLoad {
public:
    static bool& areWeFading() { return *s_areWeFading; }

    // Fades to `col` at `multiplier` opacity per second, calls fadeInCallback once the screen is
    // covered, loads `scene`, fades back and calls endCallback when the screen is clear.
    static void Fade(const std::string& scene, eng::Color col, float multiplier,
                     std::function<void()> fadeInCallback = {}, std::function<void()> endCallback = {});
    static void DoneFading() { areWeFading() = false; }

private:
    static inline PerRun<bool> s_areWeFading{false};
};

// The overlay of a running fade, on its own object that survives scene loads.
class Fader : public eng::Component {
public:
    // Above every other interface canvas of the game.
    static constexpr int kSortingOrder = 1000;

    bool start = false;
    float fadeDamp = 1;
    std::string fadeScene;
    float alpha = 0;
    eng::Color fadeColor = eng::Color::black();
    bool isFadeIn = false;
    eng::Ref<eng::CanvasGroup> myCanvas;
    eng::Ref<eng::Image> bg;
    float lastTime = 0;
    bool startedLoading = false;
    std::function<void()> fadeInCallback;
    std::function<void()> endCallback;

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void applyAlpha();
    int m_sceneListener = 0;
};

} // namespace tb
