/*
 * Turns a JSON list of actions into input, time steps and setting changes for a run. parse() reads
 * each entry through the field codecs into a ScriptAction, which parseAction() checks and flattens
 * into one Action. Steps and the end frame are stored apart from the other actions, which apply()
 * fires once each when their time or frame comes. Taps and single key presses leave a release
 * behind for the next apply() call. Settings go to handlers registered by name, and a name must be
 * registered before parse() meets it.
 */
#include "engine/input/input_script.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/schema.h"
#include <algorithm>

namespace eng {

// Built on first use, so a registerSetting() call from another file's static initialiser finds the
// map ready, whatever the initialisation order.
static std::map<std::string, InputScript::SetHandler>& settings() {
    static std::map<std::string, InputScript::SetHandler> s;
    return s;
}

void InputScript::registerSetting(const std::string& name, SetHandler handler) { settings()[name] = std::move(handler); }
bool InputScript::hasSetting(const std::string& name) { return settings().count(name) != 0; }

namespace {

// Where the pointer goes: [x, y] in pixels or {"ui": "ElementName"}.
struct ScriptPoint {
    Vec2 pos;
    std::string ui;
};
// [width, height, dpi].
struct ScriptScreen {
    int width = 0, height = 0;
    float dpi = 0;
};
// "mods": the modifiers held with a key.
struct ScriptMods {
    uint8_t bits = 0;
};
// "end": true.
struct ScriptEnd {};
// The "set" object, each value checked by the system that registered its name.
struct ScriptSettings {
    Json values;
};

} // namespace

template <> struct FieldCodec<ScriptPoint> : PlainCopy<ScriptPoint> {
    // An empty `ui` marks the pixel form: apply() looks up an element only when the name is not
    // empty. That is why {"ui": ""} is refused here.
    static void load(const Json& v, ScriptPoint& out, LoadContext& ctx) {
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
            out.pos = {v[0].get<float>(), v[1].get<float>()};
            return;
        }
        if (v.is_object() && v.size() == 1 && v.contains("ui") && v["ui"].is_string() &&
            !v["ui"].get<std::string>().empty()) {
            out.ui = v["ui"].get<std::string>();
            return;
        }
        ctx.error("expected [x, y] in pixels or {\"ui\": \"ElementName\"}");
    }
};

template <> struct FieldCodec<Key> : PlainCopy<Key> {
    static void load(const Json& v, Key& out, LoadContext& ctx) {
        if (!v.is_string() || !parseKey(v.get<std::string>(), out)) ctx.error("unknown key " + v.dump());
    }
};

template <> struct FieldCodec<ScriptMods> : PlainCopy<ScriptMods> {
    static void load(const Json& v, ScriptMods& out, LoadContext& ctx) {
        if (!v.is_array()) return ctx.error("expected a list of \"shift\", \"ctrl\", \"alt\"");
        // ctx.field is extended while each entry is checked and put back afterwards, so an error
        // names its entry: with the field "mods", a bad second entry reports "mods[1]". Good
        // entries are combined by bit, so "shift" and "alt" give 1 | 4 = 5.
        const std::string base = ctx.field;
        for (size_t i = 0; i < v.size(); ++i) {
            KeyMod mod;
            ctx.field = base + "[" + std::to_string(i) + "]";
            if (!v[i].is_string() || !parseKeyMod(v[i].get<std::string>(), mod))
                ctx.error("unknown modifier " + v[i].dump() + " (use \"shift\", \"ctrl\", \"alt\")");
            else
                out.bits |= mod;
        }
        ctx.field = base;
    }
};

template <> struct FieldCodec<ScriptScreen> : PlainCopy<ScriptScreen> {
    static void load(const Json& v, ScriptScreen& out, LoadContext& ctx) {
        // Types are tested before any get(), and the sizes are compared as 64-bit values before
        // they are narrowed to int, so a huge number cannot wrap into range. -5 and 1080.0 are
        // refused, since neither is stored as an unsigned integer; 0 passes.
        if (!v.is_array() || v.size() != 3 || !v[0].is_number_unsigned() || !v[1].is_number_unsigned() ||
            !v[2].is_number() || v[0].get<uint64_t>() > 100000 || v[1].get<uint64_t>() > 100000 ||
            !(v[2].get<double>() >= 0 && v[2].get<double>() <= 10000))
            return ctx.error("expected [width, height, dpi]: pixels up to 100000, dots per inch 0 to 10000");
        out = {int(v[0].get<uint64_t>()), int(v[1].get<uint64_t>()), v[2].get<float>()};
    }
};

