#pragma once
// Small doorways to engine services the game uses in many places.
#include <functional>

namespace tb::platform {

// A TweenService delayed call after `seconds` of real time, unaffected by the time scale.
void delayedCall(float seconds, std::function<void()> fn);
// Every running tween, sequence and delayed call goes, without completing.
void killAllTweens();
// Room for this many tweens and sequences, made once at start-up.
void reserveTweens(int tweens, int sequences);

// From now on every button click of this engine plays "button_tap", after the click's action (so
// the click that turns the sound on is heard, the one that turns it off is not). Once per run.
void soundButtonTaps();

// The screen's dots per inch; 0 when the platform does not know.
float screenDpi();

} // namespace tb::platform
