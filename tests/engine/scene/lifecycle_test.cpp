// Lifecycle order, execution order, deferred destruction and handles across scene loads.
#include "engine/content/instantiate.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {

// Shared log of the hooks in call order. The fixture constructor empties it, which also drops the
// onDestroy entries that the previous test's engine may write while it shuts down.
std::vector<std::string> g_calls;

// Records every hook as "<tag>.<hook>".
struct Recorder : Component {
    std::string tag;
    void log(const char* hook) { g_calls.push_back(tag + "." + hook); }
    void awake() override { log("awake"); }
    void onEnable() override { log("onEnable"); }
    void start() override { log("start"); }
    void update() override { log("update"); }
    void lateUpdate() override { log("lateUpdate"); }
    void onDisable() override { log("onDisable"); }
    void onDestroy() override { log("onDestroy"); }
    static void reflect(ComponentReflector& r) { r.field("tag", &Recorder::tag); }
};
// Inherits the hooks and the reflected tag. It is a type of its own so that it can be registered
// with order -100, ahead of Recorder's 0.
struct EarlyRecorder : Recorder {};
ENG_COMPONENT(Recorder, 0);
ENG_COMPONENT(EarlyRecorder, -100);

struct LifecycleTest : ::testing::Test {
    Engine engine{EngineConfig{}};
    LifecycleTest() { g_calls.clear(); }
    // Builds the object detached, so no hook runs while it is set up. The active flag and the tag
    // must be in place before attach, because attaching an active object runs awake and onEnable
    // at once, and with a later tag they would be logged as ".awake" and ".onEnable".
    template <class T = Recorder> T* make(const std::string& tag, Transform* parent = nullptr, bool active = true) {
        SceneObject* o = SceneObject::createDetached(tag);
        o->setActive(active);
        T* r = o->addComponent<T>();
        r->tag = tag;
        World::current().attach(o, parent);
        return r;
    }
    void frame() { engine.frame(1.0 / 60); }
    // Hands over the log and leaves it empty, so each expectation covers just the calls since the
    // previous take.
    std::vector<std::string> take() { return std::exchange(g_calls, {}); }
};

} // namespace

TEST_F(LifecycleTest, HooksRunOnceInOrderAndStartPrecedesFirstUpdate) {
    make("a");
    // Both hooks have run without a frame; start waits for the first frame, where it comes before
    // update.
    EXPECT_EQ(take(), (std::vector<std::string>{"a.awake", "a.onEnable"}));
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.start", "a.update", "a.lateUpdate"}));
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.update", "a.lateUpdate"}));
}

TEST_F(LifecycleTest, ExecutionOrderBeatsCreationOrder) {
    make<Recorder>("late");
    make<EarlyRecorder>("early");
    take();
    frame();
    // Each hook is a full pass over the components before the next hook begins: both starts come
    // before either update. Finishing one component first would give early.start, early.update.
    EXPECT_EQ(take(), (std::vector<std::string>{"early.start", "late.start", "early.update", "late.update",
                                                "early.lateUpdate", "late.lateUpdate"}));
}

TEST_F(LifecycleTest, AwakeWaitsUntilTheObjectFirstBecomesActive) {
    Recorder* r = make("sleeper", nullptr, false);
    frame();
    EXPECT_TRUE(take().empty());
    r->object()->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"sleeper.awake", "sleeper.onEnable"}));
    // Switching off and on again runs its hooks at once but never repeats awake.
    r->object()->setActive(false);
    r->object()->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"sleeper.onDisable", "sleeper.onEnable"}));
    // A disabled component is awakened but neither enabled nor updated.
    r->setEnabled(false);
    // Drops the onDisable from setEnabled, so the log shows that the frame itself calls nothing.
    // The start that is still pending is held back too.
    take();
    frame();
    EXPECT_TRUE(take().empty());
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndNullsHandles) {
    Recorder* parent = make("parent");
    Recorder* child = make("child", &parent->transform());
    Ref<Recorder> pr(parent), cr(child);
    Ref<SceneObject> po(parent->object());
    // Uses up the pending starts, so the destroy frame below holds only updates and teardown.
    frame();
    take();
    destroy(parent->object());
    EXPECT_TRUE(pr && cr) << "still alive until the frame ends";
    frame(); // parent and child still update in the frame of the destroy call
    auto calls = take();
    // Teardown goes from child to parent, and each object gets onDisable before onDestroy. The
    // child can therefore still reach its parent in its last hooks.
    std::vector<std::string> expected{"parent.update", "child.update", "parent.lateUpdate", "child.lateUpdate",
                                      "child.onDisable", "child.onDestroy", "parent.onDisable", "parent.onDestroy"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(pr);
    EXPECT_FALSE(cr);
    EXPECT_FALSE(po);
    // A further frame shows that no destroyed component is still in an update pass.
    frame();
    EXPECT_TRUE(take().empty());
}

TEST_F(LifecycleTest, DestroyImmediateInsideUpdateIsSafe) {
    // Holds its target through a Ref, so once the victim is destroyed get() gives null and later
    // updates do nothing.
    struct Killer : Component {
        Ref<SceneObject> victim;
        void update() override {
            if (auto* v = victim.get()) destroyImmediate(v);
        }
    };
    Recorder* victim = make("victim");
    SceneObject* k = SceneObject::create("killer");
    // The killer runs first (creation serial), so the victim's slot is emptied mid-pass.
    World::current().destroyImmediate(victim->object());
    // Discards the hooks of the first victim, which was destroyed outside a pass; the count below
    // concerns victim2 alone.
    take();
    Recorder* v2 = make("victim2");
    k->addComponent<Killer>()->victim = v2->object();
    frame();
    // The second frame updates the killer with a null handle. The single onDestroy counted below
    // shows that the victim was not torn down twice.
    frame();
    auto calls = take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "victim2.onDestroy"), 1);
    // The Killer is the one component left, so neither victim is still counted.
    EXPECT_EQ(World::current().liveComponentCount(), 1u);
}

