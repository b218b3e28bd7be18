/*
 * Flies a sum of diamonds to the counter as a row of coins. flyMoney splits the amount with
 * coinShare and gives each coin its scale and path tweens; the end of the path pays that coin's
 * share through payFromBank. landFlyingMoney completes those same tweens, so an early landing pays
 * in the same way.
 */
#include "game/ui/fly_money.h"
#include "engine/loop/engine.h"
#include "engine/scene/scene_object.h"
#include "game/core/platform.h"
#include "game/core/saved_counter.h"
#include "game/settings/game_settings.h"
#include "game/ui/ui_manager.h"
#include <algorithm>

namespace tb {

int coinShare(int amount, int numCoins, int index) {
    // Guards the division below. With fewer diamonds than coins the last one carries everything: 3
    // over 5 coins gives 0, 0, 0, 0, 3.
    if (numCoins <= 0) return 0;
    const int share = amount / numCoins;
    return index == numCoins - 1 ? amount - (numCoins - 1) * share : share;
}

void payFromBank(SavedCounter& bank, int amount) {
    GameSettings::addDiamonds(amount);
    // With 5 in the bank and an amount of 7, the player still gets 7 and the bank stops at 0.
    bank.set(std::max(0, bank.get() - amount));
}

void flyMoney(eng::SceneObject* container, eng::Vec3 from, int amount, SavedCounter& bank,
              std::function<void()> onEnd) {
    UIManager* ui = UIManager::current();
    if (!container || !ui) {
        payFromBank(bank, amount);
        if (onEnd) onEnd();
        return;
    }
    const std::vector<eng::Transform*>& coins = container->transform().children();
    // With no coins the loop is skipped, and onEnd still follows after 0.3 s.
    const int n = int(coins.size());
    // No coin to carry them: the diamonds are not lost for it.
    if (n == 0) payFromBank(bank, amount);
    container->setActive(true);
    const eng::Vec3 to = ui->getDiamandsTfPos();
    const eng::Vec3 middle = (from + to) * 0.5f;
    float start = 0, lastLanding = 0;
    for (int i = 0; i < n; ++i) {
        eng::Transform& t = *coins[size_t(i)];
        eng::SceneObject* coin = t.object();
        coin->setActive(true);
        t.setPosition(from);
        // Read from the coin itself, so the coin must be at rest here; its landing restores this
        // scale for the next flight.
        const eng::Vec3 scale = t.localScale();
        t.setLocalScale(scale * 0.01f);
        const float r = eng::random().range(0.8f, 1.1f);
        // Growing and shrinking take half of r each, so the coin is at full size midway and tiny
        // as the path ends.
        eng::tweens().scale(t, scale, r * 0.5f).setDelay(start).setEase(eng::Ease::OutQuad);
        eng::tweens().scale(t, scale * 0.01f, r * 0.5f).setDelay(start + r * 0.5f).setEase(eng::Ease::InQuad);
        const eng::Vec3 bend(eng::random().range(-30.0f, 30.0f), eng::random().range(-30.0f, 30.0f), 0);
        const eng::Vec3 points[] = {middle + bend, to};
        eng::Ref<eng::SceneObject> ref(coin);
        const int share = coinShare(amount, n, i);
        SavedCounter* paidFrom = &bank;
        eng::tweens()
            .movePath(t, points, r)
            .setDelay(start)
            .setEase(eng::Ease::InOutQuad)
            .onStart([] { eng::audio().play("diamond_fly"); })
            .onComplete([ref, scale, share, paidFrom] {
                if (!ref) return;
                // The shrink may still be running when the coin is landed early.
                eng::tweens().kill(ref.get());
                ref->setActive(false);
                ref->transform().setLocalScale(scale);
                payFromBank(*paidFrom, share);
                // The counter's pulse sounds the landing.
                UIManager::AnimateAddDiamonds();
            });
        // A later coin can land first: one leaving at 0 with r 1.1 lands at 1.1, the next leaving
        // at 0.05 with r 0.8 lands at 0.85. Hence the maximum.
        lastLanding = std::max(lastLanding, start + r);
        start += eng::random().range(0.05f, 0.07f);
    }
    if (onEnd)
        eng::tweens().delayedCall(lastLanding + 0.3f, std::move(onEnd)).setUpdate(eng::TweenUpdate::Real);
}

void landFlyingMoney(eng::SceneObject* container) {
    if (!container) return;
    for (eng::Transform* t : container->transform().children())
        eng::tweens().kill(t->object(), true);
}

} // namespace tb
