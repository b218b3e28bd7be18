#pragma once
// A headless run's input: a JSON list of timed actions (see docs/headless.md).
//   {"time": 1.5, "tap": [540, 960]}        seconds of simulated real time, or "frame": N
//   {"frame": 10, "down": {"ui": "PlayBtn"}}  pointer at the centre of a named interface element
//   {"time": 2, "move": [x, y]} / "up"        pointer moves and releases
//   {"time": 3, "key": "R", "mods": ["shift"]}  a key press (down, and up a frame later)
//   {"time": 4, "set": {"name": value, ...}}  settings handled by the systems that registered them
//   {"frame": 5, "keyDown": "R"} / "keyUp"     a key held from one frame to another
//   {"frame": 0, "screen": [w, h, dpi]}        the screen (at frame 0: the one the run starts with)
//   {"frame": 1, "dt": 0.0167}                 the time step of this frame and the next ones
//   {"frame": 900, "end": true}                the run's last frame
// A recording (InputRecorder) writes the last four kinds and pointer events, all by frame.
#include "engine/core/schema_fwd.h"
#include "engine/input/input.h"
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

class InputScript {
public:
    using Json = nlohmann::ordered_json;
    // Checks a value for the setting at parse time (false with a message when bad) and applies it
    // when its action comes due.
    struct SetHandler {
        std::function<bool(const Json& value, std::string& error)> check;
        std::function<void(const Json& value)> apply;
    };
    // Finds the screen-pixel centre of an interface element by object name.
    using UiLocator = std::function<bool(const std::string& name, Vec2& centre)>;

    static void registerSetting(const std::string& name, SetHandler handler);
    static bool hasSetting(const std::string& name);

    // False with a one-line message naming the action and what is wrong.
    bool parse(const std::string& text, std::string& error);
    // Queues into `input` the actions due by this frame, in written order. Unknown interface targets are logged.
    void apply(double realTime, uint64_t frame, Input& input, const UiLocator& locateUi);
    bool finished() const { return m_firedCount == m_actions.size() && m_pendingReleases.empty(); }
    size_t actionCount() const { return m_actions.size(); }

    // Sets the screen of a "screen" action at frame 0, before the start scene loads.
    void applyStartScreen(Input& input);
    // The time step of `frame`: the last "dt" at or before it, else `fallback`.
    double stepFor(uint64_t frame, double fallback) const;
    bool hasSteps() const { return !m_steps.empty(); }
    // The frame of the "end" action; 0 when there is none.
    uint64_t endFrame() const { return m_endFrame; }

private:
    enum class Kind { Down, Move, Up, Tap, Key, Set, KeyDown, KeyUp, Screen, Step, End };
    struct Action {
        bool byFrame = false;
        double time = 0;
        uint64_t frame = 0;
        Kind kind = Kind::Tap;
        Vec2 pos;
        std::string ui; // when set, the pointer goes to this element's centre
        Key key = Key::None;
        uint8_t mods = 0;
        Json settings;
        int width = 0, height = 0; // Screen, with dpi
        float dpi = 0;
        double step = 0;
    };
    struct Release {
        bool pointer;
        Vec2 pos;
        Key key;
    };
    // Reads one action through its reflection record; errors go to ctx.
    bool parseAction(const Json& a, Action& out, LoadContext& ctx);

    std::vector<Action> m_actions; // written order, which is also the order within one frame
    std::vector<bool> m_fired;
    size_t m_firedCount = 0;
    std::vector<Release> m_pendingReleases; // taps and key presses end a frame later
    std::vector<std::pair<uint64_t, double>> m_steps; // "dt" by frame, in frame order
    uint64_t m_endFrame = 0;
};

} // namespace eng
