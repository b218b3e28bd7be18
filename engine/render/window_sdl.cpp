/*
 * Opens an SDL window with a GL context, passes its events to the engine's input and drives the
 * frame loop. open() fills an Impl that owns the window and the context, so a failure partway is
 * undone by its destructor. pumpEvents() turns mouse and finger events into one pointer, using
 * Impl's conversions to bottom-left pixels and its record of which finger holds that pointer.
 * run() is a plain loop on the desktop and a registered callback in the browser. The handler for a
 * lost display belongs to the process, not to a window.
 */
#include "engine/render/leak_scope.h"
#include "engine/render/window.h"
#include <SDL.h>
#include <cstdlib>
#include <cstring>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifndef __EMSCRIPTEN__
// The one Xlib call the window makes; <X11/Xlib.h> itself defines macros (None, Status) that clash.
extern "C" {
// Only pointers to this type are passed around, so the declaration is enough.
struct _XDisplay;
using XIOErrorHandler = int (*)(_XDisplay*);
XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler);
}
#endif

namespace eng {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsync = false;
    // While this is set, mouse events are ignored and only `finger` moves or lifts the pointer.
    bool pointerFromFinger = false;
    SDL_FingerID finger = 0;
    // The drawable size last reported to the input; starting at zero makes the first real size
    // count as a change.
    int lastW = 0, lastH = 0;

    // The context goes before the window it was made for, and the video subsystem last. SDL counts
    // subsystem inits, so this gives back the one taken in open().
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Window points to drawable pixels, flipped to a bottom-left origin.
    Vec2 toPixels(float x, float y) const {
        // Example: with a 540 x 1170 window and a 1080 x 2340 drawable, both scales are 2, so
        // (100, 200) becomes (200, 2340 - 400) = (200, 1940).
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        float sx = float(dw) / float(std::max(1, ww)), sy = float(dh) / float(std::max(1, wh));
        return {x * sx, float(dh) - y * sy};
    }
    // SDL gives finger positions as fractions of the window, so the window size is not needed:
    // (0.25, 0.25) on a 1080 x 2340 drawable is (270, 1755).
    Vec2 fingerToPixels(float nx, float ny) const {
        int dw = 1, dh = 1;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        return {nx * float(dw), float(dh) - ny * float(dh)};
    }
    void updateScreen(Input& input) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        // This runs on every pump, so an unchanged size leaves before the display is queried.
        if (dw == lastW && dh == lastH) return;
        lastW = dw;
        lastH = dh;
        float ddpi = 0;
        int display = SDL_GetWindowDisplayIndex(window);
        // Zero stands for an unknown density and skips the scaling below. A known 96 with a
        // drawable twice as wide as the window becomes 192.
        if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) ddpi = 0;
        int ww = 1;
        SDL_GetWindowSize(window, &ww, nullptr);
        // SDL reports the display's DPI in points; the drawable may be denser.
        if (ddpi > 0) ddpi *= float(dw) / float(std::max(1, ww));
        input.setScreen(dw, dh, ddpi);
    }
};

// The three ranges rely on Key's letters, digits and function keys being consecutive: SDLK_c is
// two past SDLK_a and gives the key two past Key::A. Unmapped keys become Key::None, which
// pumpEvents() drops.
static Key mapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
        return Key::Enter;
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_MINUS:
        return Key::Minus;
    case SDLK_EQUALS:
        return Key::Equals;
    default:
        return Key::None;
    }
}

// Each KMOD mask covers the left and right key together, so the side is not kept.
static uint8_t mapMods(uint16_t m) {
    uint8_t out = ModNone;
    if (m & KMOD_SHIFT) out |= ModShift;
    if (m & KMOD_CTRL) out |= ModCtrl;
    if (m & KMOD_ALT) out |= ModAlt;
    return out;
}

