#include "engine/input/input_script.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// Records the pointer notices its object receives.
class PointerLog : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    std::vector<std::string> events;
    void onPointerDown(const PointerEvent&) override { events.push_back("down"); }
    void onPointerUp(const PointerEvent& e) override {
        events.push_back(std::string("up over ") + (e.hit ? e.hit->name : "nothing"));
    }
};

struct Clicks {
    std::vector<std::string> names;
    void watch(Button* b) {
        b->onClick.addListener([this, b] { names.push_back(b->object()->name); });
    }
};

const Rect kLeft(100, 100, 200, 200), kRight(400, 100, 200, 200);
const Vec2 kInLeft(150, 150), kInRight(450, 150), kNowhere(900, 1800);

} // namespace

using EventSystemTest = UiTest;

TEST_F(EventSystemTest, TopmostElementTakesTheTouch) {
    // Within a canvas later in the hierarchy is on top, children above their parents; between
    // canvases the sort order decides before the hierarchy does.
    Canvas* back = canvas("Back", 0);
    Canvas* front = canvas("Front", 5);
    Canvas* late = canvas("LateSameOrder", 0);
    image(back, "BackFirst", Rect(0, 0, 500, 500));
    Image* second = image(back, "BackSecond", Rect(0, 0, 400, 400));
    image(second, "BackChild", Rect(0, 0, 300, 300));
    image(front, "FrontPanel", Rect(0, 0, 100, 100));
    image(late, "LatePanel", Rect(0, 0, 200, 200));

    const std::pair<Vec2, const char*> cases[] = {
        {{50, 50}, "FrontPanel"},   {{150, 150}, "LatePanel"}, {{250, 250}, "BackChild"},
        {{350, 350}, "BackSecond"}, {{450, 450}, "BackFirst"}, {{600, 600}, ""},
    };
    for (auto& [p, want] : cases)
        EXPECT_EQ(hitName(p), want) << p.x << ", " << p.y;

    // Raising the back canvas above the others puts its topmost element first.
    back->sortingOrder = 10;
    EXPECT_EQ(hitName({50, 50}), "BackChild");
    // Moving a sibling last brings it to the top.
    second->transform().setAsFirstSibling();
    EXPECT_EQ(hitName({350, 350}), "BackFirst");

    // A full-screen overlay whose picture sits on the canvas object itself covers everything.
    Canvas* fader = canvas("Fader", 100);
    fader->object()->addComponent<Image>()->color = Color::clear();
    EXPECT_EQ(hitName({50, 50}), "Fader");
    EXPECT_EQ(hitName({1079, 1919}), "Fader");
}

TEST_F(EventSystemTest, OnlyActiveEnabledTouchTakingElementsUnderLiveCanvasesTakeTouches) {
    struct Case {
        const char* what;
        std::function<void(Canvas*, Image*, Image*)> change;
    };
    const Case cases[] = {
        {"top image switched off", [](Canvas*, Image*, Image* top) { top->object()->setActive(false); }},
        {"top image's parent switched off",
         [](Canvas*, Image*, Image* top) { top->transform().parent()->object()->setActive(false); }},
        {"top image component disabled", [](Canvas*, Image*, Image* top) { top->setEnabled(false); }},
        {"top image takes no touches", [](Canvas*, Image*, Image* top) { top->takesTouches = false; }},
        {"group above the top lets touches through",
         [](Canvas*, Image*, Image* top) {
             top->transform().parent()->object()->addComponent<CanvasGroup>()->blocksTouches = false;
         }},
        {"nested canvas with touch input off",
         [](Canvas*, Image*, Image* top) {
             top->transform().parent()->object()->addComponent<Canvas>()->touchInput = false;
         }},
    };
    for (const Case& k : cases) {
        Canvas* c = canvas("Canvas");
        Image* bottom = image(c, "Bottom", kLeft);
        RectTransform* holder = element(c, "Holder", kLeft);
        Image* top = image(holder, "Top", kLeft);
        ASSERT_EQ(hitName(kInLeft), "Top") << k.what;
        k.change(c, bottom, top);
        EXPECT_EQ(hitName(kInLeft), "Bottom") << k.what;
        destroyImmediate(c->object());
    }

    // A canvas with its touch input off, or switched off, takes nothing at all.
    Canvas* c = canvas("Canvas");
    image(c, "Only", kLeft);
    c->touchInput = false;
    EXPECT_EQ(hitName(kInLeft), "");
    EXPECT_FALSE(engine.ui.isPointerOverElement());
    c->touchInput = true;
    c->setEnabled(false);
    EXPECT_EQ(hitName(kInLeft), "");
    c->setEnabled(true);
    EXPECT_EQ(hitName(kInLeft), "Only");
}