template <> struct FieldCodec<ScriptEnd> : PlainCopy<ScriptEnd> {
    static void load(const Json& v, ScriptEnd&, LoadContext& ctx) {
        if (v != true) ctx.error("expected true");
    }
};

template <> struct FieldCodec<ScriptSettings> : PlainCopy<ScriptSettings> {
    // Each value goes to its handler's check() now, because apply() runs later without checking
    // again. The loop goes on after a bad entry, so one pass reports every bad setting.
    static void load(const Json& v, ScriptSettings& out, LoadContext& ctx) {
        if (!v.is_object() || v.empty()) return ctx.error("expected an object of setting names and values");
        const std::string base = ctx.field;
        for (auto& [name, value] : v.items()) {
            ctx.field = base + "." + name;
            auto it = settings().find(name);
            std::string why;
            if (it == settings().end())
                ctx.error("unknown setting");
            else if (!it->second.check(value, why))
                ctx.error(why);
        }
        ctx.field = base;
        out.values = v;
    }
};

namespace {

// One action as written: a time or a frame, exactly one kind and what that kind takes.
struct ScriptAction {
    // Optionals keep an absent field apart from one given as 0, so "frame": 0 still counts as a
    // frame. parseAction() relies on this to count what was given.
    std::optional<double> time;
    std::optional<uint64_t> frame;
    std::optional<ScriptPoint> down, move, up, tap;
    std::optional<Key> key, keyDown, keyUp;
    std::optional<ScriptMods> mods;
    std::optional<ScriptSettings> set;
    std::optional<ScriptScreen> screen;
    std::optional<double> dt;
    std::optional<ScriptEnd> end;

    static void reflect(Reflector<ScriptAction>& r) {
        r.field("time", &ScriptAction::time).atLeast(0);
        r.field("frame", &ScriptAction::frame);
        r.field("down", &ScriptAction::down).field("move", &ScriptAction::move);
        r.field("up", &ScriptAction::up).field("tap", &ScriptAction::tap);
        r.field("key", &ScriptAction::key).field("keyDown", &ScriptAction::keyDown);
        r.field("keyUp", &ScriptAction::keyUp).field("mods", &ScriptAction::mods);
        r.field("set", &ScriptAction::set).field("screen", &ScriptAction::screen);
        // A window's frame can stall for seconds on a loaded machine; an hour is no frame.
        r.field("dt", &ScriptAction::dt).above(0, 3600);
        r.field("end", &ScriptAction::end);
    }
};

} // namespace

// Fills `out` and returns true, or reports an error and returns false, in which case `out` may be
// partly filled. Codec errors end it first, so the later checks see only fields that were read
// well.
bool InputScript::parseAction(const Json& a, Action& out, LoadContext& ctx) {
    const size_t before = ctx.errors->size();
    ScriptAction given;
    FieldCodec<ScriptAction>::load(a, given, ctx);
    if (ctx.errors->size() != before) return false;
    auto refuse = [&](const char* field, const char* why) {
        ctx.field = field;
        ctx.error(why);
        ctx.field.clear();
        return false;
    };
    if (given.time.has_value() == given.frame.has_value())
        return refuse("", "give exactly one of \"time\" (seconds) or \"frame\"");
    out.byFrame = given.frame.has_value();
    out.time = given.time.value_or(0);
    out.frame = given.frame.value_or(0);
    const std::pair<bool, Kind> kinds[] = {
        {bool(given.down), Kind::Down},     {bool(given.move), Kind::Move},     {bool(given.up), Kind::Up},
        {bool(given.tap), Kind::Tap},       {bool(given.key), Kind::Key},       {bool(given.set), Kind::Set},
        {bool(given.keyDown), Kind::KeyDown}, {bool(given.keyUp), Kind::KeyUp}, {bool(given.screen), Kind::Screen},
        {bool(given.dt), Kind::Step},       {bool(given.end), Kind::End}};
    int found = 0;
    // With several kinds present the last in the table stays in out.kind, which does not matter
    // because any count other than 1 is refused next.
    for (auto [present, kind] : kinds)
        if (present) {
            ++found;
            out.kind = kind;
        }
    if (found != 1)
        return refuse("", "give exactly one of \"down\", \"move\", \"up\", \"tap\", \"key\", \"set\", \"keyDown\", "
                          "\"keyUp\", \"screen\", \"dt\", \"end\"");
    // A step or an end by time would depend on the steps before it.
    if ((out.kind == Kind::Step || out.kind == Kind::End) && !out.byFrame)
        return refuse("", "\"dt\" and \"end\" take a \"frame\", not a \"time\"");
    if (given.mods && out.kind != Kind::Key && out.kind != Kind::KeyDown)
        return refuse("mods", "goes only with \"key\" or \"keyDown\"");
    switch (out.kind) {
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
    case Kind::Tap: {
        // Exactly one kind is present by now, so the chain ends on an optional that holds a value.
        // The same goes for the key chain below.
        const ScriptPoint& p = *(given.down ? given.down : given.move ? given.move : given.up ? given.up : given.tap);
        out.pos = p.pos;
        out.ui = p.ui;
        break;
    }
    case Kind::Key:
    case Kind::KeyDown:
    case Kind::KeyUp:
        out.key = *(given.key ? given.key : given.keyDown ? given.keyDown : given.keyUp);
        out.mods = given.mods ? given.mods->bits : 0;
        break;
    case Kind::Screen:
        out.width = given.screen->width;
        out.height = given.screen->height;
        out.dpi = given.screen->dpi;
        break;
    case Kind::Step: out.step = *given.dt; break;
    case Kind::Set: out.settings = std::move(given.set->values); break;
    case Kind::End: break;
    }
    return true;
}

