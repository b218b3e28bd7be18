/*
 * Settles which test group the player belongs to and makes the analytics build version carry it.
 * At start-up the surviving manager wipes the store if the test version changed, then, on the
 * first start of the run, restores or draws the group and configures the build with it. Other code
 * reads the choice through the static accessors, which answer null or empty without a manager.
 */
#include "game/services/ab_test.h"
#include "engine/content/reflection.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/scene/world.h"
#include "engine/services/services.h"
#include "game/services/event_reporting.h"

namespace tb {

void ABTestSetting::reflect(eng::Reflector<ABTestSetting>& r) {
    r.field("ignoreAimMode", &ABTestSetting::ignoreAimMode);
}

ENG_COMPONENT(ABTest, ABTest::kExecutionOrder);

const ABTestSetting* ABTest::curABTestSetting() {
    ABTest* m = instance();
    return m ? &m->ABTestSettings[size_t(m->curABTestID)] : nullptr;
}

std::string ABTest::trackingVersion() {
    ABTest* m = instance();
    return m ? events::buildVersion(m->baseAnalyticsVersion, m->curABTestID) : std::string();
}

void ABTest::awake() {
    if (active()) {
        eng::destroy(object());
        return;
    }
    s_instance->reset(this);
    eng::KeyValueStore& store = eng::store();
    // A store without the version key is left as it is; only a key holding another version
    // triggers the wipe. The current version is written afterwards, since the wipe would remove it
    // too.
    if (store.hasKey(kLastVersionKey) && store.getString(kLastVersionKey) != ABTestVersion) store.deleteAll();
    store.setString(kLastVersionKey, ABTestVersion);
    store.save();
    eng::dontDestroyOnLoad(object());

    if (isFirstRun()) {
        isFirstRun() = false;
        assignGroup();
        events::configureBuild(baseAnalyticsVersion, curABTestID);
    }
}

void ABTest::assignGroup() {
    eng::KeyValueStore& store = eng::store();
    const int groups = int(ABTestSettings.size());
    if (store.hasKey(kGroupKey)) {
        curABTestID = store.getInt(kGroupKey);
        // An index in range is kept; a negative one, or 3 when there are three groups, falls
        // through to a new draw.
        if (curABTestID >= 0 && curABTestID < groups) return;
        // A build with fewer groups than the saved index: the player is drawn again.
        eng::log::warning("ABTest: saved group %d is not among the %d groups; drawing a new one", curABTestID,
                          groups);
    }
    curABTestID = eng::random().range(0, groups);
    store.setInt(kGroupKey, curABTestID);
    store.save();
}

void ABTest::nextABTest() {
    eng::KeyValueStore& store = eng::store();
    // This also removes the version key. awake() wipes only when that key exists and differs, so
    // the group saved below survives the next launch. With three groups, index 2 wraps to 0.
    store.deleteAll();
    curABTestID = (curABTestID + 1) % int(ABTestSettings.size());
    store.setInt(kGroupKey, curABTestID);
    store.save();
}

void ABTest::onDestroy() {
    // A duplicate removed in awake() never took the slot, so its destruction must leave the live
    // manager registered.
    if (s_instance->get() == this) s_instance->reset();
}

void ABTest::reflect(eng::ComponentReflector& r) {
    r.field("ABTestVersion", &ABTest::ABTestVersion)
        .field("baseAnalyticsVersion", &ABTest::baseAnalyticsVersion)
        .field("ABTestSettings", &ABTest::ABTestSettings)
        .nonEmpty();
}

} // namespace tb
