/*
 * Progress towards an item is kept in saved counters, and the free functions below work on the
 * button, screen or live shop at hand. changeItem() ends one round of progress: it clears the
 * score, steps the target and draws another locked item. Button animations run in two stages, a
 * delayed call that waits under one tween target and a scale tween on the button itself, so hiding
 * a button can treat them differently. Unlocking and selecting are left to Shop.
 */
#include "game/ui/reward_screen_parts.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "game/core/platform.h"
#include "game/services/api_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include "game/ui/shop.h"
#include <algorithm>
#include <cstdint>

namespace tb {

namespace {
// Falls back to 0 for a missing config or an empty list, so the clamps below always get a valid
// range.
int lastScoreIndex() {
    const GameSettings* s = GameSettings::config();
    return s && !s->WIN_FS_SCORES.empty() ? int(s->WIN_FS_SCORES.size()) - 1 : 0;
}

std::string pickItem(const std::vector<std::string>& items) {
    return items.empty() ? std::string() : items[size_t(eng::random().range(0, int(items.size())))];
}

// Waiting pop-ins and pop-outs wait on the button's Button component, so that hiding the button at
// once can drop them without ending the scale animation of its scene object.
const eng::Object* waitKey(eng::SceneObject* btn) {
    const eng::Button* b = btn->getComponent<eng::Button>();
    return b ? static_cast<const eng::Object*>(b) : btn;
}

// After the wait the same function is called again with a delay of 0, which takes its immediate
// path. The Ref is captured because the button may be destroyed in the meantime.
void afterRealDelay(float delay, eng::SceneObject* btn, void (*animate)(eng::SceneObject*, float)) {
    eng::Ref<eng::SceneObject> ref(btn);
    eng::tweens()
        .delayedCall(delay,
                     [ref, animate] {
                         if (ref) animate(ref.get(), 0);
                     })
        .setTarget(waitKey(btn))
        .setUpdate(eng::TweenUpdate::Real);
}
} // namespace

// --- Saved progress --------------------------------------------------------------------------------

std::string RewardProgress::curItem() {
    if (m_item.empty()) {
        m_item = eng::store().getString(m_keys.item);
        if (m_item.empty()) setCurItem(pickItem(lockedRewardItems()));
    }
    return m_item;
}

void RewardProgress::setCurItem(const std::string& name) {
    m_item = name;
    eng::store().setString(m_keys.item, name);
    eng::store().save();
}

void RewardProgress::addLevelScore(int score) { m_collectedScore.add(score); }

int RewardProgress::curScoreIndex() {
    // If 4 was saved and the list now has 3 targets, 4 becomes 2 and is written back; an index in
    // range costs no write.
    const int v = m_scoreIndex.get();
    const int clamped = std::clamp(v, 0, lastScoreIndex());
    if (clamped != v) m_scoreIndex.set(clamped);
    return clamped;
}

int RewardProgress::targetScore() {
    const GameSettings* s = GameSettings::config();
    if (!s || s->WIN_FS_SCORES.empty()) return 1;
    // A target of 0 or less would divide by zero: it takes a single point.
    return std::max(1, s->WIN_FS_SCORES[size_t(curScoreIndex())]);
}

void RewardProgress::changeItem() {
    m_score.set(0);
    // With 3 targets the index goes 0, 1, 2 and then stays at 2.
    m_scoreIndex.set(std::clamp(curScoreIndex() + 1, 0, lastScoreIndex()));
    std::vector<std::string> items = lockedRewardItems();
    const std::string was = curItem();
    if (items.size() > 1) std::erase(items, was);
    setCurItem(pickItem(items));
}

std::vector<std::string> lockedRewardItems() {
    const Shop* shop = Shop::current();
    return shop ? shop->getAllLockedItems(true) : std::vector<std::string>{};
}

// --- Buttons -----------------------------------------------------------------------------------------

void animateShowBtn(eng::SceneObject* btn, float delay) {
    // Tested again when a delayed call comes back, so a button shown during the wait is not popped
    // in a second time.
    if (!btn || btn->activeSelf()) return;
    if (delay > 0) return afterRealDelay(delay, btn, &animateShowBtn);
    eng::tweens().complete(btn);
    btn->setActive(true);
    eng::Transform& t = btn->transform();
    const eng::Vec3 scale = t.localScale();
    t.setLocalScale(eng::Vec3::one() * 0.01f);
    eng::tweens().scale(t, scale, 0.3f).setEase(eng::Ease::OutBack);
}

void animateHideBtn(eng::SceneObject* btn, float delay) {
    if (!btn) return;
    if (delay > 0) return afterRealDelay(delay, btn, &animateHideBtn);
    eng::Ref<eng::SceneObject> ref(btn);
    // Ending a running pop-in first brings the button to its full scale. Otherwise a scale caught
    // at 0.4 would be the one restored after hiding, and later pop-ins would stop there.
    eng::tweens().complete(btn);
    eng::Transform& t = btn->transform();
    const eng::Vec3 scale = t.localScale();
    eng::tweens()
        .scale(t, eng::Vec3::one() * 0.01f, 0.3f)
        .setEase(eng::Ease::InBack)
        .onComplete([ref, scale] {
            if (!ref) return;
            // The next pop-in takes the scale it finds as its goal, so the button must not be left
            // at 0.01.
            ref->transform().setLocalScale(scale);
            ref->setActive(false);
        });
}

void hideBtnAtOnce(eng::SceneObject* btn) {
    if (!btn) return;
    // Waiting calls are killed so that none shows the button later, while a running pop-out is
    // completed so that it still restores the scale.
    eng::tweens().kill(waitKey(btn));
    eng::tweens().complete(btn);
    btn->setActive(false);
}

void moveFarAway(eng::SceneObject* obj) {
    if (!obj) return;
    eng::Transform& t = obj->transform();
    t.setPosition(eng::Vec3(8888888, t.position().y, t.position().z));
}

void setButtonsOn(const std::vector<eng::Ref<eng::Button>>& buttons, bool on) {
    for (const eng::Ref<eng::Button>& b : buttons)
        if (b) b->interactable = on;
}

std::vector<eng::Ref<eng::Button>> allButtonsBelow(eng::SceneObject* screen) {
    std::vector<eng::Ref<eng::Button>> out;
    for (eng::Button* b : screen->getComponentsInChildren<eng::Button>(true))
        out.emplace_back(b);
    return out;
}

// --- Adverts and items ------------------------------------------------------------------------------

bool rewardedAdReady() { return APIManager::active() && APIManager::IsRewardedAdReady(); }

void showRewardedAd(const std::string& placement, std::function<void()> onReward,
                    std::function<void()> onFail) {
    // onFail is copied, not moved, because it is needed again below when no advert was shown.
    const bool shown = APIManager::ShowRewardedAd(std::move(onReward), onFail,
                                                  placement.empty() ? "get_shop_entry" : placement);
    if (!shown && onFail) onFail();
}

void takeRewardItem(const std::string& name, bool& unlocked, bool addRewardWatched) {
    Shop* shop = Shop::current();
    // The caller's flag stays untouched here, so a later call can still unlock the item.
    if (!shop) return;
    if (!unlocked) {
        unlocked = true;
        shop->unlockItem(name, true, "specific_achievement", addRewardWatched);
    } else {
        shop->setItemInUse(name);
    }
}

void closeRewardScreenLater(float seconds) {
    // onFSClose is looked up when the delay ends, not when it is scheduled.
    eng::tweens()
        .delayedCall(seconds, [] { LevelLinks::call(LevelLinks::get().onFSClose); })
        .setUpdate(eng::TweenUpdate::Real);
}

} // namespace tb
