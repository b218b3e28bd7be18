#pragma once
// Splits players into test groups. Each player is drawn once, at random, into one of the authored
// groups and keeps it across launches; the group's index goes into the build version the
// progression analytics carry, so results compare per group. A change of the test version wipes
// every saved value, so every player of a new test starts fresh.
//
// A component of the level scene: the first instance of a run is the live manager and survives
// every scene load; the copies later loads create remove themselves. It starts up before the
// settings object, so the wipe happens before anything reads saved data.
//
// Saved keys: "LastABTestVer" (string, the test version of the last start), "ABTestIdx" (int, the
// group index).
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <string>
#include <vector>

namespace tb {

struct ABTestSetting {
    // Levels of this group are played without aim mode even when their layout asks for it.
    bool ignoreAimMode = false;

    static void reflect(eng::Reflector<ABTestSetting>& r);
};

class ABTest : public eng::Component {
public:
    // Before the settings object (-1000): the wipe precedes every read of saved data.
    static constexpr int kExecutionOrder = -1100;
    static constexpr const char* kLastVersionKey = "LastABTestVer";
    static constexpr const char* kGroupKey = "ABTestIdx";

    // Editor-set fields.
    std::string ABTestVersion = "1.0.0";
    std::string baseAnalyticsVersion = "8.8";
    std::vector<ABTestSetting> ABTestSettings; // the groups, never empty

    int curABTestID = 0; // the player's group, zero-based

    // True until the first manager of the run starts.
    static bool& isFirstRun() { return *s_isFirstRun; }

    static ABTest* instance() { return s_instance->get(); }
    static bool active() { return instance() != nullptr; }
    // The live manager's group; null without one.
    static const ABTestSetting* curABTestSetting();
    // The base analytics version, "." and the group index + 1 ("8.8.2" for index 1); empty
    // without a live manager.
    static std::string trackingVersion();

    // Wipes the store and moves to the next group, back to the first after the last. The build
    // version reported at start-up stays until the next launch.
    void nextABTest();

    void awake() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);

private:
    void assignGroup();

    static inline PerRun<eng::Ref<ABTest>> s_instance;
    static inline PerRun<bool> s_isFirstRun{true};
};

} // namespace tb
