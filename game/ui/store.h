#pragma once
// A page of the shop: its slots, its offers, its sub-pages side by side (children "SubStore1",
// "SubStore2", ...) of which one shows, and the slide in and out when the page changes.
//
// Stores of the same `storeGroup` (other than -1) share one item in use. Items of an `unsellable`
// store are not sold in the shop; the reward screens give them away.
#include "engine/core/schema_fwd.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include <string>
#include <vector>

namespace tb {

class Slot;

class Store : public eng::Component {
public:
    static constexpr int kMaxSubStores = 99;
    static constexpr float kPageSlideOffset = 1400;

    // Authored.
    bool unsellable = false;
    int storeGroup = -1;
    // The offers of the second button layout.
    bool hasUnlockRandomByReward = false;
    bool hasMoneyByReward = false;
    int numMoneyPerReward = 200;
    bool hasUnlockRandomMoney = false;
    int unlockByMoneyPrice = 500;
    int unlockByMoneyPriceAdd = 50;
    // Distance between neighbouring sub-pages; it must match the width of one.
    float subSoresOffsetX = 1400;

    // Run-time.
    std::vector<eng::Ref<Slot>> slots;
    eng::Vec3 initPos;
    std::vector<eng::Ref<eng::SceneObject>> subStores;
    int curActiveSubStore = 0;
    bool isActive = true;
    bool isSwitchStoreAnim = false;

    // Diamond purchases made in this store, loaded from "NumUnlocks_" + the store's name.
    int numUnlocksByMoney();
    void addUnlockByMoney();
    int getUnlockByMoneyPrice() { return unlockByMoneyPrice + unlockByMoneyPriceAdd * numUnlocksByMoney(); }

    bool hasSubstores() const { return subStores.size() > 1; }
    bool hasPrevSubstore() const { return hasSubstores() && curActiveSubStore > 0; }
    bool hasNextSubstore() const { return hasSubstores() && curActiveSubStore < int(subStores.size()) - 1; }

    void setActive(bool value, bool animate);
    void switchNextSubStore(bool animate);
    void switchPrevSubStore(bool animate);
    // Jumps to the sub-page without animation.
    void setActiveSubstore(int substoreIdx);
    void updateSubstoresVisible();
    // Whether the item's slot is on the sub-page now shown (always, without sub-pages).
    bool doItemBelongsCurSubStore(const std::string& itemName) const;

    void awake() override;
    static void reflect(eng::ComponentReflector& r);

private:
    // Moves every sub-page by `dx` along x, sliding when animated.
    void shiftSubStores(float dx, bool animate, int shownBefore);
    int m_numUnlocksByMoney = 0;
};

} // namespace tb
