/*
 * Plays a JSON list of timed actions into the input queue, so a run can be driven without a
 * device. parse() checks the whole list up front, setting values included, so the handlers must be
 * registered before a script that uses them is parsed. apply() queues what has come due, and those
 * events take effect at the next input poll. A tap or key press is only half done by then: its
 * release waits in a list that the following apply() empties first.
 */
#include "engine/input/input_script.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include <algorithm>

namespace eng {

// One table serves all scripts. Being local to the function, it is built on first use, so handlers
// can be registered during static initialisation in any order.
static std::map<std::string, InputScript::SetHandler>& settings() {
    static std::map<std::string, InputScript::SetHandler> s;
    return s;
}

// Registering a name a second time replaces its handler.
void InputScript::registerSetting(const std::string& name, SetHandler handler) { settings()[name] = std::move(handler); }
bool InputScript::hasSetting(const std::string& name) { return settings().count(name) != 0; }

// Fills either pos or ui. Later code tells the two apart by whether ui is empty, which is why an
// empty element name is refused here.
static bool parsePoint(const nlohmann::ordered_json& v, Vec2& pos, std::string& ui) {
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        pos = {v[0].get<float>(), v[1].get<float>()};
        return true;
    }
    if (v.is_object() && v.size() == 1 && v.contains("ui") && v["ui"].is_string() && !v["ui"].get<std::string>().empty()) {
        ui = v["ui"].get<std::string>();
        return true;
    }
    return false;
}

bool InputScript::parseAction(const Json& a, size_t index, Action& out, std::string& error) {
    std::string where = "action " + std::to_string(index) + ": ";
    if (!a.is_object()) {
        error = where + "expected an object";
        return false;
    }
    bool hasTime = a.contains("time"), hasFrame = a.contains("frame");
    // Equal means that both were given or neither was.
    if (hasTime == hasFrame) {
        error = where + "give exactly one of \"time\" (seconds) or \"frame\"";
        return false;
    }
    if (hasTime) {
        if (!a["time"].is_number() || a["time"].get<double>() < 0) {
            error = where + "\"time\" must be a number of seconds >= 0";
            return false;
        }
        out.time = a["time"].get<double>();
    } else {
        // Only numbers stored as unsigned integers pass, so 3.0 is refused as well as -1.
        if (!a["frame"].is_number_unsigned()) {
            error = where + "\"frame\" must be a frame number >= 0";
            return false;
        }
        out.byFrame = true;
        out.frame = a["frame"].get<uint64_t>();
    }
    static const std::pair<const char*, Kind> kinds[] = {{"down", Kind::Down}, {"move", Kind::Move}, {"up", Kind::Up},
                                                         {"tap", Kind::Tap},   {"key", Kind::Key},   {"set", Kind::Set}};
    int found = 0;
    // Counts every match instead of stopping at the first, so an action with both "tap" and "key"
    // gives 2 and is refused rather than losing one of them.
    for (auto& [name, kind] : kinds)
        if (a.contains(name)) {
            ++found;
            out.kind = kind;
        }
    if (found != 1) {
        error = where + "give exactly one of \"down\", \"move\", \"up\", \"tap\", \"key\", \"set\"";
        return false;
    }
    // Has to run after the kind is known, because "mods" is allowed only beside "key".
    for (auto& [key, v] : a.items()) {
        bool known = key == "time" || key == "frame" || (key == "mods" && out.kind == Kind::Key);
        for (auto& [name, kind] : kinds) known |= key == name;
        if (!known) {
            error = where + "unknown key \"" + key + "\"";
            return false;
        }
    }
    switch (out.kind) {
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
    case Kind::Tap: {
        const char* name = out.kind == Kind::Down ? "down" : out.kind == Kind::Move ? "move" : out.kind == Kind::Up ? "up" : "tap";
        if (!parsePoint(a[name], out.pos, out.ui)) {
            error = where + "\"" + name + "\" takes [x, y] in pixels or {\"ui\": \"ElementName\"}";
            return false;
        }
        break;
    }
    case Kind::Key: {
        if (!a["key"].is_string() || !parseKey(a["key"].get<std::string>(), out.key)) {
            error = where + "unknown key " + a["key"].dump();
            return false;
        }
        if (a.contains("mods")) {
            if (!a["mods"].is_array()) {
                error = where + "\"mods\" is a list of \"shift\", \"ctrl\", \"alt\"";
                return false;
            }
            for (auto& m : a["mods"]) {
                KeyMod mod;
                if (!m.is_string() || !parseKeyMod(m.get<std::string>(), mod)) {
                    error = where + "unknown modifier " + m.dump() + " (use \"shift\", \"ctrl\", \"alt\")";
                    return false;
                }
                // Each modifier is one bit, so ["shift", "alt"] gives 1 | 4 = 5 and a repeated
                // name changes nothing.
                out.mods |= mod;
            }
        }
        break;
    }
    case Kind::Set: {
        const Json& s = a["set"];
        if (!s.is_object() || s.empty()) {
            error = where + "\"set\" takes an object of setting names and values";
            return false;
        }
        for (auto& [name, value] : s.items()) {
            auto it = settings().find(name);
            if (it == settings().end()) {
                error = where + "unknown setting \"" + name + "\"";
                return false;
            }
            std::string why;
            // Checking here makes a bad value fail the parse instead of stopping a run halfway;
            // apply() passes the value on without checking it again.
            if (!it->second.check(value, why)) {
                error = where + "setting \"" + name + "\": " + why;
                return false;
            }
        }
        out.settings = s;
        break;
    }
    }
    return true;
}