TEST_F(EventSystemTest, InvisibleImagesTakeTouchesAndEdgesFollowTheRectangle) {
    Canvas* c = canvas("Canvas");
    Image* blocker = image(c, "Blocker", kLeft);
    blocker->color = Color(1, 1, 1, 0);
    c->object()->addComponent<CanvasGroup>()->alpha = 0;
    EXPECT_EQ(hitName({100, 100}), "Blocker"); // left and bottom edges are inside
    EXPECT_EQ(hitName({299.9f, 299.9f}), "Blocker");
    EXPECT_EQ(hitName({300, 150}), ""); // right edge is outside
    EXPECT_EQ(hitName({150, 300}), ""); // top edge is outside

    // Scaled up from its centre, the touch area grows with it; turned, it turns with it.
    blocker->transform().setLocalScale({2, 1, 1});
    EXPECT_EQ(hitName({50, 150}), "Blocker");
    blocker->transform().setLocalScale({1, 2, 1});
    blocker->transform().setLocalEulerAngles({0, 0, 90});
    EXPECT_EQ(hitName({50, 150}), "Blocker");
    EXPECT_EQ(hitName({150, 50}), "");
    // Flattened to nothing it takes no touch.
    blocker->transform().setLocalScale({0, 0, 1});
    EXPECT_EQ(hitName({200, 200}), "");
}

TEST_F(EventSystemTest, ClickNeedsDownAndUpOnTheSameButton) {
    Canvas* c = canvas("Canvas");
    Button* left = button(c, "Left", kLeft);
    Button* right = button(c, "Right", kRight);
    Clicks clicks;
    clicks.watch(left);
    clicks.watch(right);

    tap(kInLeft);
    EXPECT_EQ(clicks.names, std::vector<std::string>{"Left"});

    // Down on one, up on the other: neither clicks.
    down(kInLeft);
    up(kInRight);
    // Down on nothing, up on a button: no click either.
    down(kNowhere);
    up(kInRight);
    EXPECT_EQ(clicks.names, std::vector<std::string>{"Left"});

    // Leaving and coming back before the release still clicks.
    down(kInRight);
    engine.input.queuePointerMove(kNowhere);
    engine.frame(1.0 / 60);
    up(kInRight + Vec2(10, 10));
    EXPECT_EQ(clicks.names, (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(engine.ui.clickCount(), 2u);
}

TEST_F(EventSystemTest, PressAndReleaseNoticesGoToTheButtonObjectWhereverTheRelease) {
    Canvas* c = canvas("Canvas");
    Button* b = button(c, "Btn", kLeft);
    auto* log = b->object()->addComponent<PointerLog>();
    // A label above the button takes the touch for it.
    Text* label = element(b, "Label", kLeft)->object()->addComponent<Text>();
    label->takesTouches = true;
    Clicks clicks;
    clicks.watch(b);

    down(kInLeft);
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(engine.ui.pressedObject(), b->object());
    up(kNowhere);
    tap(kInLeft);
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up over nothing", "down", "up over Label"}));
    EXPECT_EQ(clicks.names, std::vector<std::string>{"Btn"});

    // A button that cannot be clicked still tells its object about presses.
    b->interactable = false;
    tap(kInLeft);
    EXPECT_EQ(log->events.size(), 6u);
    EXPECT_EQ(clicks.names.size(), 1u);
}

TEST_F(EventSystemTest, GroupsStopClicksOrLetTouchesThrough) {
    Canvas* c = canvas("Canvas");
    Button* below = button(c, "Below", kLeft);
    RectTransform* panel = element(c, "Panel", kLeft);
    Button* above = button(panel, "Above", kLeft);
    CanvasGroup* group = panel->object()->addComponent<CanvasGroup>();
    Clicks clicks;
    clicks.watch(below);
    clicks.watch(above);

    // Not interactable: the group's button still takes the touch but does not click, and the
    // touch does not reach the button beneath.
    group->interactable = false;
    EXPECT_FALSE(above->isInteractable());
    tap(kInLeft);
    EXPECT_TRUE(clicks.names.empty());
    EXPECT_TRUE(engine.ui.isPointerOverElement());

    // Not blocking: touches pass to the button beneath.
    group->interactable = true;
    group->blocksTouches = false;
    tap(kInLeft);
    EXPECT_EQ(clicks.names, std::vector<std::string>{"Below"});

    // A group that ignores its parents' groups is not stopped by them.
    group->blocksTouches = true;
    c->object()->addComponent<CanvasGroup>()->interactable = false;
    EXPECT_FALSE(above->isInteractable());
    group->ignoreParentGroups = true;
    EXPECT_TRUE(above->isInteractable());
    tap(kInLeft);
    EXPECT_EQ(clicks.names, (std::vector<std::string>{"Below", "Above"}));
}

TEST_F(EventSystemTest, ListenersCanBeAddedRemovedAndClearedEvenWhileClicking) {
    Canvas* c = canvas("Canvas");
    Button* b = button(c, "Btn", kLeft);
    std::vector<int> calls;
    ClickEvent::Id first = b->onClick.addListener([&] { calls.push_back(1); });
    ClickEvent::Id second = 0;
    second = b->onClick.addListener([&] {
        calls.push_back(2);
        b->onClick.removeListener(second); // once only
        b->onClick.addListener([&] { calls.push_back(3); });
    });
    tap(kInLeft);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    tap(kInLeft);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 3}));
    EXPECT_TRUE(b->onClick.removeListener(first));
    EXPECT_FALSE(b->onClick.removeListener(first));
    b->onClick.removeAllListeners();
    tap(kInLeft);
    EXPECT_EQ(calls.size(), 4u);

    // A listener that switches its own button off does not break the frame.
    b->onClick.addListener([&] { b->object()->setActive(false); });
    tap(kInLeft);
    EXPECT_FALSE(b->object()->activeSelf());
    EXPECT_EQ(hitName(kInLeft), "");
}

