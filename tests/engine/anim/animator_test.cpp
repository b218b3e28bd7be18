// The animator's state machine: transitions, fades, hashes, events, time scaling and the pose.
#include "engine/anim/animator.h"
#include "engine/loop/engine.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {

std::shared_ptr<AnimationClip> makeClip(const char* name, float length, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    return c;
}

// Base Layer: Idle <-> Run on "Moving"; Throw (no loop, tag "ThrowTag") from any state on the
// trigger "Throw", back to Idle at its end; Slow plays at "Mul" speed.
// Layer "Upper": Empty (no clip) and Wave, masked to the upper body.
struct Rig {
    std::shared_ptr<AnimationClip> idle = makeClip("Idle", 1.0f, true);
    std::shared_ptr<AnimationClip> run = makeClip("Run", 0.5f, true);
    std::shared_ptr<AnimationClip> throwClip = makeClip("Throw", 1.0f, false);
    std::shared_ptr<AnimationClip> wave = makeClip("Wave", 1.0f, true);
    std::shared_ptr<AnimatorController> ctrl = std::make_shared<AnimatorController>();

    Rig() {
        ctrl->name = "test";
        int moving = ctrl->addParameter("Moving", AnimatorParameterType::Bool);
        int trig = ctrl->addParameter("Throw", AnimatorParameterType::Trigger);
        ctrl->addParameter("Mul", AnimatorParameterType::Float, 1);
        ctrl->addParameter("Level", AnimatorParameterType::Int, 0);
        AnimatorLayerDef& base = ctrl->addLayer("Base Layer");
        int sIdle = ctrl->addState(base, "Idle", idle);
        int sRun = ctrl->addState(base, "Run", run);
        int sThrow = ctrl->addState(base, "Throw", throwClip, "ThrowTag");
        int sSlow = ctrl->addState(base, "Slow", idle);
        base.states[size_t(sSlow)].speedParameter = 2;
        base.states[size_t(sSlow)].speed = 2;
        auto& toRun = ctrl->addTransition(base, sIdle, sRun);
        toRun.conditions.push_back({moving, AnimatorConditionMode::If, 0});
        toRun.duration = 0.2f;
        toRun.fixedDuration = true;
        auto& toIdle = ctrl->addTransition(base, sRun, sIdle);
        toIdle.conditions.push_back({moving, AnimatorConditionMode::IfNot, 0});
        toIdle.duration = 0;
        auto& anyThrow = ctrl->addTransition(base, -1, sThrow);
        anyThrow.conditions.push_back({trig, AnimatorConditionMode::If, 0});
        anyThrow.duration = 0;
        auto& back = ctrl->addTransition(base, sThrow, sIdle);
        back.hasExitTime = true;
        back.exitTime = 1;
        back.duration = 0;
        AnimatorLayerDef& upper = ctrl->addLayer("Upper");
        ctrl->addState(upper, "Empty", nullptr);
        ctrl->addState(upper, "Wave", wave);
        upper.mask.fill(0);
        for (HumanBone b :
             {HumanBone::Spine, HumanBone::Chest, HumanBone::LeftUpperArm, HumanBone::RightUpperArm})
            upper.mask[size_t(b)] = 1;
        ctrl->finish();
    }
};

struct AnimatorTest : ::testing::Test {
    Engine engine{EngineConfig{}};
    Rig rig;
    Animator* spawn(const char* name = "Fighter") {
        SceneObject* o = SceneObject::create(name);
        auto* a = o->addComponent<Animator>();
        a->controller = rig.ctrl;
        return a;
    }
};

// Records the events delivered to its object.
struct EventLog : Component {
    std::vector<std::pair<std::string, int>> got;
    std::vector<Object*> objects;
    void onAnimationEvent(const AnimationEvent& e) override {
        got.emplace_back(e.functionName, e.intParameter);
        objects.push_back(e.objectReferenceParameter.get());
    }
};

int hashOf(const char* s) { return Animator::stringToHash(s); }

} // namespace

TEST(AnimatorHash, IsThirtyTwoBitFnv1a) {
    // Published FNV-1a test vectors, read as signed ints.
    EXPECT_EQ(Animator::stringToHash(""), int(0x811C9DC5u));
    EXPECT_EQ(Animator::stringToHash("a"), int(0xE40C292Cu));
    EXPECT_EQ(Animator::stringToHash("foobar"), int(0xBF9CF968u));
}