bool InputScript::parse(const std::string& text, std::string& error) {
    // The previous script is dropped before anything can fail, so after an error the object holds
    // no actions and finished() returns true.
    m_actions.clear();
    m_fired.clear();
    m_firedCount = 0;
    m_pendingReleases.clear();
    Json j;
    if (!parseJsonText(text, j, error)) return false;
    if (!j.is_array()) {
        error = "expected a JSON list of actions";
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        Action a;
        if (!parseAction(j[i], i, a, error)) {
            m_actions.clear();
            return false;
        }
        m_actions.push_back(std::move(a));
    }
    m_fired.assign(m_actions.size(), false);
    return true;
}

void InputScript::apply(double realTime, uint64_t frame, Input& input, const UiLocator& locateUi) {
    // Releases left by the previous call go first, so a tap due now finds the pointer up and
    // counts as a new press.
    for (const Release& r : m_pendingReleases) {
        if (r.pointer) input.queuePointerUp(r.pos);
        else input.queueKeyUp(r.key);
    }
    m_pendingReleases.clear();
    // Small epsilon: times are sums of a fixed step and must not miss their frame by rounding.
    auto due = [&](const Action& a) { return a.byFrame ? a.frame <= frame : a.time <= realTime + 1e-9; };
    // The whole list is scanned because times need not be sorted. Actions due in the same call are
    // queued in written order, even if a later entry has an earlier time.
    for (size_t i = 0; i < m_actions.size(); ++i) {
        Action& a = m_actions[i];
        if (m_fired[i] || !due(a)) continue;
        // Marked before the element lookup, so an action whose element is not found is logged once
        // and counts as fired, with no retry on later frames.
        m_fired[i] = true;
        ++m_firedCount;
        Vec2 pos = a.pos;
        if (!a.ui.empty() && a.kind != Kind::Key && a.kind != Kind::Set) {
            if (!locateUi || !locateUi(a.ui, pos)) {
                log::error("script: no active interface element named '%s' at frame %llu", a.ui.c_str(),
                           static_cast<unsigned long long>(frame));
                continue;
            }
        }
        switch (a.kind) {
        case Kind::Down: input.queuePointerDown(pos); break;
        case Kind::Move: input.queuePointerMove(pos); break;
        case Kind::Up: input.queuePointerUp(pos); break;
        case Kind::Tap:
            input.queuePointerDown(pos);
            // Held back until the next call so that the press stays down for a frame; queued now,
            // the down and the up would land in the same poll.
            m_pendingReleases.push_back({true, pos, Key::None});
            break;
        case Kind::Key:
            input.queueKeyDown(a.key, a.mods);
            m_pendingReleases.push_back({false, {}, a.key});
            break;
        case Kind::Set:
            // Settings take effect at once, whereas pointer and key events queued in this same
            // call wait for the poll. The names were found in the table at parse time, so this
            // lookup does not create an empty handler.
            for (auto& [name, value] : a.settings.items()) settings()[name].apply(value);
            break;
        }
    }
}

} // namespace eng
