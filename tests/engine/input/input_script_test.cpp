// Headless input scripts: parsing errors name the action; due actions reach the input poll; a
// recording reads back as the events, steps and screens it was made of.
#include "../../support/temp_content.h"
#include "engine/input/input_recorder.h"
#include "engine/input/input_script.h"
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace eng;

TEST(InputScript, RejectsBadActionsWithTheirIndex) {
    using namespace std::string_literals;
    struct Case {
        // A std::string rather than a C string, because the last case holds a NUL byte that would
        // otherwise cut the text short.
        std::string text;
        const char* error;
    };
    // Messages are compared whole, so each case pins the action's index, the field and the
    // wording. The last two fail on the JSON text itself, before any action is read, and so name a
    // key path or a line instead of an action.
    const Case cases[] = {
        {"{}", "expected a JSON list of actions"},
        {"[1",
         "invalid JSON: [json.exception.parse_error.101] parse error at line 1, column 3: syntax error while "
         "parsing array - unexpected end of input; expected ']'"},
        {R"([{"tap": [1, 2]}])", "action 0: give exactly one of \"time\" (seconds) or \"frame\""},
        {R"([{"time": 1, "frame": 2, "tap": [1, 2]}])",
         "action 0: give exactly one of \"time\" (seconds) or \"frame\""},
        {R"([{"time": -1, "tap": [1, 2]}])", "action 0: time: must be at least 0 (is -1)"},
        {R"([{"time": 0, "tap": [1, 2]}, {"time": 1, "tap": [1]}])",
         "action 1: tap: expected [x, y] in pixels or {\"ui\": \"ElementName\"}"},
        {R"([{"time": 0, "tap": [1, 2], "up": [1, 2]}])",
         "action 0: give exactly one of \"down\", \"move\", \"up\", \"tap\", \"key\", \"set\", \"keyDown\", "
         "\"keyUp\", \"screen\", \"dt\", \"end\""},
        {R"([{"time": 0, "key": "Hyper"}])", "action 0: key: unknown key \"Hyper\""},
        {R"([{"time": 0, "key": "R", "mods": ["meta"]}])",
         "action 0: mods[0]: unknown modifier \"meta\" (use \"shift\", \"ctrl\", \"alt\")"},
        {R"([{"time": 0, "set": {"no.such.setting": 1}}])", "action 0: set.no.such.setting: unknown setting"},
        {R"([{"time": 0, "tap": [1, 2], "speed": 3}])", "action 0: speed: unknown field"},
        {R"([{"time": 0, "dt": 0.1}])", "action 0: \"dt\" and \"end\" take a \"frame\", not a \"time\""},
        {R"([{"frame": 1, "dt": 0}])",
         "action 0: dt: must be greater than 0 and at most 3600 (is 0)"},
        {R"([{"frame": 1, "end": 1}])", "action 0: end: expected true"},
        {R"([{"frame": 0, "screen": [540, -1, 96]}])",
         "action 0: screen: expected [width, height, dpi]: pixels up to 100000, dots per inch 0 to 10000"},
        {R"([{"frame": 1, "keyUp": "R", "mods": ["shift"]}])", "action 0: mods: goes only with \"key\" or \"keyDown\""},
        {R"([{"time": 0, "tap": [1, 2], "time": 3}])", "key \"[0].time\" is given twice"},
        {"[{\"time\": 0, \"tap\": [1, 2]}]\n\0[{\"time\": 1, \"tap\": [3]}]"s,
         "a NUL byte on line 2 (what follows it would be ignored)"},
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(InputScript, DueActionsReachTheInputPollInOrder) {
    InputScript s;
    std::string error;
    bool applied = false;
    // A setting has two functions: the first judges the value while the script is parsed, the
    // second applies it when the action comes due. The first fills in its reason even for a good
    // value, so only its return value decides.
    InputScript::registerSetting("test.flag", {[](const nlohmann::ordered_json& v, std::string& why) {
                                                   why = "expected true or false";
                                                   return v.is_boolean();
                                               },
                                               [&](const nlohmann::ordered_json& v) { applied = v.get<bool>(); }});
    ASSERT_TRUE(s.parse(R"([
        {"frame": 2, "tap": [10, 20]},
        {"time": 0.05, "key": "r", "mods": ["shift"]},
        {"frame": 3, "down": {"ui": "PlayBtn"}},
        {"frame": 3, "set": {"test.flag": true}}
    ])", error)) << error;
    std::string bad;
    // A different script object knows the setting too, since it was registered on the class. The
    // checker's reason comes back behind the action's index and the setting's name.
    EXPECT_FALSE(InputScript().parse(R"([{"frame": 1, "set": {"test.flag": 3}}])", bad));
    EXPECT_EQ(bad, "action 0: set.test.flag: expected true or false");

    Input in;
    // Stands in for the UI lookup: it fills in the element's centre and returns whether the name
    // is known.
    auto locate = [](const std::string& name, Vec2& c) {
        c = {540, 100};
        return name == "PlayBtn";
    };
    const double dt = 1.0 / 60;
    // Applying must come before polling: apply queues the due actions, and poll turns the queue
    // into the state that the checks read. Time is frame * dt, so the key due at 0.05 s waits
    // through frame 2 (about 0.033 s) and arrives on frame 3.
    auto step = [&](uint64_t frame) {
        s.apply(frame * dt, frame, in, locate);
        in.poll();
    };
    step(1);
    EXPECT_FALSE(in.pointerDown());
    // A tap is spread over two frames: the press shows on this one, the release on the next.
    step(2);
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));
    step(3); // the tap releases, the key (0.05 s) and the ui press arrive
    EXPECT_TRUE(in.pointerUp());
    EXPECT_TRUE(in.pointerDown()) << "a release and a new press in one frame";
    EXPECT_EQ(in.pointerPosition(), Vec2(540, 100));
    EXPECT_TRUE(in.keyDown(Key::R));
    EXPECT_EQ(in.modifiers(), ModShift);
    EXPECT_TRUE(applied);
    // The key goes up one frame after its press, just as a tap does, while the plain "down" has no
    // release and so keeps the pointer held.
    step(4);
    EXPECT_TRUE(in.keyUp(Key::R));
    EXPECT_TRUE(in.pointerHeld());
    // True only now that the releases that follow the tap and the key have gone out as well.
    EXPECT_TRUE(s.finished());
}

