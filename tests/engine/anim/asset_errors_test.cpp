// Broken controller, clip and avatar files: each fault is reported once, as "file: field: message" at the
// field that holds it, with no follow-on errors from the records it spoilt.
#include "../../support/temp_content.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/avatar.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace eng;

namespace {

// One broken file and the full list of what its loading must report. A missing, extra or repeated
// message fails the case; the order of the list does not matter, because both sides are sorted
// before they are compared.
struct Case {
    std::string json;
    std::vector<std::string> errors; // every error reported, after "<folder>/bad.json: "
};

// Writes each case's JSON as bad.json in the asset type's folder, loads it by the name "bad" and
// compares everything reported with the expected list. It returns void because ASSERT_TRUE leaves
// the function on failure, which also skips the remaining cases.
template <class A> void expectErrors(const char* folder, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Declared inside the loop, like the engine and the error list, so that no case sees the
        // content or messages of an earlier one.
        TempContent tc;
        tc.write(std::string(folder) + "/bad.json", c.json);
        // A good clip for the controller cases whose states name "Walk", so that the reference
        // itself is not at fault. The avatar and clip cases do not refer to it.
        tc.write("clips/Walk.json", R"({"length": 1, "loop": true})");
        Engine engine(tc.config());
        std::vector<std::string> errors;
        // The same vector is handed to the load context below, so anything reported while the
        // content loads counts in the comparison too.
        ASSERT_TRUE(engine.loadContent(errors));
        LoadContext ctx;
        ctx.errors = &errors;
        ctx.content = &engine.content;
        // The expected messages begin with the folder and bad.json, so an error filed under this
        // name instead of the asset's own would fail the case.
        ctx.file = "test";
        // Even a lone unknown field must make the load return null. This is EXPECT, not ASSERT, so
        // the messages are still compared when it fails.
        EXPECT_EQ(loadAssetByName<A>("bad", ctx), nullptr) << c.json;
        std::vector<std::string> want;
        for (const std::string& e : c.errors)
            want.push_back(std::string(folder) + "/bad.json: " + e);
        // Sorting drops the order of reporting but keeps duplicates, so a fault reported twice
        // still fails.
        std::sort(errors.begin(), errors.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(errors, want) << c.json;
    }
}

// A controller of one layer "Base Layer" holding the given states and transitions.
std::string controller(const std::string& states, const std::string& transitions = "[]",
                       const std::string& layerExtra = "", const std::string& parameters = "[]") {
    // The arguments are pasted in as raw JSON, so a case can pass something that is not a list:
    // controller("1", "2") gives a layer with "states": 1 and "transitions": 2. layerExtra lands
    // straight after the transitions value and must bring its own leading comma.
    return R"({"parameters": )" + parameters + R"(, "layers": [{"name": "Base Layer", "states": )" + states +
           R"(, "transitions": )" + transitions + layerExtra + "}]}";
}

} // namespace

