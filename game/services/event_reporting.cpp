/*
 * Translates game moments into analytics calls on two services. Progression analytics receives
 * level status, shop design events and the build version; event analytics receives named events
 * with parameters. Level start and finish go to both and flush the event service, while the
 * advert, rating and skin events are left to its own sending. The functions keep no state, so
 * callers pass in everything except the network state.
 */
#include "game/services/event_reporting.h"
#include "engine/services/services.h"

namespace tb::events {

int connectionFlag() {
    return eng::appServices().internetReachability() != eng::NetworkReachability::NotReachable ? 1 : 0;
}

void levelStart(const LevelDescriptors& level) {
    eng::progressionAnalytics().progressionEvent(eng::ProgressionStatus::Start, level.progressionName);
    eng::EventParams p;
    p.add("level_number", level.number)
        .add("level_name", level.eventName)
        .add("level_count", level.count)
        .add("level_loop", level.loop);
    eng::eventAnalytics().reportEvent("level_start", p);
    eng::eventAnalytics().flush();
}

void levelFinish(const LevelDescriptors& level, const char* result) {
    const std::string r = result;
    // A skipped level counts as complete for progression analytics, while the event below keeps
    // the original word. Any other result, such as "lose", is recorded as a failure. Holding the
    // result as a string makes these comparisons by text, not by pointer.
    const bool completed = r == "win" || r == "skip";
    eng::progressionAnalytics().progressionEvent(
        completed ? eng::ProgressionStatus::Complete : eng::ProgressionStatus::Fail, level.progressionName);
    eng::EventParams p;
    p.add("level_number", level.number)
        .add("result", r)
        .add("level_name", level.eventName)
        .add("level_count", level.count)
        .add("level_loop", level.loop)
        .add("time", level.time)
        .add("progress", level.progress)
        .add("continue", level.revives);
    eng::eventAnalytics().reportEvent("level_finish", p);
    eng::eventAnalytics().flush();
}

namespace {
// Shared by the three advert events, so they carry the same parameters. The connection flag is
// read at the moment of reporting, 1 for any reachable network and 0 for none.
void adEvent(const char* name, const std::string& adType, const std::string& placement, const char* result) {
    eng::EventParams p;
    p.add("ad_type", adType)
        .add("placement", placement)
        .add("result", result)
        .add("connection", connectionFlag());
    eng::eventAnalytics().reportEvent(name, p);
}
} // namespace

void videoAdsAvailable(const std::string& adType, const std::string& placement, bool ready) {
    adEvent("video_ads_available", adType, placement, ready ? "success" : "not_available");
}

void videoAdsStarted(const std::string& adType, const std::string& placement) {
    adEvent("video_ads_started", adType, placement, "start");
}

void videoAdsWatch(const std::string& adType, const std::string& placement, const char* result) {
    adEvent("video_ads_watch", adType, placement, result);
}

void rateUs(int stars) {
    eng::EventParams p;
    p.add("show_reason", "new_player").add("rate_result", stars);
    eng::eventAnalytics().reportEvent("rate_us", p);
}

// Matches the marker anywhere in the name, and names with neither marker count as skins: "bgitem3"
// gives "shop_background", "hat2" gives "shop_skin".
const char* shopDesignEventName(const std::string& itemName) {
    if (itemName.find("bgitem") != std::string::npos) return "shop_background";
    if (itemName.find("floatitem") != std::string::npos) return "shop_floatobj";
    return "shop_skin";
}

// Matches only the start of the name, unlike shopDesignEventName(). "item4" is a hero skin, but
// "bgitem3" contains "item" without starting with it and gets an empty type.
const char* skinType(const std::string& itemName) {
    if (itemName.starts_with("item")) return "hero";
    if (itemName.starts_with("hat")) return "hat";
    if (itemName.starts_with("enemy")) return "enemy";
    return "";
}

// One unlock is reported to both services; the two halves can also be sent separately.
void skinUnlock(const std::string& itemName, const std::string& unlockType) {
    shopDesignEvent(itemName);
    skinUnlockEvent(itemName, unlockType);
}

void shopDesignEvent(const std::string& itemName) {
    eng::progressionAnalytics().designEvent(shopDesignEventName(itemName));
}

void skinUnlockEvent(const std::string& itemName, const std::string& unlockType) {
    eng::EventParams p;
    p.add("skin_name", itemName)
        .add("skin_type", skinType(itemName))
        .add("skin_rarity", "common")
        .add("unlock_type", unlockType.empty() ? std::string("specific_achievement") : unlockType);
    // An empty unlock type has been replaced by "specific_achievement" at this point, so the
    // parameter is filled in either way.
    eng::eventAnalytics().reportEvent("skin_unlock", p);
}

// Groups are stored from 0 but reported from 1, so index 0 on base "8.8" gives "8.8.1".
// ABTest::trackingVersion() uses this too, which keeps it in the same format as the configured
// build.
std::string buildVersion(const std::string& baseVersion, int abGroupIndex) {
    return baseVersion + "." + std::to_string(abGroupIndex + 1);
}

void configureBuild(const std::string& baseVersion, int abGroupIndex) {
    eng::progressionAnalytics().configureBuild(buildVersion(baseVersion, abGroupIndex));
}

} // namespace tb::events
