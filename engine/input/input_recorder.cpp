/*
 * Builds a JSON list as text, one action object at a time, without holding the run in memory.
 * open() writes the opening bracket, each action then goes through write(), and close() adds the
 * end action and the closing bracket. Steps and screens are compared with the last ones written,
 * so they appear only on a change, while queued events are all written.
 */
#include "engine/input/input_recorder.h"
#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::ordered_json;

InputRecorder::~InputRecorder() {
    if (m_file) std::fclose(m_file);
}

bool InputRecorder::open(const std::string& path) {
    m_file = std::fopen(path.c_str(), "w");
    m_first = true;
    // Differs from any step of zero or more, so the first record() writes its "dt" line.
    m_step = -1;
    return m_file && std::fputs("[\n", m_file) >= 0;
}

// One action a line. nlohmann writes the shortest text that reads back as the same double, and a
// float widened to double comes back as the same float.
void InputRecorder::write(const std::string& action) {
    if (!m_file) return;
    // The separator goes before an action, so no comma follows the last one, which JSON forbids.
    std::fputs(m_first ? "  " : ",\n  ", m_file);
    std::fputs(action.c_str(), m_file);
    m_first = false;
}

void InputRecorder::writeScreen(uint64_t frame, const Screen& s) {
    m_screen = s;
    write(Json{{"frame", frame}, {"screen", {s.width, s.height, s.dpi}}}.dump());
}

void InputRecorder::recordStart(const Input& input) { writeScreen(0, input.screen()); }

void InputRecorder::record(uint64_t frame, double dt, const Input& input) {
    if (!m_file) return;
    // Steps of 0.02, 0.02 and 0.05 at frames 0 to 2 give "dt" lines for frames 0 and 2.
    if (dt != m_step) {
        m_step = dt;
        write(Json{{"frame", frame}, {"dt", dt}}.dump());
    }
    const Screen& s = input.screen();
    if (s.width != m_screen.width || s.height != m_screen.height || s.dpi != m_screen.dpi)
        writeScreen(frame, s);
    for (const Input::Event& e : input.queued()) {
        Json a{{"frame", frame}};
        switch (e.kind) {
        case Input::EventKind::PointerDown:
            a["down"] = {e.pos.x, e.pos.y};
            break;
        case Input::EventKind::PointerMove:
            a["move"] = {e.pos.x, e.pos.y};
            break;
        case Input::EventKind::PointerUp:
            a["up"] = {e.pos.x, e.pos.y};
            break;
        case Input::EventKind::KeyDown:
            a["keyDown"] = keyName(e.key);
            if (e.mods) {
                Json mods = Json::array();
                for (auto [bit, name] : {std::pair{ModShift, "shift"}, {ModCtrl, "ctrl"}, {ModAlt, "alt"}})
                    if (e.mods & bit) mods.push_back(name);
                a["mods"] = mods;
            }
            break;
        case Input::EventKind::KeyUp:
            a["keyUp"] = keyName(e.key);
            break;
        }
        write(a.dump());
    }
}

bool InputRecorder::close(uint64_t lastFrame) {
    if (!m_file) return false;
    write(Json{{"frame", lastFrame}, {"end", true}}.dump());
    // write() ignores its own results, so ferror() is what reports an earlier failed write.
    const bool ok = std::fputs("\n]\n", m_file) >= 0 && !std::ferror(m_file);
    // Buffered text may be written out only here, so this result counts too.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok && closed;
}

} // namespace eng
