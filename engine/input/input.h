#pragma once
// The primary pointer, the keyboard and the screen, as seen by this frame. A device backend
// or a script queues events; the frame loop applies them at the input poll, so every system
// sees the same state for the whole frame. Pointer positions are pixels, origin bottom-left.
#include "engine/core/screen.h"
#include "engine/math/vec.h"
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Enter, Escape, Tab, Backspace, Left, Right, Up, Down, Minus, Equals,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum KeyMod : uint8_t { ModNone = 0, ModShift = 1, ModCtrl = 2, ModAlt = 4 };

// Names are the letters and digits themselves, "Space", "Enter", "Escape", "Tab", "Backspace",
// "Left", "Right", "Up", "Down", "Minus", "Equals", "F1".."F12"; case-insensitive.
bool parseKey(std::string_view name, Key& out);
const char* keyName(Key key);
bool parseKeyMod(std::string_view name, KeyMod& out);

class Input {
public:
    bool pointerDown() const { return m_pointerDown; }                // went down this frame
    bool pointerHeld() const { return m_pointerHeld && !m_captured; } // is down now
    bool pointerUp() const { return m_pointerUp; }                    // went up this frame
    Vec2 pointerPosition() const { return m_pointer; }

    bool keyDown(Key k) const { return m_keysDown[size_t(k)]; }
    bool key(Key k) const { return m_keysHeld[size_t(k)]; }
    bool keyUp(Key k) const { return m_keysUp[size_t(k)]; }
    uint8_t modifiers() const { return m_mods; }

    const Screen& screen() const { return m_screen; }

    void queuePointerDown(Vec2 p) { m_queue.push_back({EventKind::PointerDown, p, Key::None, 0}); }
    void queuePointerMove(Vec2 p) { m_queue.push_back({EventKind::PointerMove, p, Key::None, 0}); }
    void queuePointerUp(Vec2 p) { m_queue.push_back({EventKind::PointerUp, p, Key::None, 0}); }
    void queueKeyDown(Key k, uint8_t mods) { m_queue.push_back({EventKind::KeyDown, {}, k, mods}); }
    void queueKeyUp(Key k) { m_queue.push_back({EventKind::KeyUp, {}, k, 0}); }
    void setScreen(int width, int height, float dpi);

    // The input poll: clears this-frame flags and applies the queued events in order.
    void poll();

    enum class EventKind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
    struct Event {
        EventKind kind;
        Vec2 pos;
        Key key;
        uint8_t mods;
    };
    // The events queued for the coming poll, in order (what a recording of the run keeps).
    const std::vector<Event>& queued() const { return m_queue; }

    // A screen above the game and the interface (the full-screen advert) takes the pointer for
    // this frame: after the call, pointerDown/Held/Up read false for everyone, and a press that is
    // down stays hidden until it is released, even if that screen has gone by then (so the up of
    // the tap that closed it never reaches what was underneath). The capturing screen reads the
    // pointer before calling this. Run it right after the poll (FramePhase::Input).
    void capturePointer();
    bool pointerCaptured() const { return m_captured; }

private:
    std::vector<Event> m_queue;
    bool m_pointerDown = false, m_pointerHeld = false, m_pointerUp = false;
    bool m_captured = false; // the press that is down belongs to a capturing screen
    Vec2 m_pointer;
    std::bitset<size_t(Key::Count)> m_keysDown, m_keysHeld, m_keysUp;
    uint8_t m_mods = 0;
    Screen m_screen;
};

} // namespace eng