TEST_F(AnimatorTest, ParametersDriveTransitionsAndTriggersAreConsumed) {
    Animator* a = spawn();
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Idle"));
    a->update(0.1f);
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Idle"));

    a->setBool("Moving", true);
    a->update(0.1f); // the transition starts: Idle stays current, Run is next
    EXPECT_TRUE(a->isInTransition(0));
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Idle"));
    EXPECT_TRUE(a->getNextAnimatorStateInfo(0).isName("Run"));
    a->update(0.1f);
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Idle"));
    a->update(0.11f); // 0.21 s of a 0.2 s fade
    EXPECT_FALSE(a->isInTransition(0));
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Run"));

    a->setBool("Moving", false);
    a->update(0.05f); // a zero-length transition switches at once
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Idle"));

    a->setTrigger("Throw");
    a->update(0.05f);
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isTag("ThrowTag"));
    EXPECT_FALSE(a->getBool("Throw")) << "a transition consumes its trigger";
    // The throw does not loop: it leaves for Idle when the playhead passes its end.
    a->update(0.9f);
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Throw"));
    a->update(0.2f);
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Idle"));
}

TEST_F(AnimatorTest, CrossFadeKeepsTheSourceCurrentUntilItEnds) {
    Animator* a = spawn();
    a->update(0.3f);
    a->crossFadeInFixedTime("Throw", 0.35f, 0, 0.1f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Idle")) << i;
        EXPECT_TRUE(a->getNextAnimatorStateInfo(0).isName("Throw")) << i;
        a->update(0.1f);
    }
    EXPECT_NEAR(a->getNextAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4f);
    a->update(0.1f);
    EXPECT_FALSE(a->isInTransition(0));
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Throw"));
    EXPECT_NEAR(a->getCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    EXPECT_EQ(a->getNextAnimatorStateInfo(0).shortNameHash, 0);

    // A normalised duration is a fraction of the source's length (Throw: 1 s).
    a->crossFade("Run", 0.5f, 0);
    a->update(0.45f);
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Throw"));
    a->update(0.1f);
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Run"));

    // play() switches at once, ending a fade; -1 finds the layer that has the state.
    a->crossFade("Idle", 1.0f, 0);
    a->play("Wave", -1, 0.25f);
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(1).isName("Wave"));
    EXPECT_FLOAT_EQ(a->getCurrentAnimatorStateInfo(1).normalizedTime, 0.25f);
    a->play("Throw", 0, 0);
    EXPECT_FALSE(a->isInTransition(0));
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Throw"));
}

TEST_F(AnimatorTest, StateInfoHashesCarryTheLayerPrefix) {
    Animator* a = spawn();
    a->play("Wave", 1, 0);
    struct Case {
        int layer;
        const char* shortName;
        const char* fullPath;
        const char* tag;
    } cases[] = {{0, "Idle", "Base Layer.Idle", ""}, {1, "Wave", "Upper.Wave", ""}};
    for (const Case& c : cases) {
        AnimatorStateInfo s = a->getCurrentAnimatorStateInfo(c.layer);
        EXPECT_EQ(s.shortNameHash, hashOf(c.shortName));
        EXPECT_EQ(s.fullPathHash, hashOf(c.fullPath));
        EXPECT_EQ(s.tagHash, hashOf(c.tag));
        EXPECT_NE(s.fullPathHash, s.shortNameHash);
    }
    a->play("Throw", 0, 0);
    EXPECT_EQ(a->getCurrentAnimatorStateInfo(0).fullPathHash, hashOf("Base Layer.Throw"));
    EXPECT_EQ(a->getCurrentAnimatorStateInfo(0).tagHash, hashOf("ThrowTag"));
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_EQ(a->getLayerName(0), "Base Layer");
}

