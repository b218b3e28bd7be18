#pragma once
// Screen points and world points through the main camera, on the engine's input screen (pixels,
// origin bottom-left): the swipe detectors and the autoplayer speak screen, the game speaks world.
#include "engine/math/geometry.h"
#include "engine/render/renderer.h"

namespace tb {

// The ray from the camera through a screen pixel.
eng::Ray cameraScreenPointToRay(const eng::Camera& camera, eng::Vec2 screen);
// Screen pixels (x, y) and the distance in front of the camera as z (negative behind it).
eng::Vec3 cameraWorldToScreenPoint(const eng::Camera& camera, eng::Vec3 world);

} // namespace tb
