// Headless input scripts: parsing errors name the action; due actions reach the input poll.
#include "engine/input/input_script.h"
#include <gtest/gtest.h>

using namespace eng;

// Each script has one fault and the whole message is compared. Action numbers count from 0, so
// "action 1" is the second entry.
TEST(InputScript, RejectsBadActionsWithTheirIndex) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The row with the unclosed list contains the JSON library's own wording, so it depends on how
    // that library phrases its errors.
    const Case cases[] = {
        {"{}", "expected a JSON list of actions"},
        {"[1", "invalid JSON: [json.exception.parse_error.101] parse error at line 1, column 3: syntax error while "
               "parsing array - unexpected end of input; expected ']'"},
        {R"([{"tap": [1, 2]}])", "action 0: give exactly one of \"time\" (seconds) or \"frame\""},
        {R"([{"time": 1, "frame": 2, "tap": [1, 2]}])", "action 0: give exactly one of \"time\" (seconds) or \"frame\""},
        {R"([{"time": -1, "tap": [1, 2]}])", "action 0: \"time\" must be a number of seconds >= 0"},
        {R"([{"time": 0, "tap": [1, 2]}, {"time": 1, "tap": [1]}])",
         "action 1: \"tap\" takes [x, y] in pixels or {\"ui\": \"ElementName\"}"},
        {R"([{"time": 0, "tap": [1, 2], "up": [1, 2]}])",
         "action 0: give exactly one of \"down\", \"move\", \"up\", \"tap\", \"key\", \"set\""},
        {R"([{"time": 0, "key": "Hyper"}])", "action 0: unknown key \"Hyper\""},
        {R"([{"time": 0, "key": "R", "mods": ["meta"]}])",
         "action 0: unknown modifier \"meta\" (use \"shift\", \"ctrl\", \"alt\")"},
        {R"([{"time": 0, "set": {"no.such.setting": 1}}])", "action 0: unknown setting \"no.such.setting\""},
        {R"([{"time": 0, "tap": [1, 2], "speed": 3}])", "action 0: unknown key \"speed\""},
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
    // A setting is a pair of functions: the first checks a value during parsing and gives the
    // reason for a refusal, the second applies it when the action is due. It must be registered
    // before parse(), which rejects unknown setting names.
    InputScript::registerSetting("test.flag", {[](const nlohmann::ordered_json& v, std::string& why) {
                                                   why = "expected true or false";
                                                   return v.is_boolean();
                                               },
                                               [&](const nlohmann::ordered_json& v) { applied = v.get<bool>(); }});
    // Actions may be timed by frame or by seconds within one script. At 60 frames a second, 0.05 s
    // falls on frame 3, together with the two actions set for that frame.
    ASSERT_TRUE(s.parse(R"([
        {"frame": 2, "tap": [10, 20]},
        {"time": 0.05, "key": "r", "mods": ["shift"]},
        {"frame": 3, "down": {"ui": "PlayBtn"}},
        {"frame": 3, "set": {"test.flag": true}}
    ])", error)) << error;
    std::string bad;
    // Parsed by a separate script so that s keeps the actions it has just read. The value 3 is no
    // boolean, so the check fails while parsing.
    EXPECT_FALSE(InputScript().parse(R"([{"frame": 1, "set": {"test.flag": 3}}])", bad));
    EXPECT_EQ(bad, "action 0: setting \"test.flag\": expected true or false");

    Input in;
    // Stands in for the user interface: gives the position of a named element and returns whether
    // the name is known.
    auto locate = [](const std::string& name, Vec2& c) {
        c = {540, 100};
        return name == "PlayBtn";
    };
    const double dt = 1.0 / 60;
    auto step = [&](uint64_t frame) {
        // apply() has to run before poll(), so that actions due in this frame show up in the state
        // read right after.
        s.apply(frame * dt, frame, in, locate);
        in.poll();
    };
    step(1);
    EXPECT_FALSE(in.pointerDown());
    // A tap is spread over two frames: pressed in this one, released in the next.
    step(2);
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));
    step(3); // the tap releases, the key (0.05 s) and the ui press arrive
    EXPECT_TRUE(in.pointerUp());
    EXPECT_TRUE(in.pointerDown()) << "a release and a new press in one frame";
    // The newest press decides the position, here the one locate() gave for PlayBtn.
    EXPECT_EQ(in.pointerPosition(), Vec2(540, 100));
    EXPECT_TRUE(in.keyDown(Key::R));
    EXPECT_EQ(in.modifiers(), ModShift);
    EXPECT_TRUE(applied);
    step(4);
    // Like a tap, a scripted key is let go one frame after it was pressed. The "down" has no
    // matching "up", so the pointer stays held even though the script is finished.
    EXPECT_TRUE(in.keyUp(Key::R));
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_TRUE(s.finished());
}
