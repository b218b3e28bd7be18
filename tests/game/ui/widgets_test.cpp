// The interface widgets: a stated button's looks, the attract pulse, the top offset on tall
// screens and notices shown by identifier.
#include "../support/game_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/scene_object_helper.h"
#include "game/ui/attract_animation.h"
#include "game/ui/button_stated.h"
#include "game/ui/inform_window.h"

using namespace tb;
using tbtest::GameFixture;

namespace {

// Builds one look: an image with two empty texts, "Label" and "Price". The name is pasted into the
// JSON as it stands, so it must hold no quote or backslash.
std::string look(const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0]}, {"type": "Image"}],
               "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                            {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})";
}

// The three state paths are written out from the canvas, such as "UI/On/Normal", so the result
// must be placed directly under the "UI" root that bootWith makes. Nested deeper, the paths would
// no longer lead to its looks.
std::string statedButton(const std::string& name, bool disabled) {
    const std::string path = "UI/" + name + "/";
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0]}, {"type": "Button"},
        {"type": "ButtonStated", "_disabled": )" +
           (disabled ? "true" : "false") + R"(, "normalState": ")" + path + R"(Normal", "pressedState": ")" +
           path + R"(Pressed", "disabledState": ")" + path + R"(Disabled"}],
        "children": [)" +
           look("Normal") + "," + look("Pressed") + "," + look("Disabled") + "]}";
}

struct WidgetsTest : GameFixture {
    // `children` is a comma-separated run of JSON objects without the surrounding brackets. Call
    // this before find or looks, which search the scene loaded here.
    void bootWith(const std::string& children) {
        writeContent(1, 1, "",
                     R"({"name": "UI", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920],
                         "matchWidthOrHeight": 0.5}], "children": [)" +
                         children + "]}");
        boot();
    }
    // Walks down one name at a time from the "UI" root, which is itself left out of the path, and
    // gives null once a name is missing. For "On/Pressed" the first turn takes characters 0 to 2,
    // the second 3 to 10, and then `from` is 11, past the length of 10, which ends the loop.
    eng::SceneObject* find(const std::string& path) {
        eng::SceneObject* o = root("UI");
        size_t from = 0;
        while (o && from <= path.size()) {
            // Without a further slash, find gives npos; min turns it into the path's length, so
            // the last name is taken whole and `from + 1` cannot wrap round to 0.
            const size_t to = std::min(path.find('/', from), path.size());
            o = SceneObjectHelper::getChildByName(o, path.substr(from, to - from));
            from = to + 1;
        }
        return o;
    }
    // Which of the three looks show: "N", "P", "D" in that order.
    std::string looks(const std::string& button) {
        // The result has one letter for each active look, so two looks left on together read "PD"
        // and none reads as an empty string. All three looks must exist, because the result of
        // find is used without a null check.
        std::string s;
        for (const char* l : {"Normal", "Pressed", "Disabled"})
            if (find(button + "/" + l)->activeSelf()) s += l[0];
        return s;
    }
};

} // namespace

TEST_F(WidgetsTest, StatedButtonShowsTheLookOfItsState) {
    bootWith(statedButton("On", false) + "," + statedButton("Off", true));
    frames(1);
    EXPECT_EQ(looks("On"), "N");
    EXPECT_EQ(looks("Off"), "D");
    auto* on = find("On")->getComponent<ButtonStated>();
    EXPECT_EQ(find("On")->getComponent<eng::Button>()->transition, eng::ButtonTransition::None);

    // A press swaps the normal look for the pressed one until the release.
    const eng::Vec2 p(540, 960);
    // Both buttons sit at the centre of the 1080 by 1920 canvas and "Off" comes later among the
    // children, so it covers "On" and receives this press.
    engine->input.queuePointerDown(p);
    frames(1);
    EXPECT_EQ(looks("Off"), "D") << "on top, disabled: presses change nothing";
    // The handlers of "On" are called directly from here on, since a real pointer press at this
    // point would land on "Off" above it.
    on->onPointerDown({});
    EXPECT_EQ(looks("On"), "P");
    on->onPointerUp({});
    EXPECT_EQ(looks("On"), "N");

    int clicks = 0;
    // The listener is added once, while the button is enabled. The count of 1 at the end therefore
    // also shows that disabling and enabling again keeps listeners.
    on->addOnClickListener([&] { ++clicks; });
    on->setDisabled(true);
    EXPECT_EQ(looks("On"), "D");
    on->button->click();
    EXPECT_EQ(clicks, 0) << "a disabled button does not click";
    on->onPointerDown({});
    EXPECT_EQ(looks("On"), "D");

    // Setting the current value again changes nothing visible: the pressed look shown by hand stays.
    find("On/Pressed")->setActive(true);
    on->setDisabled(true);
    EXPECT_EQ(looks("On"), "PD");
    // A real change of the value sets all three looks afresh, so the pressed look switched on by
    // hand goes away as well: "PD" becomes "N".
    on->setDisabled(false);
    EXPECT_EQ(looks("On"), "N");
    on->button->click();
    EXPECT_EQ(clicks, 1);
}