TEST_F(AnimatorTest, SharedClipEventsFireOncePerPassInEachAnimator) {
    Animator* a = spawn("A");
    Animator* b = spawn("B");
    auto* logA = a->object()->addComponent<EventLog>();
    auto* logB = b->object()->addComponent<EventLog>();
    // Frame 22 of a 30 fps clip, added once to the shared clip, carrying each animator in turn.
    rig.throwClip->frameRate = 30;
    AnimationEvent e;
    e.time = 22.0f / rig.throwClip->frameRate;
    e.functionName = "OnAnimEvent";
    e.intParameter = 7;
    e.objectReferenceParameter = a;
    rig.throwClip->addEvent(e);
    a->play("Throw", 0, 0);
    b->play("Throw", 0, 0.5f);
    for (int frame = 1; frame <= 50; ++frame) {
        a->update(0.02f);
        b->update(0.02f);
        // A enters the clip at 0, so the release (0.7333 s) is passed on frame 37.
        EXPECT_EQ(logA->got.size(), frame < 37 ? 0u : 1u) << frame;
        // B entered at 0.5 s: passed after 0.2333 s, on frame 12.
        EXPECT_EQ(logB->got.size(), frame < 12 ? 0u : 1u) << frame;
    }
    ASSERT_EQ(logA->got.size(), 1u);
    EXPECT_EQ(logA->got[0], std::make_pair(std::string("OnAnimEvent"), 7));
    EXPECT_EQ(logA->objects[0], a);
    EXPECT_EQ(logB->objects[0], a) << "the event's object parameter is the same for every animator";

    // Looping clips fire on every pass; the next state of a fade fires as well.
    AnimationEvent step;
    step.time = 0.25f;
    step.functionName = "Step";
    rig.run->addEvent(step);
    logA->got.clear();
    a->setBool("Moving", true);
    a->play("Run", 0, 0);
    for (int i = 0; i < 60; ++i)
        a->update(1.0f / 60); // 1 s = two loops of 0.5 s
    EXPECT_EQ(logA->got.size(), 2u);
    logA->got.clear();
    a->play("Idle", 0, 0);
    a->crossFadeInFixedTime("Run", 1.0f, 0, 0);
    for (int i = 0; i < 30; ++i)
        a->update(1.0f / 60);
    EXPECT_TRUE(a->isInTransition(0));
    EXPECT_EQ(logA->got.size(), 1u);
}

TEST_F(AnimatorTest, SpeedAndSpeedParameterScaleTime) {
    struct Case {
        const char* state;
        float animatorSpeed, mul, expected;
    } cases[] = {
        {"Idle", 1, 1, 0.25f},    {"Idle", 2, 1, 0.5f}, {"Slow", 1, 1, 0.5f},
        {"Slow", 1, 0.5f, 0.25f}, {"Slow", 0, 1, 0},
    };
    for (const Case& c : cases) {
        Animator* a = spawn();
        a->speed = c.animatorSpeed;
        a->setFloat("Mul", c.mul);
        a->play(c.state, 0, 0);
        a->update(0.25f);
        EXPECT_NEAR(a->getCurrentAnimatorStateInfo(0).normalizedTime, c.expected, 1e-5f)
            << c.state << " " << c.mul;
    }
}

TEST_F(AnimatorTest, EngineStepsEnabledAnimatorsOnGameTime) {
    Animator* stepped = spawn();
    Animator* off = spawn();
    off->setEnabled(false);
    engine.time.timeScale = 0.5f;
    for (int i = 0; i < 10; ++i)
        engine.frame(0.1);
    EXPECT_NEAR(stepped->getCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(off->getCurrentAnimatorStateInfo(0).normalizedTime, 0);
    off->update(0.3f); // manual stepping works on a disabled animator
    EXPECT_NEAR(off->getCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-5f);
    // Destroyed animators leave the system.
    destroy(stepped->object());
    engine.frame(0.1);
    EXPECT_EQ(engine.animation.animatorCount(), 0u);
}

TEST_F(AnimatorTest, UnknownNamesWarnAndChangeNothing) {
    Animator* a = spawn();
    a->play("NoSuchState");
    a->setBool("NoSuchParam", true);
    a->setFloat("Moving", 2); // wrong type
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("Idle"));
    EXPECT_FALSE(a->getBool("Moving"));
    EXPECT_FALSE(a->hasParameter("NoSuchParam"));
    EXPECT_TRUE(a->hasParameter("Moving"));
}
