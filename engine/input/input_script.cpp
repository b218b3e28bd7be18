#include "engine/input/input_script.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include <algorithm>

namespace eng {

static std::map<std::string, InputScript::SetHandler>& settings() {
    static std::map<std::string, InputScript::SetHandler> s;
    return s;
}

void InputScript::registerSetting(const std::string& name, SetHandler handler) { settings()[name] = std::move(handler); }
bool InputScript::hasSetting(const std::string& name) { return settings().count(name) != 0; }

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
        if (!a["frame"].is_number_unsigned()) {
            error = where + "\"frame\" must be a frame number >= 0";
            return false;
        }
        out.byFrame = true;
        out.frame = a["frame"].get<uint64_t>();
    }
    static const std::pair<const char*, Kind> kinds[] = {
        {"down", Kind::Down},     {"move", Kind::Move}, {"up", Kind::Up},           {"tap", Kind::Tap},
        {"key", Kind::Key},       {"set", Kind::Set},   {"keyDown", Kind::KeyDown}, {"keyUp", Kind::KeyUp},
        {"screen", Kind::Screen}, {"dt", Kind::Step},   {"end", Kind::End}};
    int found = 0;
    for (auto& [name, kind] : kinds)
        if (a.contains(name)) {
            ++found;
            out.kind = kind;
        }
    if (found != 1) {
        error = where +
                "give exactly one of \"down\", \"move\", \"up\", \"tap\", \"key\", \"set\", \"keyDown\", "
                "\"keyUp\", \"screen\", \"dt\", \"end\"";
        return false;
    }
    // A step or an end by time would depend on the steps before it.
    if ((out.kind == Kind::Step || out.kind == Kind::End) && !out.byFrame) {
        error = where + "\"dt\" and \"end\" take a \"frame\", not a \"time\"";
        return false;
    }
    for (auto& [key, v] : a.items()) {
        bool known = key == "time" || key == "frame" ||
                     (key == "mods" && (out.kind == Kind::Key || out.kind == Kind::KeyDown));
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
    case Kind::Key:
    case Kind::KeyDown:
    case Kind::KeyUp: {
        const char* name = out.kind == Kind::Key ? "key" : out.kind == Kind::KeyDown ? "keyDown" : "keyUp";
        if (!a[name].is_string() || !parseKey(a[name].get<std::string>(), out.key)) {
            error = where + "unknown key " + a[name].dump();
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
                out.mods |= mod;
            }
        }
        break;
    }
    case Kind::Screen: {
        const Json& v = a["screen"];
        if (!v.is_array() || v.size() != 3 || !v[0].is_number_unsigned() || !v[1].is_number_unsigned() ||
            !v[2].is_number() || v[0].get<uint64_t>() > 100000 || v[1].get<uint64_t>() > 100000 ||
            !(v[2].get<double>() >= 0 && v[2].get<double>() <= 10000)) {
            error = where +
                    "\"screen\" takes [width, height, dpi]: pixels up to 100000, dots per inch 0 to 10000";
            return false;
        }
        out.width = int(v[0].get<uint64_t>());
        out.height = int(v[1].get<uint64_t>());
        out.dpi = v[2].get<float>();
        break;
    }
    case Kind::Step:
        // A window's frame can stall for seconds on a loaded machine; an hour is no frame.
        if (!a["dt"].is_number() || !(a["dt"].get<double>() > 0 && a["dt"].get<double>() <= 3600)) {
            error = where + "\"dt\" takes the frame's step in seconds, above 0 and up to 3600";
            return false;
        }
        out.step = a["dt"].get<double>();
        break;
    case Kind::End:
        if (a["end"] != true) {
            error = where + "\"end\" takes true";
            return false;
        }
        break;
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
    m_actions.clear();
    m_fired.clear();
    m_firedCount = 0;
    m_pendingReleases.clear();
    m_steps.clear();
    m_endFrame = 0;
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
            m_steps.clear();
            m_endFrame = 0;
            return false;
        }
        if (a.kind == Kind::Step)
            m_steps.emplace_back(a.frame, a.step);
        else if (a.kind == Kind::End)
            m_endFrame = m_endFrame ? std::min(m_endFrame, a.frame) : a.frame;
        else
            m_actions.push_back(std::move(a));
    }
    std::stable_sort(m_steps.begin(), m_steps.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    m_fired.assign(m_actions.size(), false);
    return true;
}

void InputScript::applyStartScreen(Input& input) {
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (const Action& a = m_actions[i];
            !m_fired[i] && a.kind == Kind::Screen && a.byFrame && a.frame == 0) {
            m_fired[i] = true;
            ++m_firedCount;
            input.setScreen(a.width, a.height, a.dpi);
        }
}

double InputScript::stepFor(uint64_t frame, double fallback) const {
    auto after = std::upper_bound(m_steps.begin(), m_steps.end(), frame,
                                  [](uint64_t f, const auto& s) { return f < s.first; });
    return after == m_steps.begin() ? fallback : std::prev(after)->second;
}

void InputScript::apply(double realTime, uint64_t frame, Input& input, const UiLocator& locateUi) {
    for (const Release& r : m_pendingReleases) {
        if (r.pointer) input.queuePointerUp(r.pos);
        else input.queueKeyUp(r.key);
    }
    m_pendingReleases.clear();
    // Small epsilon: times are sums of a fixed step and must not miss their frame by rounding.
    auto due = [&](const Action& a) { return a.byFrame ? a.frame <= frame : a.time <= realTime + 1e-9; };
    for (size_t i = 0; i < m_actions.size(); ++i) {
        Action& a = m_actions[i];
        if (m_fired[i] || !due(a)) continue;
        m_fired[i] = true;
        ++m_firedCount;
        Vec2 pos = a.pos;
        if (!a.ui.empty()) {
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
            m_pendingReleases.push_back({true, pos, Key::None});
            break;
        case Kind::Key:
            input.queueKeyDown(a.key, a.mods);
            m_pendingReleases.push_back({false, {}, a.key});
            break;
        case Kind::KeyDown:
            input.queueKeyDown(a.key, a.mods);
            break;
        case Kind::KeyUp:
            input.queueKeyUp(a.key);
            break;
        case Kind::Screen:
            input.setScreen(a.width, a.height, a.dpi);
            break;
        case Kind::Set:
            for (auto& [name, value] : a.settings.items()) settings()[name].apply(value);
            break;
        case Kind::Step:
        case Kind::End:
            break; // kept apart at parse time
        }
    }
}

} // namespace eng