bool InputScript::parse(const std::string& text, std::string& error) {
    // Everything from an earlier script is dropped first, so parse() can be called again on the
    // same object and a failed parse leaves no actions, steps or end frame.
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
    std::vector<std::string> errors;
    LoadContext ctx;
    ctx.errors = &errors;
    for (size_t i = 0; i < j.size(); ++i) {
        Action a;
        ctx.objectPath = "action " + std::to_string(i);
        if (!parseAction(j[i], a, ctx)) {
            error = errors.front(); // the first is enough to mend the script by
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
    // stepFor() does a binary search and needs this order. The sort is stable, so of two steps for
    // one frame the one written later in the script wins.
    std::stable_sort(m_steps.begin(), m_steps.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    m_fired.assign(m_actions.size(), false);
    return true;
}

// Takes only screens given with "frame": 0; one given by "time" waits for apply(). Marking them
// fired keeps apply() from setting them a second time.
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
    // Finds the first step after `frame` and takes the one before it, so a step holds until the
    // next. With 0.02 at frame 5 and 0.05 at frame 10, frame 4 gives the fallback, frame 9 gives
    // 0.02 and frame 10 gives 0.05.
    auto after = std::upper_bound(m_steps.begin(), m_steps.end(), frame,
                                  [](uint64_t f, const auto& s) { return f < s.first; });
    return after == m_steps.begin() ? fallback : std::prev(after)->second;
}

void InputScript::apply(double realTime, uint64_t frame, Input& input, const UiLocator& locateUi) {
    // Releases left by the last call are queued before new actions, so a tap's up comes ahead of a
    // down that falls on this frame.
    for (const Release& r : m_pendingReleases) {
        if (r.pointer) input.queuePointerUp(r.pos);
        else input.queueKeyUp(r.key);
    }
    m_pendingReleases.clear();
    // Small epsilon: times are sums of a fixed step and must not miss their frame by rounding.
    auto due = [&](const Action& a) { return a.byFrame ? a.frame <= frame : a.time <= realTime + 1e-9; };
    // Actions due together are queued in script order, not by their times. One whose frame was
    // passed over still fires at the next call.
    for (size_t i = 0; i < m_actions.size(); ++i) {
        Action& a = m_actions[i];
        if (m_fired[i] || !due(a)) continue;
        m_fired[i] = true;
        ++m_firedCount;
        Vec2 pos = a.pos;
        // The element is looked up when the action fires, not at parse time. The action is already
        // marked as fired, so a missing element is logged once and the action is dropped, not
        // retried.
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
            // The up waits for the next call, so with a poll between calls the press and its
            // release arrive in different frames.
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
            // parse() accepted only registered names and handlers are not removed, so operator[]
            // finds an existing entry instead of adding an empty one.
            for (auto& [name, value] : a.settings.items()) settings()[name].apply(value);
            break;
        case Kind::Step:
        case Kind::End:
            break; // kept apart at parse time
        }
    }
}

} // namespace eng