// What the recorder writes reads back as the same queued events, steps to the bit, screens and end.
TEST(InputScript, ARecordingReadsBackAsTheRunItWasMadeOf) {
    struct Frame {
        double dt;
        Screen screen;
        std::vector<Input::Event> events;
    };
    using K = Input::EventKind;
    // The turn swaps width and height and keeps the dots per inch, so the recording has to carry a
    // screen change in mid-run.
    const Screen start{720, 1400, 96.5f}, turned{1400, 720, 96.5f};
    // Values such as 0.1f, 1e-7f and 0.016804 have no exact binary form, so a writer that rounds
    // would be caught. The third frame repeats the step before it and has a new screen but no
    // events.
    const std::vector<Frame> frames = {
        {1.0 / 60, start, {{K::PointerDown, {0.1f, 1399.9f}, Key::None, 0}}},
        {0.016804,
         start,
         {{K::PointerMove, {123.456f, 7.0e-3f}, Key::None, 0}, {K::KeyDown, {}, Key::F3, ModShift | ModAlt}}},
        {0.016804, turned, {}},
        {2.5, turned, {{K::KeyUp, {}, Key::F3, 0}, {K::PointerUp, {1e-7f, 719.0f}, Key::None, 0}}},
    };
    TempContent dir;
    const std::string path = (dir.dir / "rec.json").string();
    InputRecorder rec;
    ASSERT_TRUE(rec.open(path));
    Input in;
    // The screen is set before recordStart, which takes the starting size from this input.
    in.setScreen(start.width, start.height, start.dpi);
    rec.recordStart(in);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        in.setScreen(f.screen.width, f.screen.height, f.screen.dpi);
        // Events go in through the public queue calls. queueKeyUp takes no modifiers, which is why
        // the KeyUp entry above expects 0.
        for (const Input::Event& e : f.events) {
            if (e.kind == K::PointerDown) in.queuePointerDown(e.pos);
            if (e.kind == K::PointerMove) in.queuePointerMove(e.pos);
            if (e.kind == K::PointerUp) in.queuePointerUp(e.pos);
            if (e.kind == K::KeyDown) in.queueKeyDown(e.key, e.mods);
            if (e.kind == K::KeyUp) in.queueKeyUp(e.key);
        }
        // Recorded before the poll, while the frame's events are still queued. Frames count from
        // 1, hence i + 1.
        rec.record(i + 1, f.dt, in);
        in.poll();
    }
    // The last frame's number, 4 here, comes back below as the script's end frame.
    ASSERT_TRUE(rec.close(frames.size()));

    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    InputScript s;
    std::string error;
    ASSERT_TRUE(s.parse(text.str(), error)) << error;
    EXPECT_EQ(s.endFrame(), frames.size());
    Input out;
    // The starting screen is applied on its own, ahead of the first frame, as the runs's setScreen
    // was.
    s.applyStartScreen(out);
    EXPECT_EQ(out.screen().width, 720);
    EXPECT_EQ(out.screen().dpi, 96.5f);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // No recorded step is 0.5, so getting that argument back instead of the recorded value
        // would fail.
        EXPECT_EQ(s.stepFor(i + 1, 0.5), frames[i].dt) << "bit for bit";
        // Time stays 0 throughout, so the frame number alone must bring the later events due. The
        // lookup is empty because recorded positions are pixels, not element names.
        s.apply(0, i + 1, out, {});
        EXPECT_EQ(out.screen().width, frames[i].screen.width);
        EXPECT_EQ(out.screen().height, frames[i].screen.height);
        const std::vector<Input::Event>& got = out.queued();
        // Stops here on a mismatch, since the loop below indexes both lists by the same k. The
        // queue is compared before the poll, and a frame without events must find it empty.
        ASSERT_EQ(got.size(), frames[i].events.size());
        for (size_t k = 0; k < got.size(); ++k) {
            const Input::Event &a = got[k], &b = frames[i].events[k];
            EXPECT_TRUE(a.kind == b.kind && a.pos == b.pos && a.key == b.key && a.mods == b.mods)
                << "event " << k;
        }
        out.poll();
    }
    EXPECT_TRUE(s.finished());
}
