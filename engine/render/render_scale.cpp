#include "engine/render/render_scale.h"
#include <algorithm>

namespace eng {

namespace {
// A window whose 90th percentile frame takes more than this share of the budget steps down; a few
// slow frames (a level starting) do not.
constexpr double kTooSlow = 0.92;
// A step up is taken when the step above, its pixels counted, would still leave this much room...
constexpr double kRoomFor = 0.8;
// ...for this many windows in a row (2 s at 60 frames a second).
constexpr int kRoomyWindows = 4;
// A step left for being too slow is not tried for 10 s, twice as long after each further drop, up
// to 80 s.
constexpr uint64_t kBlockWindows = 20;
constexpr int kMaxBlockDoublings = 3;

// What a step costs the renderer, relative to another: its scene's share of the screen's pixels
// (the edge filter's work goes with them).
double cost(const SceneQuality& q) { return double(q.scale) * double(q.scale); }

// The lowest step's smoothing. A browser on a software renderer (a machine without a GPU) reaches
// the lowest step and spends a third of its drawing there on the filter, the pixel's and its
// neighbours' nine texture reads; the stretch's bilinear filter softens the edges by itself.
#ifdef __EMSCRIPTEN__
constexpr EdgeSmoothing kLowestSmoothing = EdgeSmoothing::Off;
#else
constexpr EdgeSmoothing kLowestSmoothing = EdgeSmoothing::Fxaa;
#endif
} // namespace

const std::vector<SceneQuality>& RenderScale::steps() {
    static const std::vector<SceneQuality> s = {{1.0f, EdgeSmoothing::Fxaa},
                                                {0.85f, EdgeSmoothing::Fxaa},
                                                {0.75f, EdgeSmoothing::Fxaa},
                                                {0.65f, EdgeSmoothing::Fxaa},
                                                {kMinScale, kLowestSmoothing}};
    return s;
}

SceneQuality RenderScale::fixedQuality(float scale) {
    scale = std::clamp(scale, kMinScale, 1.0f);
    return {scale, scale > kMinScale ? EdgeSmoothing::Fxaa : kLowestSmoothing};
}

void RenderScale::fix(SceneQuality quality) {
    m_automatic = false;
    m_fixed = quality;
}

void RenderScale::adapt() {
    m_automatic = true;
    m_frames.clear();
    m_roomyWindows = 0;
    m_proven = false;
}

void RenderScale::startFor(double pixels, double budget) {
    const std::vector<SceneQuality>& all = steps();
    budget = std::max(budget, kDefaultBudgetPixels);
    int step = 0;
    while (step + 1 < int(all.size()) && cost(all[size_t(step)]) * pixels > budget)
        ++step;
    moveTo(step);
    m_frames.clear();
}

double RenderScale::provenPixels(double pixels) const {
    return m_automatic && m_proven ? cost(steps()[size_t(m_step)]) * pixels : 0;
}

void RenderScale::frameTook(double ms) {
    if (!m_automatic) return;
    m_frames.push_back(float(ms));
    // A step not yet proven is judged on its first few frames by their median, which the odd slow
    // frame (a level loading) does not move.
    if (!m_proven && int(m_frames.size()) == kProbe) {
        std::vector<float> sorted = m_frames;
        const auto mid = sorted.begin() + kProbe / 2;
        std::nth_element(sorted.begin(), mid, sorted.end());
        if (*mid > kBudgetMs * kTooSlow) {
            stepDown(*mid);
            m_frames.clear();
            return;
        }
    }
    if (int(m_frames.size()) < kWindow) return;
    judge();
    m_frames.clear();
}

void RenderScale::judge() {
    const std::vector<SceneQuality>& all = steps();
    ++m_windowsSeen;
    std::vector<float> sorted = m_frames;
    const auto p90 = sorted.begin() + long(double(sorted.size() - 1) * 0.9);
    std::nth_element(sorted.begin(), p90, sorted.end());
    const double slow = *p90;

    if (slow > kBudgetMs * kTooSlow) {
        stepDown(slow);
        return;
    }
    m_proven = true;
    if (m_step == 0) return;
    const double above = slow * cost(all[size_t(m_step - 1)]) / cost(all[size_t(m_step)]);
    if (above >= kBudgetMs * kRoomFor || m_windowsSeen < blockedUntil(m_step - 1)) {
        m_roomyWindows = 0;
        return;
    }
    if (++m_roomyWindows >= kRoomyWindows) moveTo(m_step - 1);
}

// The current step took `slowMs`: it is left for the first step below whose pixels would leave
// room, or the last, and not tried again for a while.
void RenderScale::stepDown(double slowMs) {
    const std::vector<SceneQuality>& all = steps();
    m_blockedUntil.resize(all.size(), 0);
    m_drops.resize(all.size(), 0);
    m_roomyWindows = 0;
    if (m_step + 1 >= int(all.size())) {
        m_proven = true; // nothing below: judged by whole windows from now on
        return;
    }
    const int doublings = std::min(m_drops[size_t(m_step)]++, kMaxBlockDoublings);
    m_blockedUntil[size_t(m_step)] = m_windowsSeen + (kBlockWindows << doublings);
    int to = m_step + 1;
    while (to + 1 < int(all.size()) &&
           slowMs * cost(all[size_t(to)]) / cost(all[size_t(m_step)]) >= kBudgetMs * kRoomFor)
        ++to;
    moveTo(to);
}

uint64_t RenderScale::blockedUntil(int step) const {
    return size_t(step) < m_blockedUntil.size() ? m_blockedUntil[size_t(step)] : 0;
}

void RenderScale::moveTo(int step) {
    m_step = step;
    m_roomyWindows = 0;
    m_proven = false;
}

} // namespace eng