// Covers both forms of setStatesTFText: with a name it writes the text of that name in each look
// and leaves the other empty, and without one it writes both texts of all three looks, six in
// total.
TEST_F(WidgetsTest, StatedButtonTextsReachEveryLook) {
    bootWith(statedButton("Buy", false));
    auto* b = find("Buy")->getComponent<ButtonStated>();
    b->setStatesTFText("Price", "150");
    for (const char* l : {"Normal", "Pressed", "Disabled"}) {
        EXPECT_EQ(find(std::string("Buy/") + l + "/Price")->getComponent<eng::Text>()->text, "150") << l;
        EXPECT_EQ(find(std::string("Buy/") + l + "/Label")->getComponent<eng::Text>()->text, "") << l;
    }
    b->setStatesTFText("GET");
    for (const char* l : {"Normal", "Pressed", "Disabled"})
        for (const char* tf : {"/Label", "/Price"})
            EXPECT_EQ(find(std::string("Buy/") + l + tf)->getComponent<eng::Text>()->text, "GET") << l << tf;
}

// The rest scale is 2 rather than 1, so a pulse that returned to a fixed scale of 1 would fail
// here. The waits add up on one clock: 0.9, 1.5, 2.0 and 3.25 seconds after the start.
TEST_F(WidgetsTest, AttractPulseWaitsRunsInRealTimeAndAClickStopsItAtRest) {
    bootWith(
        R"({"name": "Btn", "scale": [2, 2, 1], "components": [{"type": "RectTransform", "anchoredPosition": [0, 0]},
                 {"type": "Image"}, {"type": "Button"}, {"type": "AttractAnimation", "startDelay": 1,
                  "numRepeatsInCycle": 1, "repeatsTimeInterval": 1, "animScaleFactor": 1.5}]})");
    eng::SceneObject* btn = find("Btn");
    auto* pulse = btn->getComponent<AttractAnimation>();
    engine->time.timeScale = 0; // a paused game: the pulse keeps its pace
    seconds(0.9);
    EXPECT_TRUE(pulse->isPlaying);
    EXPECT_EQ(btn->transform().localScale(), eng::Vec3(2, 2, 1)) << "still waiting";
    // The clock stands at 1.5 s, half a second past the one-second delay, and the scale must be
    // more than half a unit above its rest of 2.
    seconds(0.6); // half way up
    EXPECT_GT(btn->transform().localScale().x, 2.5f);
    seconds(0.5); // back down: one pulse is a swell and its return
    EXPECT_NEAR(btn->transform().localScale().x, 2, 0.05);
    // The first pulse ended at about 2 s and the rest between cycles takes one more, so 3.25 s
    // falls a quarter of a second into the second swell.
    seconds(1.25); // the rest, then the next cycle's swell
    EXPECT_GT(btn->transform().localScale().x, 2.3f);

    btn->getComponent<eng::Button>()->click();
    EXPECT_FALSE(pulse->isPlaying);
    EXPECT_EQ(btn->transform().localScale(), eng::Vec3(2, 2, 1));
    seconds(3);
    EXPECT_EQ(btn->transform().localScale(), eng::Vec3(2, 2, 1));

    // A restart while it pulses ends the cycle at rest before waiting again.
    pulse->startAnimation();
    // 1.3 s is 0.3 s past the start delay, so the second start arrives while the button is
    // swollen. The scale must be back at exactly 2 within that call, with no frame run in between.
    seconds(1.3);
    pulse->startAnimation();
    EXPECT_EQ(btn->transform().localScale(), eng::Vec3(2, 2, 1));
}

