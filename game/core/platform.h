#pragma once
// Small doorways to engine services the game uses in many places: real-time delayed calls and the
// screen's density.
#include <functional>

namespace tb::platform {

// A call after `seconds` of real time, unaffected by the time scale.
void delayedCall(float seconds, std::function<void()> fn);
// Every running tween and delayed call goes, without completing.
void killAllTweens();
// Room for this many tweens and sequences, made once at start-up.
void reserveTweens(int tweens, int sequences);

// The screen's dots per inch; 0 when the platform does not know.
float screenDpi();

// Forgets the run's platform state (a new run of the app in the same process: tests).
void resetForNewRun();

} // namespace tb::platform
