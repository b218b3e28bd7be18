#pragma once
// The window: an SDL2 window with an OpenGL 3.3 core context on the desktop; in a browser, the page's
// canvas with a WebGL 2 context, at the device's pixel ratio. The mouse (or the first finger of a
// touch screen) is the primary pointer, in drawable pixels with the origin at the
// bottom-left; keys go to the engine's input queue. Only window_sdl.cpp sees SDL.
#include "engine/input/input.h"
#include "engine/render/render_surface.h"
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct WindowConfig {
    int width = 540, height = 1170; // in screen points; the drawable may hold more pixels (high DPI)
    std::string title = "Toss Brawl";
    bool vsync = true;
};

class Window : public RenderSurface {
public:
    // Null with the reason when there is no display or no suitable GL.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string& error);
    ~Window() override;

    // Queues the pending pointer, touch and key events into `input` and keeps its screen size
    // (drawable pixels, dots per inch) current. False once the window was closed.
    bool pumpEvents(Input& input);
    bool vsync() const;

    // Calls `frame` once a display frame until it returns false, then `finished` once. On the desktop
    // a plain loop that returns after `finished`; in a browser the page's frame callback drives it and
    // the call never returns (the caller's locals stay alive for the callbacks), so work after the
    // loop belongs in `finished`.
    static void run(std::function<bool()> frame, std::function<void()> finished);

    // Runs `handler` when the display goes away mid-run (the X server killed): nothing can be drawn
    // or asked of the window after that, so the handler keeps what must be kept (touching neither
    // the window nor GL), and the process then ends with status 1.
    static void onDisplayLost(std::function<void()> handler);

    bool makeCurrent() override;
    bool drawableSize(int& width, int& height) const override;
    void present() override;

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace eng