TEST(AssetErrors, ControllerFaultsAreNamedWhereTheyAre) {
    // A valid single state, for cases whose fault lies elsewhere in the file.
    const std::string idle = R"([{"name": "Idle", "clip": "Walk"}])";
    // Two states to serve as the ends of a transition. They have no clip, which the cases using
    // them expect to pass without an error.
    const std::string two = R"([{"name": "Idle"}, {"name": "Run"}])";
    // One Bool and one Float, so that a case can name an existing parameter of the wrong type,
    // such as "Go" as a speedParameter.
    const std::string params = R"([{"name": "Go", "type": "Bool"}, {"name": "Speed", "type": "Float"}])";
    // Makes the given text the sole condition of an Idle to Run transition that has no exit time.
    // If that condition is thrown out, the transition has nothing left to start it.
    auto cond = [&](const std::string& c) {
        return controller(two, R"([{"from": "Idle", "to": "Run", "conditions": [)" + c + "]}]", "", params);
    };
    const std::string t0 = "layers[0].transitions[0]";
    // Some faults bring a second message. A condition with a missing or unknown parameter is not
    // counted, so its transition is also reported as having neither conditions nor an exit time;
    // one with a bad mode or an extra field yields just its own error. Likewise, a layer whose
    // states are all unreadable is also reported as having none.
    expectErrors<AnimatorController>(
        "controllers",
        {
            {R"({"layers": []})", {"layers: expected a non-empty list of layers"}},
            {R"({"name": "x", "parameters": 3, "layers": 4})",
             {"name: unknown field", "parameters: expected a list of parameters",
              "layers: expected a list of layers"}},
            // Parameters.
            {controller(idle, "[]", "", R"([{"type": "Bool"}])"),
             {R"(parameters[0]: expected {"name", "type", "default"})"}},
            {controller(idle, "[]", "", R"([{"name": "A"}, {"name": "A"}])"),
             {"parameters[1]: a parameter of this name exists already"}},
            {controller(idle, "[]", "", R"([{"name": "B", "default": 1e39}])"),
             {"parameters[0].default: expected a number from -1000000 to 1000000"}},
            {controller(idle, "[]", "", R"([{"name": "A", "kind": 1, "default": "yes", "type": "Text"}])"),
             {"parameters[0].kind: unknown field", "parameters[0].default: expected a number or true/false",
              "parameters[0].type: expected one of: Float, Int, Bool, Trigger"}},
            // Layers and states.
            {R"({"layers": [{"states": [{"name": "Idle"}]}]})",
             {R"(layers[0]: expected a layer object with a "name")"}},
            {R"({"layers": [{"name": "Base Layer"}]})",
             {"layers[0].states: a layer needs at least one state"}},
            {controller("1", "2"),
             {"layers[0].states: expected a list of states",
              "layers[0].transitions: expected a list of transitions",
              "layers[0].states: a layer needs at least one state"}},
            {controller(R"([7, {"clip": "Walk"}])"),
             {R"(layers[0].states[0]: expected a state object with a "name")",
              R"(layers[0].states[1]: expected a state object with a "name")",
              "layers[0].states: a layer needs at least one state"}},
            {controller(R"([{"name": "Idle"}, {"name": "Idle", "colour": "red"}])"),
             {"layers[0].states[1]: a state of this name exists already in the layer",
              "layers[0].states[1].colour: unknown field"}},
            {controller(
                 R"([{"name": "Idle", "speedParameter": "Mul"}, {"name": "Run", "speedParameter": "Go"}])",
                 "[]", "", params),
             {"layers[0].states[0].speedParameter: no parameter 'Mul'",
              "layers[0].states[1].speedParameter: 'Go' is not a Float parameter"}},
            {controller(idle, "[]", R"(, "speed": 2, "defaultState": "Nope")"),
             {"layers[0].speed: unknown field",
              "layers[0].defaultState: no state 'Nope' in layer 'Base Layer'"}},
            {controller(idle, "[]", R"(, "mask": "Arms")"),
             {R"(layers[0].mask: expected "UpperBody", "LowerBody" or a list of bone names)"}},
            {controller(idle, "[]", R"(, "mask": ["Head", "Tail"])"),
             {R"(layers[0].mask: unknown bone "Tail")"}},
            // Transitions and conditions.
            {controller(
                 two,
                 R"([{"from": "Idle", "exitTime": 0.5}, {"from": "Idle", "to": "Nowhere", "exitTime": 1}])"),
             {t0 + R"(: expected a transition with "from" and "to")",
              "layers[0].transitions[1].to: no state 'Nowhere' in layer 'Base Layer'"}},
            {controller(two,
                        R"([{"from": "Idle", "to": "Run", "exitTime": 0.5, "delay": 1, "duration": -1}])"),
             {t0 + ".delay: unknown field", t0 + ".duration: must not be negative"}},
            {controller(two, R"([{"from": "Any", "to": "Run"}])"),
             {t0 + ": a transition needs conditions or an exit time"}},
            {cond(R"({"mode": "If"})"),
             {t0 + R"(.conditions[0]: expected a condition with a "parameter")",
              t0 + ": a transition needs conditions or an exit time"}},
            {cond(R"({"parameter": "Nope", "mode": "If"})"),
             {t0 + ".conditions[0]: no parameter 'Nope'",
              t0 + ": a transition needs conditions or an exit time"}},
            {cond(R"({"parameter": "Go", "mode": "If", "value": 1})"),
             {t0 + ".conditions[0].value: unknown field"}},
            {cond(R"({"parameter": "Speed", "mode": "Equals", "threshold": 1})"),
             {t0 + ".conditions[0].mode: mode does not fit the parameter's type"}},
        });
}

// A fault in the top-level value has no field to name, so its message follows the file name
// directly. Deeper ones add a bone's name or a list index to the path.
TEST(AssetErrors, ClipFaultsAreNamedWhereTheyAre) {
    // In the key order case the unreadable [0.9] still takes up index 1, so the key at 0.2 is
    // reported as rotation[2], being earlier than 0.5. The key at 0.7 must pass: the 0.9 before it
    // was never read.
    expectErrors<AnimationClip>(
        "clips",
        {
            {R"([])", {"expected a clip object"}},
            {R"({"frameRate": 0, "length": -1, "speed": 1})",
             {"frameRate: must be above 0", "length: must be above 0", "speed: unknown field"}},
            {R"({"bones": []})", {"bones: expected an object of bone names"}},
            {R"({"bones": {"Tail": {}, "Head": [], "Neck": {"scale": []}}})",
             {"bones.Tail: unknown bone", R"(bones.Head: expected {"rotation": [...], "position": [...]})",
              "bones.Neck.scale: unknown field"}},
            {R"({"bones": {"Head": {"rotation": [[1e39, [0, 0, 0]]]}}})",
             {"bones.Head.rotation[0]: expected a number from -1000000 to 1000000"}},
            {R"({"bones": {"Head": {"rotation": [[0, [1, 2]], [0]], "position": 4}}})",
             {"bones.Head.rotation[0]: expected a list of 3 numbers from -1000000 to 1000000",
              "bones.Head.rotation[1]: expected [time, [x, y, z]]",
              "bones.Head.position: expected a list of [time, [x, y, z]] keys"}},
            // Out of order only against the keys that were read.
            {R"({"bones": {"Head": {"rotation": [[0.5, [0, 0, 0]], [0.9], [0.2, [0, 0, 0]], [0.7, [0, 0, 0]]]}}})",
             {"bones.Head.rotation[1]: expected [time, [x, y, z]]",
              "bones.Head.rotation[2]: keys must be in time order"}},
            {R"({"events": [3, {"time": 1, "name": "x"}]})",
             {"events[0]: expected an event object", "events[1].name: unknown field"}},
            {R"({"events": 1})", {"events: expected a list of events"}},
        });
}

// A part without a name is reported against the whole "parts" list, not by index, and the faults
// on either side of it are still found.
TEST(AssetErrors, AvatarFaultsAreNamedWhereTheyAre) {
    expectErrors<Avatar>("avatars", {{R"({"height": 0, "parts": [{"bone": "Head"}], "wings": 2})",
                                      {"height: must be above 0", R"(parts: every part needs a "name")",
                                       "wings: unknown field"}}});
}
