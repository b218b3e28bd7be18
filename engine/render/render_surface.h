#pragma once
// Where frames go: a window's drawable or an offscreen context. Implementations own a GL context
// (created in backend .cpp files); the render system makes it current before drawing.
#include <memory>
#include <string>

namespace eng {

class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    virtual bool makeCurrent() = 0;
    // Pixels of the drawable; false for an offscreen surface (frames take the input screen size).
    virtual bool drawableSize(int& width, int& height) const = 0;
    // Shows the finished frame (a window swaps buffers).
    virtual void present() = 0;
};

// An EGL context with no window system (Mesa's surfaceless platform); null with a reason when the
// machine has none. Its frames live in the renderer's own framebuffers.
std::unique_ptr<RenderSurface> createOffscreenSurface(std::string& error);

} // namespace eng