Window::Window(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
Window::~Window() = default;

// A function-local static exists from its first use, and the X callback, which receives no user
// data, can reach it.
static std::function<void()>& displayLostHandler() {
    static std::function<void()> handler;
    return handler;
}

#ifndef __EMSCRIPTEN__
// Xlib calls this when the connection to the X server breaks; it must not return into Xlib, which
// would end the process at once. Nothing may touch the display from here on.
static int onXConnectionLost(_XDisplay*) {
    // Calling an empty std::function throws, so an unset handler is skipped.
    if (displayLostHandler()) displayLostHandler()();
    // _Exit skips static destructors and atexit handlers, which could still use the dead display.
    std::_Exit(1);
}
#endif

void Window::onDisplayLost(std::function<void()> handler) { displayLostHandler() = std::move(handler); }

std::unique_ptr<Window> Window::open(const WindowConfig& cfg, std::string& error) {
    DriverAllocationScope driverStartup;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // Created only after the init succeeded, because its destructor gives that init back. From
    // here on an early return releases whatever was made so far.
    auto impl = std::make_unique<Impl>();
    // SDL falls back to its offscreen or dummy drivers when no display is found; a player window
    // there would run unseen forever, so those count as no display unless asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A variable set to an empty string counts as not set.
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
        !(wanted && *wanted)) {
        error = "no display (SDL found only its '" + std::string(driver) + "' video driver)";
        return nullptr;
    }
#ifndef __EMSCRIPTEN__
    // Other drivers have no X connection to lose. The handler applies to the whole process.
    if (driver && !std::strcmp(driver, "x11")) XSetIOErrorHandler(onXConnectionLost);
#endif
#ifdef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3); // WebGL 2
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // SDL applies these attributes to windows and contexts created later, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE,
                        0); // frames are drawn in the renderer's framebuffer and copied here
    impl->window =
        SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cfg.width,
                         cfg.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        // The message is copied before returning, since the destructor of impl makes further SDL
        // calls that could replace it.
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    impl->vsync = true; // the browser's frame callback paces the loop
#else
    // Stores what was granted, not what was asked for: if the driver refuses the interval, vsync()
    // reports false.
    impl->vsync = cfg.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!cfg.vsync) SDL_GL_SetSwapInterval(0);
#endif
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::pumpEvents(Input& input) {
    // Brought up to date before the events, so the input knows the screen size when the first
    // pointer position arrives.
    m->updateScreen(input);
    SDL_Event e;
    // A close request only clears this flag; the events still waiting are queued before the call
    // returns false.
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m->updateScreen(input);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also sends mouse events made from touches, marked with SDL_TOUCH_MOUSEID. Taking
            // them would report each touch twice, as the finger events below already cover it.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                !m->pointerFromFinger)
                input.queuePointerDown(m->toPixels(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                !m->pointerFromFinger)
                input.queuePointerUp(m->toPixels(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && !m->pointerFromFinger)
                input.queuePointerMove(m->toPixels(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
            // The first finger down takes the pointer and later ones are ignored. If A and then B
            // touch and A lifts, the pointer goes up and B does not inherit it; the next finger to
            // land does.
            if (!m->pointerFromFinger) {
                m->pointerFromFinger = true;
                m->finger = e.tfinger.fingerId;
                input.queuePointerDown(m->fingerToPixels(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (m->pointerFromFinger && e.tfinger.fingerId == m->finger)
                input.queuePointerMove(m->fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (m->pointerFromFinger && e.tfinger.fingerId == m->finger) {
                m->pointerFromFinger = false;
                input.queuePointerUp(m->fingerToPixels(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_KEYDOWN:
            // Auto-repeat is dropped, so a held key queues a single press.
            if (!e.key.repeat)
                if (Key k = mapKey(e.key.keysym.sym); k != Key::None)
                    input.queueKeyDown(k, mapMods(e.key.keysym.mod));
            break;
        case SDL_KEYUP:
            if (Key k = mapKey(e.key.keysym.sym); k != Key::None) input.queueKeyUp(k);
            break;
        default:
            break;
        }
    }
    return open;
}

bool Window::vsync() const { return m->vsync; }

#ifdef __EMSCRIPTEN__
namespace {
struct BrowserLoop {
    std::function<bool()> frame;
    std::function<void()> finished;
};
void browserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    if (loop->frame()) return;
    // Cancelled before `finished` runs, so no further frame is scheduled after it.
    emscripten_cancel_main_loop();
    loop->finished();
    // The page learns that the run ended (its report is written by now).
    EM_ASM(if (Module.onRunEnded) Module.onRunEnded(););
}
} // namespace

void Window::run(std::function<bool()> frame, std::function<void()> finished) {
    static BrowserLoop loop; // lives as long as the page
    loop = {std::move(frame), std::move(finished)};
    emscripten_set_main_loop_arg(&browserFrame, &loop, 0, 1); // the display's rate; never returns
}
#else
void Window::run(std::function<bool()> frame, std::function<void()> finished) {
    // Nothing here waits, so the pace comes from `frame` itself, for instance from a present()
    // that blocks on vsync.
    while (frame()) {
    }
    finished();
}
#endif

bool Window::makeCurrent() { return SDL_GL_MakeCurrent(m->window, m->context) == 0; }

bool Window::drawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(m->window, &w, &h);
    return true;
}

void Window::present() { SDL_GL_SwapWindow(m->window); }

} // namespace eng
