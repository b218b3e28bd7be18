#pragma once
// Every analytics event the game sends, with its parameters in the order the services receive them.
// The owners of the moments (level controller, ads manager, shop, rate-us window, A/B tests) call
// these; nothing here waits for a service or changes game state.
#include <string>

namespace tb::events {

// What the level events say about the level being played (the level controller fills it).
struct LevelDescriptors {
    std::string progressionName; // "LEVEL12"
    std::string eventName;       // "level_3"
    int number = 0;              // the layout's one-based index
    int count = 0;               // levels started so far
    int loop = 0;
    int time = 0;     // whole seconds of play
    int progress = 0; // 0..100
    int revives = 0;
};

// 1 when the device reports any network reachability, else 0.
int connectionFlag();

// Progression start and "level_start", then a flush.
void levelStart(const LevelDescriptors& level);
// Progression complete ("win", "skip") or fail ("lose", "restart"), then "level_finish" and a flush.
void levelFinish(const LevelDescriptors& level, const char* result);

// The advert events; `adType` is "interstitial", "rewarded" or "banner".
void videoAdsAvailable(const std::string& adType, const std::string& placement, bool ready);
void videoAdsStarted(const std::string& adType, const std::string& placement);
// `result`: "watched" or "cancel".
void videoAdsWatch(const std::string& adType, const std::string& placement, const char* result);

// The rate-us window closing with `stars` selected (0..5).
void rateUs(int stars);

// A shop unlock that players chose or were given: the design event for the item's kind, then
// "skin_unlock". An empty `unlockType` means "specific_achievement"; random unlocks pass
// "random_currency".
void skinUnlock(const std::string& itemName, const std::string& unlockType);
// The two halves of skinUnlock: an unlock of a name that no shop slot carries still reports
// "skin_unlock", without the design event.
void shopDesignEvent(const std::string& itemName);
void skinUnlockEvent(const std::string& itemName, const std::string& unlockType);
// "shop_background", "shop_floatobj" or "shop_skin".
const char* shopDesignEventName(const std::string& itemName);
// "hero", "hat", "enemy" or "".
const char* skinType(const std::string& itemName);

// The build version of a test group: `baseVersion` "." group index + 1 ("8.8.2" for index 1).
std::string buildVersion(const std::string& baseVersion, int abGroupIndex);
// Makes buildVersion() the version every later progression event carries.
void configureBuild(const std::string& baseVersion, int abGroupIndex);

} // namespace tb::events
