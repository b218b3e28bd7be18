#include "game/core/platform.h"
#include "engine/loop/engine.h"
#include "engine/services/services.h"
#include <vector>

namespace tb::platform {

namespace {
// Seam (tweens): real-time delayed calls until the engine's tween service lands.
struct Delayed {
    double due;
    std::function<void()> fn;
};
std::vector<Delayed> s_delayed;
eng::Engine* s_hookedEngine = nullptr;

void runDueCalls() {
    const double now = eng::time().unscaledTime;
    // Calls may queue or kill calls; take the due ones out first.
    std::vector<Delayed> due;
    for (size_t i = 0; i < s_delayed.size();) {
        if (s_delayed[i].due <= now + 1e-9) {
            due.push_back(std::move(s_delayed[i]));
            s_delayed.erase(s_delayed.begin() + long(i));
        } else {
            ++i;
        }
    }
    for (Delayed& d : due)
        d.fn();
}
} // namespace

void delayedCall(float seconds, std::function<void()> fn) {
    eng::Engine& e = eng::Engine::current();
    if (s_hookedEngine != &e) {
        s_hookedEngine = &e;
        s_delayed.clear();
        e.addHook(eng::FramePhase::Tweens, runDueCalls);
    }
    s_delayed.push_back({e.time.unscaledTime + seconds, std::move(fn)});
}

void killAllTweens() { s_delayed.clear(); }

void reserveTweens(int, int) {}

float screenDpi() { return eng::appServices().dpi(); }

void resetForNewRun() {
    s_delayed.clear();
    s_hookedEngine = nullptr;
}

} // namespace tb::platform
