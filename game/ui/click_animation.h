#pragma once
// The press pulse every button of the interface plays before its action: it grows to 1.3 times in
// x and y over 0.17 seconds and comes back (two loops, back and forth, ease in back), in real
// time so that slow motion and paused screens do not stretch it.
#include "engine/tween/tween_service.h"

namespace tb {

// Starts the pulse on `button`; `done` runs once it has come back. The caller may give it an id.
eng::Tween playClickAnimation(eng::Transform& button, eng::TweenCallback done);

} // namespace tb