TEST_F(EventSystemTest, TintShowsPressedAndDisabledLooks) {
    Canvas* c = canvas("Canvas");
    Button* b = button(c, "Btn", kLeft);
    auto* img = b->object()->getComponent<Image>();
    img->color = Color(1, 0.5f, 0, 1);
    engine.frame(1.0 / 60);
    EXPECT_EQ(img->drawColor(), img->color);
    down(kInLeft);
    EXPECT_EQ(img->drawColor(), img->color * b->pressedColor);
    up(kInLeft);
    EXPECT_EQ(img->drawColor(), img->color);
    c->object()->addComponent<CanvasGroup>()->interactable = false;
    engine.frame(1.0 / 60);
    EXPECT_EQ(img->drawColor(), img->color * b->disabledColor);
    b->transition = ButtonTransition::None;
    engine.frame(1.0 / 60);
    EXPECT_EQ(img->drawColor(), img->color);
}

TEST_F(EventSystemTest, DrawListIsBackToFrontWithGroupAlpha) {
    Canvas* top = canvas("Top", 1);
    Canvas* base = canvas("Base", 0);
    RectTransform* panel = element(base, "Panel", kLeft);
    auto* outer = panel->object()->addComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    Image* inner = image(panel, "Inner", kLeft);
    inner->object()->addComponent<CanvasGroup>()->alpha = 0.5f;
    inner->color = Color(1, 1, 1, 0.8f);
    Image* hidden = image(base, "Hidden", kRight);
    hidden->object()->setActive(false);
    image(top, "Overlay", kRight);

    const auto& items = engine.ui.drawList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].graphic, inner);
    EXPECT_EQ(items[0].canvas, base);
    EXPECT_NEAR(items[0].color.a, 0.2f, 1e-6f);
    EXPECT_NEAR(inner->drawColor().a, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(items[0].corners[0].x, 100);
    EXPECT_FLOAT_EQ(items[0].corners[2].y, 300);
    EXPECT_EQ(items[1].graphic->object()->name, "Overlay");
}

TEST_F(EventSystemTest, ScriptTargetsTapTheCentreOfANamedElement) {
    Canvas* c = canvas("Canvas");
    // The named object carries the button; its picture is a child.
    RectTransform* play = element(c, "PlayBtn", Rect(300, 600, 200, 100));
    play->object()->addComponent<Button>();
    image(play, "Picture", Rect(300, 600, 200, 100));
    Clicks clicks;
    clicks.watch(play->object()->getComponent<Button>());

    Vec2 centre;
    ASSERT_TRUE(engine.ui.locate("PlayBtn", centre));
    EXPECT_FLOAT_EQ(centre.x, 400);
    EXPECT_FLOAT_EQ(centre.y, 650);
    EXPECT_FALSE(engine.ui.locate("Missing", centre));

    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse(R"([{"frame": 2, "tap": {"ui": "PlayBtn"}}])", error)) << error;
    auto locator = [this](const std::string& name, Vec2& at) { return engine.ui.locate(name, at); };
    for (int i = 0; i < 4; ++i) {
        script.apply(engine.time.realtimeSinceStartup + 1.0 / 60, engine.time.frameCount + 1, engine.input,
                     locator);
        engine.frame(1.0 / 60);
    }
    EXPECT_EQ(clicks.names, std::vector<std::string>{"PlayBtn"});

    // Switched off, the element cannot be found.
    play->object()->setActive(false);
    EXPECT_FALSE(engine.ui.locate("PlayBtn", centre));
    nlohmann::ordered_json report;
    engine.ui.writeReport(report);
    EXPECT_EQ(report["clicks"], 1);
    EXPECT_EQ(report["clicked"][0], "PlayBtn");
}