TEST_F(LifecycleTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    struct Pointer : Component {
        Ref<SceneObject> inner, outer;
        int value = 0;
        static void reflect(ComponentReflector& r) {
            r.field("inner", &Pointer::inner).field("outer", &Pointer::outer).field("value", &Pointer::value);
        }
    };
    static ComponentRegistrar<Pointer> reg("LifecycleTestPointer", 0);
    SceneObject* outside = SceneObject::create("outside");
    SceneObject* tmpl = SceneObject::createDetached("tmpl");
    SceneObject* child = SceneObject::createDetached("child");
    child->transform().setParent(&tmpl->transform(), false);
    child->transform().setLocalPosition({1, 2, 3});
    auto* p = tmpl->addComponent<Pointer>();
    // One reference points inside the copied tree and one outside it, which covers both cases: the
    // first must be redirected to the copied child, the second must be kept as it is.
    p->inner = child;
    p->outer = outside;
    p->value = 7;

    SceneObject* copy = instantiate(tmpl);
    auto* cp = copy->getComponent<Pointer>();
    ASSERT_TRUE(cp);
    EXPECT_EQ(cp->value, 7);
    ASSERT_TRUE(cp->inner);
    EXPECT_NE(cp->inner.get(), child) << "inner references point into the copy";
    EXPECT_EQ(cp->inner->transform().parent(), &copy->transform());
    EXPECT_EQ(cp->inner->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(cp->outer.get(), outside) << "outer references stay";
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_FALSE(tmpl->activeInHierarchy()) << "templates are never live";
    // The template was created detached and never attached to a world, so the test deletes it
    // itself.
    delete tmpl;
}

TEST_F(LifecycleTest, TransformParentingKeepsWorldPose) {
    SceneObject* a = SceneObject::create("a");
    SceneObject* b = SceneObject::create("b");
    a->transform().setPositionAndRotation({10, 0, 0}, Quat::euler(0, 90, 0));
    a->transform().setLocalScale({2, 2, 2});
    b->transform().setPosition({10, 0, 5});
    // Passing true keeps the world pose: b stays at (10, 0, 5) and its local pose is worked out
    // from the parent's position, rotation and scale.
    b->transform().setParent(&a->transform(), true);
    Vec3 p = b->transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    Vec3 lp = b->transform().localPosition();
    EXPECT_NEAR(lp.x, -2.5f, 1e-4); // 5 m along world +Z is local -X under a 90 degree yaw, halved by scale
    // The offset from parent to child is (0, 0, 5) in world space, so moving the parent from x =
    // 10 to 0 brings the child's x to 0 as well.
    a->transform().setPosition({0, 0, 0});
    EXPECT_NEAR(b->transform().position().x, 0, 1e-4) << "children follow their parent";
    // Passing false keeps the local numbers, which now count as world ones: b jumps from about (0,
    // 0, 5) to about (-2.5, 0, 0).
    b->transform().setParent(nullptr, false);
    EXPECT_EQ(b->transform().position(), lp) << "without keepWorldPose the local pose stays";
}

TEST(EngineShutdown, OnDestroyStillReachesTheEngine) {
    // Records whether the engine and its clock can still be reached from onDestroy while the
    // engine is being destroyed.
    struct Reaches : Component {
        bool* reached;
        void onDestroy() override { *reached = Engine::exists() && eng::time().frameCount == 1; }
    };
    // Declared outside the block because onDestroy writes through the pointer while the engine
    // goes out of scope.
    bool reached = false;
    {
        Engine engine{EngineConfig{}};
        SceneObject* keeper = SceneObject::create("keeper");
        // Places the object in the persistent scene, so the check covers the teardown of objects
        // that outlive scene loads.
        dontDestroyOnLoad(keeper);
        keeper->addComponent<Reaches>()->reached = &reached;
        // Brings frameCount to exactly 1, the value the hook compares with.
        engine.frame(1.0 / 60);
    }
    EXPECT_TRUE(reached);
}
