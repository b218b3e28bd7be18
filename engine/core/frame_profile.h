#pragma once
// Where the main thread's time went in the last frame, in milliseconds of real time. The engine's
// frame loop measures it; the development overlay shows it.

namespace eng {

struct FrameProfile {
    double frameMs = 0;     // the whole frame
    double intervalMs = 0;  // real time since the frame before
    double physicsMs = 0;   // the fixed steps: fixed updates, physics, collision messages
    double animationMs = 0; // the animators
    double renderMs = 0;    // gathering and drawing (the interface and overlays included)
};

} // namespace eng
