/*
 * Turns queued pointer and key events into per-frame input state, and translates key and modifier
 * names. Queued events change nothing until poll() replays them in order, deriving the down and up
 * flags from changes in the held state. Capturing works on the result of that replay, so it has to
 * come after the poll, and it lasts until a later poll sees the release.
 */
#include "engine/input/input.h"
#include <cctype>
#include <string>

namespace eng {

// Indexed by the numeric value of Key, so the order must follow the enum; the assert below checks
// only the number of entries.
static const char* const kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Space", "Enter",
    "Escape", "Tab", "Backspace", "Left", "Right", "Up", "Down", "Minus", "Equals", "F1", "F2", "F3", "F4",
    "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == size_t(Key::Count), "a name per key");

static bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool parseKey(std::string_view name, Key& out) {
    // Starts at 1 so that "None" is not accepted as a key; out keeps its old value on failure.
    for (size_t i = 1; i < size_t(Key::Count); ++i)
        if (equalsNoCase(name, kKeyNames[i])) {
            out = Key(i);
            return true;
        }
    return false;
}

const char* keyName(Key key) { return kKeyNames[size_t(key)]; }

bool parseKeyMod(std::string_view name, KeyMod& out) {
    if (equalsNoCase(name, "shift")) out = ModShift;
    else if (equalsNoCase(name, "ctrl")) out = ModCtrl;
    else if (equalsNoCase(name, "alt")) out = ModAlt;
    else return false;
    return true;
}

void Input::setScreen(int width, int height, float dpi) {
    m_screen = {width, height, dpi};
}

void Input::poll() {
    m_pointerDown = m_pointerUp = false;
    m_keysDown.reset();
    m_keysUp.reset();
    for (const Event& e : m_queue) {
        switch (e.kind) {
        case EventKind::PointerDown:
            m_pointer = e.pos;
            // A repeated down without a release raises no new edge. A press and release within one
            // poll set both flags and leave held false.
            if (!m_pointerHeld) m_pointerDown = true;
            m_pointerHeld = true;
            break;
        case EventKind::PointerMove:
            m_pointer = e.pos;
            break;
        case EventKind::PointerUp:
            m_pointer = e.pos;
            if (m_pointerHeld && !m_captured) m_pointerUp = true;
            m_pointerHeld = false;
            m_captured = false;
            break;
        case EventKind::KeyDown:
            if (!m_keysHeld[size_t(e.key)]) m_keysDown[size_t(e.key)] = true;
            m_keysHeld[size_t(e.key)] = true;
            m_mods = e.mods;
            break;
        case EventKind::KeyUp:
            if (m_keysHeld[size_t(e.key)]) m_keysUp[size_t(e.key)] = true;
            m_keysHeld[size_t(e.key)] = false;
            // Modifiers come from the latest key press and stay until the last held key is
            // released.
            if (m_keysHeld.none()) m_mods = 0;
            break;
        }
    }
    m_queue.clear();
}

void Input::capturePointer() {
    m_pointerDown = m_pointerUp = false;
    // Set only while a press is down; otherwise the flag would linger and hide the hold and
    // release of the next press.
    if (m_pointerHeld) m_captured = true;
}

} // namespace eng