TEST_F(WidgetsTest, TallScreensMoveTheListedTopElementsDown) {
    struct Case {
        int width, height;
        bool moves;
    };
    // What counts is the shape of the screen, not its size: 1080 by 2340 and 540 by 1170 share a
    // ratio of about 2.17 and move, while 1080 by 1920, at about 1.78, does not.
    for (const Case& c : {Case{1080, 2340, true}, Case{1080, 1920, false}, Case{540, 1170, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        fresh();
        bootWith(
            R"({"name": "Top", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                      "sizeDelta": [0, 0], "anchoredPosition": [0, 0]},
                     {"type": "MobileTopOffsetUI", "offsetObjectChildsNames": "Level , Coins"}], "children": [
                     {"name": "Level", "components": [{"type": "RectTransform", "anchoredPosition": [0, 800]}]},
                     {"name": "Coins", "components": [{"type": "RectTransform", "anchoredPosition": [400, 800]}]},
                     {"name": "Play", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0]}]}]})");
        // The screen size is set after booting, so the scene is loaded again to make the offset
        // component start under the new size.
        engine->input.setScreen(c.width, c.height, 420);
        ASSERT_TRUE(engine->scenes.loadSceneNow("Level"));
        auto y = [&](const char* n) { return find(std::string("Top/") + n)->transform().position().y; };
        // Heights are read before the first frame of the reloaded scene, because the move happens
        // during that frame. Read any later, the differences would be zero.
        const float before[] = {y("Level"), y("Coins"), y("Play")};
        frames(1);
        // The shift is 3.5 % of the screen height in pixels: 81.9 for a height of 2340 and 40.95
        // for 1170.
        const float down = c.moves ? 0.035f * float(c.height) : 0;
        EXPECT_NEAR(before[0] - y("Level"), down, 0.5f) << "in screen pixels";
        EXPECT_NEAR(before[1] - y("Coins"), down, 0.5f) << "names are trimmed";
        EXPECT_FLOAT_EQ(before[2], y("Play")) << "not listed";
    }
}

TEST_F(WidgetsTest, NoticesShowOncePerSceneByTheirIdentifier) {
    // The uneven scale of 2 by 1 makes it visible that a notice settles at its own scale rather
    // than at 1 by 1.
    auto notice = [](const std::string& name, const std::string& id) {
        return R"({"name": ")" + name +
               R"(", "scale": [2, 1, 1], "components": [{"type": "RectTransform", "anchoredPosition": [0, 0]},
                   {"type": "InformWindow", "activationID": ")" +
               id + R"("}]})";
    };
    bootWith(notice("Crit", "CriticalHitWindow") + "," + notice("Twin", "CriticalHitWindow") + "," +
             notice("Plain", ""));
    eng::SceneObject* crit = find("Crit");
    EXPECT_FALSE(crit->activeSelf());
    EXPECT_TRUE(find("Twin")->activeSelf()) << "a second window of the same identifier is left as it is";
    EXPECT_TRUE(find("Plain")->activeSelf());
    // Three windows yield one entry: the twin repeats an identifier already taken, and the plain
    // one has an empty identifier and stays out of the registry.
    ASSERT_EQ(InformWindow::currentInformIDs(), std::vector<std::string>{"CriticalHitWindow"});

    // An identifier that no window carries is ignored, so callers need not check for it first.
    InformWindow::ShowInformByID("NoSuchWindow");
    InformWindow::ShowInformByID("CriticalHitWindow");
    EXPECT_TRUE(crit->activeSelf());
    EXPECT_EQ(crit->transform().localScale(), eng::Vec3(5, 0.1f, 1)) << "stretched flat";
    seconds(0.6);
    EXPECT_NEAR(crit->transform().localScale().x, 2, 1e-3);
    EXPECT_NEAR(crit->transform().localScale().y, 1, 1e-3);
    // The checks bracket the closing: 1.6 s after the call the notice is still up, and by 1.9 s it
    // is hidden with its own scale restored, ready for another showing.
    seconds(1.0);
    EXPECT_TRUE(crit->activeSelf()) << "on show for a second";
    seconds(0.3);
    EXPECT_FALSE(crit->activeSelf());
    EXPECT_EQ(crit->transform().localScale(), eng::Vec3(2, 1, 1));

    InformWindow::ShowInformByID("CriticalHitWindow");
    EXPECT_FALSE(crit->activeSelf()) << "once while it exists";

    // A new scene brings new windows; the old ones left the registry with their scene.
    ASSERT_TRUE(engine->scenes.loadSceneNow("Level"));
    EXPECT_EQ(InformWindow::currentInformWindows().size(), 1u);
    InformWindow::ShowInformByID("CriticalHitWindow");
    // The window is looked up again because `crit` points into the scene that was just replaced.
    // The showing already used up there does not count against the new window.
    EXPECT_TRUE(find("Crit")->activeSelf());
}
