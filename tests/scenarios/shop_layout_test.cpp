// The shipped shop laid out on a tall phone (19.5:9, and the default 540 x 1170 window) and on 16:9,
// on every page, from level 2 on, where the advert banner shows at the bottom: the title, the
// diamond counter, the close button, the tabs, the page's tiles and the buttons shown are all on
// screen, no two of them overlap and none lies under the banner, and no band across the screen
// taller than an eighth of it is left empty (the tiles sat mid-screen with the lower half bare).
#include "../support/phone_screens.h"
#include "../support/shipped_level.h"
#include "engine/services/services.h"
#include "engine/ui/rect_transform.h"
#include "game/core/scene_object_helper.h"
#include "game/ui/shop.h"
#include "game/ui/store.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class ShopLayout : public ::testing::TestWithParam<PhoneScreen> {};

struct Element {
    std::string name;
    eng::Rect rect;
};

// What the open shop shows of its active page.
std::vector<Element> shownElements(tb::Shop& shop) {
    std::vector<eng::SceneObject*> parts;
    eng::SceneObject* main = tb::SceneObjectHelper::getChildByName(shop.object(), "MainCont");
    for (const char* name : {"Title", "Money"})
        parts.push_back(tb::SceneObjectHelper::getChildByName(main, name));
    for (const char* parent : {"Tabs", "UI"})
        for (eng::Transform* t : tb::SceneObjectHelper::getChildByName(main, parent)->transform().children())
            parts.push_back(t->object());
    // The page: the tiles of its sub-pages and whatever else it shows.
    for (eng::Transform* t : shop.activeStore->transform().children())
        if (t->object()->name.starts_with("SubStore"))
            for (eng::Transform* tile : t->children())
                parts.push_back(tile->object());
        else
            parts.push_back(t->object());
    std::vector<Element> out;
    for (eng::SceneObject* o : parts)
        if (o && o->activeInHierarchy())
            out.push_back({o->name, o->getComponent<eng::RectTransform>()->screenRect()});
    return out;
}

TEST_P(ShopLayout, EveryPageFillsTheScreenWithoutOverlapsOrCuts) {
    const PhoneScreen screen = GetParam();
    const float w = float(screen.width), h = float(screen.height);
    ShippedLevel level;
    ASSERT_TRUE(loadOnPhone(level, screen, 2)); // the banner shows from level 2 on
    level.seconds(1.5);                         // the banner has loaded
    const std::optional<eng::BannerState> banner = eng::ads().banner();
    ASSERT_TRUE(banner && banner->visible && banner->loaded);
    tb::Shop::Open(false);
    tb::Shop& shop = *tb::Shop::current();

    for (const eng::Ref<tb::Store>& store : shop.stores) {
        shop.setActiveStore(store.get(), false);
        level.seconds(0.1);
        const std::string page = store->object()->name + " at " + std::to_string(screen.width) + "x" +
                                 std::to_string(screen.height);
        std::vector<Element> shown = shownElements(shop);
        shown.push_back({"the banner", banner->screenRect(w, h)});
        for (const Element& e : shown) {
            const eng::Vec2 lo = e.rect.min(), hi = e.rect.max();
            EXPECT_TRUE(lo.x >= -0.5f && lo.y >= -0.5f && hi.x <= w + 0.5f && hi.y <= h + 0.5f)
                << e.name << " is cut off on " << page;
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const eng::Vec2 o = overlapOf(shown[i].rect, shown[j].rect);
                EXPECT_FALSE(o.x > 0.5f && o.y > 0.5f)
                    << shown[i].name << " and " << shown[j].name << " overlap on " << page;
            }

        // The empty bands: from the top of the screen down, between what is shown, to the bottom.
        std::vector<std::pair<float, float>> spans;
        for (const Element& e : shown)
            spans.push_back({e.rect.min().y, e.rect.max().y});
        std::sort(spans.begin(), spans.end());
        float covered = 0, widest = 0;
        for (auto [lo, hi] : spans) {
            widest = std::max(widest, lo - covered);
            covered = std::max(covered, hi);
        }
        widest = std::max(widest, h - covered);
        EXPECT_LE(widest, h / 8) << "an empty band of " << widest << " px on " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, ShopLayout, phoneScreens(), phoneScreenName);

} // namespace
