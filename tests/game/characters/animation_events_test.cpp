// Clip events and state-exit callbacks on animators built in code.
#include "engine/anim/animator.h"
#include "engine/content/instantiate.h"
#include "engine/loop/engine.h"
#include "game/characters/animation_events.h"
#include <gtest/gtest.h>
#include <memory>

namespace tbtest {

using tb::AnimationEventsHandler;
using tb::AnimationHelper;

// Exercises callbacks tied to clip times and to leaving a state, on animators that share one
// two-layer controller. AnimationHelper registers a callback and puts an AnimationEventsHandler on
// the animator's object; the handler keeps callbacks per layer and the state each layer was last
// seen in. Callbacks arrive only while frames run, so each test registers, plays a state, advances
// a counted number of 1/60 s frames and then reads its counters.
struct AnimationEventsTest : ::testing::Test {
    eng::Engine engine{eng::EngineConfig{}};
    std::shared_ptr<eng::AnimatorController> controller = std::make_shared<eng::AnimatorController>();

    AnimationEventsTest() {
        auto clip = [](const char* name, float length) {
            auto c = std::make_shared<eng::AnimationClip>();
            c->name = name;
            c->length = length;
            // Turns event frames into seconds: frame 6 is 6 / 30 = 0.2 s.
            c->frameRate = 30;
            return c;
        };
        eng::AnimatorLayerDef& base = controller->addLayer("Base Layer");
        controller->addState(base, "Idle", clip("Idle", 1));
        controller->addState(base, "Swing", clip("Swing", 1));
        // The order of addLayer calls gives the indices used below: 0 for the base layer, 1 for
        // this one. Idle exists on both, Swing only on 0 and Roll only on 1.
        eng::AnimatorLayerDef& upper = controller->addLayer("Actions");
        controller->addState(upper, "Idle", clip("Idle", 1));
        controller->addState(upper, "Roll", clip("Roll", 0.5f));
        controller->finish();
    }
    eng::Animator* animator(const char* name) {
        eng::SceneObject* o = eng::SceneObject::create(name);
        auto* a = o->addComponent<eng::Animator>();
        // The controller is shared, not copied, so animators made here play the very same clip
        // objects.
        a->controller = controller;
        return a;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(1.0 / 60);
    }
};

TEST_F(AnimationEventsTest, AnEventOnAClipTheControllerLacksIsRefusedAndLeavesNoHandler) {
    eng::Animator* a = animator("A");
    EXPECT_FALSE(AnimationHelper::AddEventAtFrame(a, "NoSuchClip", 3, [] {}));
    // "Swin" is only the beginning of a real clip name, so a partial match must not be accepted.
    EXPECT_FALSE(AnimationHelper::AddEventAtTime(a, "Swin", 0.1f, [] {}));
    EXPECT_EQ(a->getComponent<AnimationEventsHandler>(), nullptr);
    EXPECT_TRUE(AnimationHelper::AddEventAtFrame(a, "Swing", 3, [] {}));
    EXPECT_NE(a->getComponent<AnimationEventsHandler>(), nullptr);
}

TEST_F(AnimationEventsTest, TwoAnimatorsSharingAClipEachGetOnlyTheirOwnCallbacks) {
    eng::Animator* a = animator("A");
    eng::Animator* b = animator("B");
    int hitsA = 0, hitsB = 0;
    ASSERT_TRUE(AnimationHelper::AddEventAtFrame(a, "Swing", 6, [&] { ++hitsA; })); // 0.2 s
    ASSERT_TRUE(AnimationHelper::AddEventAtTime(b, "Swing", 0.3f, [&] { ++hitsB; }));
    frames(1);
    a->play("Swing", 0, 0);
    // 15 frames are 0.25 s: past A's event at 0.2 s but short of B's at 0.3 s.
    frames(15); // A passes 0.2 s, B never plays the clip
    EXPECT_EQ(hitsA, 1);
    EXPECT_EQ(hitsB, 0);
    b->play("Swing", 0, 0);
    // Another 0.5 s takes B past 0.3 s, while A reaches only 0.75 s of its 1 s clip and so cannot
    // pass its event again.
    frames(30);
    EXPECT_EQ(hitsA, 1);
    EXPECT_EQ(hitsB, 1);
}

TEST_F(AnimationEventsTest, StateExitCallbacksFireOnTheFirstFrameTheLayerLeavesTheState) {
    eng::Animator* a = animator("A");
    frames(1);
    int swingExits = 0, rollExits = 0, anyExits = 0;
    AnimationHelper::AddEventAtStateExit(a, "Swing", 0, [&] { ++swingExits; });
    AnimationHelper::AddEventAtStateExit(a, "Roll", 1, [&] { ++rollExits; });
    // A layer the handler has not seen yet: the maps up to it are made first.
    AnimationHelper::AddEventAtStateExit(a, "Idle", 3, [&] { ++anyExits; });
    auto* h = a->getComponent<AnimationEventsHandler>();
    ASSERT_NE(h, nullptr);
    // Layers 0 to 3 each have a map, although the controller itself has only two layers.
    EXPECT_EQ(h->endCallbacks.size(), 4u);

    a->play("Swing", 0, 0);
    a->play("Roll", 1, 0);
    frames(2);
    EXPECT_EQ(swingExits, 0);
    EXPECT_EQ(h->wasStates[0], eng::Animator::stringToHash("Swing"));
    // Only layer 0 changes state, so Roll on layer 1 must not report an exit.
    a->play("Idle", 0, 0);
    frames(1);
    EXPECT_EQ(swingExits, 1);
    EXPECT_EQ(rollExits, 0);
    a->crossFadeInFixedTime("Idle", 0.2f, 1);
    // The 0.2 s fade takes 12 frames, so 20 are enough to finish it. Roll has then run about 0.38
    // s of its 0.5 s, so the exit comes from the fade and not from the clip ending.
    frames(20);
    EXPECT_EQ(rollExits, 1);
    // Leaving Idle on layer 0 has no callback there: only the record moves on.
    a->play("Swing", 0, 0);
    // The Idle callback was registered for layer 3, so leaving Idle on layer 0 must not call it.
    frames(1);
    EXPECT_EQ(anyExits, 0);
    EXPECT_EQ(h->wasStates[0], eng::Animator::stringToHash("Swing"));

    // Layer -1 registers on every known layer.
    int everywhere = 0;
    // Registered on all four layers, yet it fires once, because only layer 0 is in Swing and
    // leaves it.
    AnimationHelper::AddEventAtStateExit(a, "Swing", [&] { ++everywhere; });
    a->play("Idle", 0, 0);
    frames(1);
    EXPECT_EQ(everywhere, 1);
}

} // namespace tbtest
