#pragma once
// How finely the 3D scene is drawn: into a target scaled from the screen, which the renderer then
// stretches over the screen before drawing the interface at the screen's own resolution on top.
//
// Automatic by default: it steps down when frames run long and up again when there is room,
// judged on the work time of the frames (game, drawing and presenting, the loop's wait left out).
// Against flicker, a step up waits until a run of frames shows room for the step above (its pixels
// counted), and a step that proved too slow is not tried again for a while, longer each time.
// A step not yet proven (the first, and each one just taken) is judged early, on a few frames, so
// that a start at too fine a scale or a step up that does not fit costs only those few frames over
// the budget; a step down goes as far as the frames' cost says it must. It starts at the step that
// fits the screen's size (startFor()), not at the full scale, so that a phone's screen does not
// step down through trials at the start.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

// Every step smooths edges with a fast approximate filter, run at the scene's own size before any
// stretch: at the full scale multisampling cost the software renderer 1.4 to 1.5 times the
// filtered frame's work, for edges only a little smoother. It stays for comparisons.
enum class EdgeSmoothing : uint8_t { Off, Fxaa, Multisample };

struct SceneQuality {
    float scale = 1; // share of the screen's pixels along each axis
    EdgeSmoothing smoothing = EdgeSmoothing::Fxaa;
    bool operator==(const SceneQuality&) const = default;
};

class RenderScale {
public:
    static constexpr float kMinScale = 0.5f;
    // The steps, from the best down, all with the filter but, in a browser, the lowest; a fixed
    // scale takes the same rule.
    static const std::vector<SceneQuality>& steps();
    static SceneQuality fixedQuality(float scale); // scale clamped to kMinScale..1

    // A fixed quality, or automatic.
    void fix(SceneQuality quality);
    void adapt();
    bool automatic() const { return m_automatic; }

    // Where the automatic scale starts on a screen of `pixels`: the finest step whose scene has at
    // most `budget` pixels, and never fewer than kDefaultBudgetPixels (a smaller budget, proven on
    // a larger screen whose interface and stretch cost more, would hold a small one back). The step is
    // judged on its first frames as any new step is. A run's provenPixels() makes the next run's
    // budget.
    void startFor(double pixels, double budget = 0);
    // The scene's pixels (as startFor() counts them) at the current step once a whole window of
    // frames has proven it, else 0.
    double provenPixels(double pixels) const;
    // Half as many pixels again as the default 540 x 1170 window's: what its full-scale frame cost
    // with 4x multisampling, which this machine's software renderer held at 60 frames a second.
    static constexpr double kDefaultBudgetPixels = 540.0 * 1170.0 * 1.5;

    // The work time of the frame just finished, in ms; may change the quality of the next ones.
    void frameTook(double ms);
    SceneQuality quality() const { return m_automatic ? steps()[size_t(m_step)] : m_fixed; }

    // Frames judged together, those that judge a step not yet proven, and the budget of one frame.
    static constexpr int kWindow = 30;
    static constexpr int kProbe = 8;
    static constexpr double kBudgetMs = 1000.0 / 60.0;

private:
    void judge();
    void stepDown(double slowMs);
    void moveTo(int step);
    uint64_t blockedUntil(int step) const;

    bool m_automatic = true;
    SceneQuality m_fixed;
    int m_step = 0;
    bool m_proven = false;       // the current step has run a whole window
    std::vector<float> m_frames; // of the window being filled
    int m_roomyWindows = 0;      // windows in a row that showed room for the step above
    uint64_t m_windowsSeen = 0;
    std::vector<uint64_t> m_blockedUntil; // per step: the window before which it is not tried again
    std::vector<int> m_drops;             // per step: how often it proved too slow
};

} // namespace eng
