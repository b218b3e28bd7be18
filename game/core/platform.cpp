/*
 * Forwards small requests to the engine's tween, sound, interface and app services.
 */
#include "game/core/platform.h"
#include "engine/loop/engine.h"
#include "engine/services/services.h"
#include "engine/ui/event_system.h"

namespace tb::platform {

void delayedCall(float seconds, std::function<void()> fn) {
    eng::tweens().delayedCall(seconds, std::move(fn)).setUpdate(eng::TweenUpdate::Real);
}

void killAllTweens() {
    // GameController::onDestroy calls this, possibly while the engine itself goes away, so its
    // existence is checked first.
    if (eng::Engine::exists()) eng::tweens().killAll();
}

void reserveTweens(int tweens, int sequences) { eng::tweens().reserve(tweens, sequences); }

void soundButtonTaps() {
    eng::ui().buttonClicked.subscribe([](eng::Button&) { eng::audio().play("button_tap"); });
}

float screenDpi() { return eng::appServices().dpi(); }

} // namespace tb::platform
