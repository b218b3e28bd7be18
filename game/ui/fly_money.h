#pragma once
// Diamonds flying to the heads-up display's counter: each child of a container is one coin, and the
// coins leave one after another from a start point, arc through the middle of the way and pay
// their share as they land, each landing pulsing the counter. Each coin sounds "diamond_fly" as it
// leaves; the counter's pulse sounds its landing.
//
// The diamonds are paid out of a saved bank: a coin's share leaves the bank only as it lands in the
// counter (added to the player's diamonds first, then taken from the bank), so the diamonds owned
// plus banked never drop, whenever the game is closed.
#include "engine/math/vec.h"
#include <functional>

namespace eng {
class SceneObject;
}

namespace tb {

struct SavedCounter;

// Moves `amount` from `bank` into the player's diamonds (never taking the bank below 0).
void payFromBank(SavedCounter& bank, int amount);

// The share of coin `index` of `numCoins` in `amount`: floor(amount / numCoins), the last coin
// carrying the rest (31 over 4 coins: 7, 7, 7, 10).
int coinShare(int amount, int numCoins, int index);

// Flies `amount` out of `bank` from `from` to the counter (world positions) as the children of
// `container`, shown for the flight. Each coin grows in and shrinks away over a random 0.8 to 1.1 s on
// game time, the next leaving 0.05 to 0.07 s later; `onEnd` runs 0.3 s (real time) after the last
// landing. Without a container, a counter or coins the amount is paid at once (and `onEnd` runs at
// once without a container or counter). `bank` must outlive the flight (the screens' banks are
// class-wide).
void flyMoney(eng::SceneObject* container, eng::Vec3 from, int amount, SavedCounter& bank,
              std::function<void()> onEnd);

// Lands every coin still in the air at once, paying its share.
void landFlyingMoney(eng::SceneObject* container);

} // namespace tb
