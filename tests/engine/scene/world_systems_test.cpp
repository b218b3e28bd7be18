// Subsystems reached through the world: what the engine context provides, and when it stops.
#include "engine/loop/engine.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {
// Gauge and Dial have the same layout, so only the type itself can tell their slots apart.
struct Gauge {
    int value = 0;
};
struct Dial {
    int value = 0;
};
} // namespace

TEST(WorldSystems, EachTypeHasItsOwnSlotUntilWithdrawn) {
    World world;
    Gauge gauge;
    Dial dial;
    EXPECT_EQ(world.system<Gauge>(), nullptr);
    // The world hands back this same address, so the provider has to keep the object alive until
    // it is withdrawn.
    world.provide(&gauge);
    EXPECT_EQ(world.system<Gauge>(), &gauge);
    EXPECT_EQ(world.system<const Gauge>(), &gauge) << "a read-only view shares the slot";
    EXPECT_EQ(world.system<Dial>(), nullptr) << "another type never answers from this slot";
    world.provide(&dial);
    // Providing null empties one slot and leaves the others. The type is spelled out because
    // nullptr gives nothing to deduce it from.
    world.provide<Gauge>(nullptr);
    EXPECT_EQ(world.system<Gauge>(), nullptr);
    EXPECT_EQ(world.system<Dial>(), &dial);
    world.withdrawSystems();
    EXPECT_EQ(world.system<Dial>(), nullptr);
}

TEST(WorldSystems, TheEngineProvidesItsSubsystemsAndOneScreenWhileItRuns) {
    {
        Engine engine{EngineConfig{}};
        EXPECT_EQ(liveSystem<PhysicsWorld>(), &engine.physics);
        EXPECT_EQ(liveSystem<EventSystem>(), &engine.ui);
        EXPECT_EQ(liveSystem<Content>(), &engine.content);
        EXPECT_EQ(liveSystem<const Time>(), &engine.time);
        engine.input.setScreen(720, 1280, 320);
        EXPECT_EQ(&liveScreen(), &engine.input.screen());
        EXPECT_FLOAT_EQ(liveScreen().aspect(), 720.0f / 1280.0f);
        EXPECT_EQ(appServices().screenWidth(), 720) << "the app services read the same screen";
        // With a height of 0 the aspect comes out as if the height were 1: 800 / 1 = 800, not a
        // division by zero.
        engine.input.setScreen(800, 0, 0);
        EXPECT_FLOAT_EQ(liveScreen().aspect(), 800.0f) << "a minimised screen stays finite";
    }
    // Once the engine is gone the lookup gives null, while liveScreen still returns a usable
    // screen.
    EXPECT_EQ(liveSystem<PhysicsWorld>(), nullptr);
    EXPECT_EQ(liveScreen().width, 1080) << "without an engine, the default portrait screen";
    EXPECT_EQ(liveScreen().height, 1920);
}
