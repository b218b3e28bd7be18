// Every name the game looks up in content exists where it is looked up: layers, children of the
// objects holding a component (screens, fighters, woodwork), objects of the level scene, and the
// states and parameters of the fighters' animators. Each lookup is a row; a feature that looks up a
// new name adds its row here.
#include "../support/shipped_level.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/content/content.h"
#include "engine/scene/world.h"
#include "game/characters/character.h"
#include "game/characters/hero.h"
#include "game/core/scene_object_helper.h"
#include "game/objects/shield_object.h"
#include "game/objects/tower.h"
#include "game/objects/tree.h"
#include "game/opponents/bot.h"
#include "game/opponents/enemy.h"
#include "game/powerups/grow_hero_trigger.h"
#include "game/settings/game_settings.h"
#include "game/ui/gift_window.h"
#include "game/ui/inform_window.h"
#include "game/ui/outcome_screens.h"
#include "game/ui/revive_screen.h"
#include "game/ui/slot.h"
#include "game/ui/ui_manager.h"
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace {

using eng::SceneObject;
using Holds = std::function<bool(const SceneObject*)>;

// Turns a component type into a runtime predicate, so rows about different components can sit in
// one table and be run by the same loop. The lambda captures nothing, and a row that needs a
// narrower choice can supply its own lambda instead.
template <class T> Holds holds() {
    return [](const SceneObject* o) { return o->getComponent<T>() != nullptr; };
}

// How the code finds the name, below the object holding the component.
enum class Find {
    Child,       // a direct child named exactly so
    ChildPrefix, // a direct child whose name begins so
    Below,       // any object below, named exactly so
};

// Runs one step of a lookup through the game's own helper, so the tests match names by the same
// rule as the code they stand for. A null result means the name was not found.
SceneObject* find(const SceneObject* o, Find how, const std::string& name) {
    switch (how) {
    case Find::Child:
        return tb::SceneObjectHelper::getChildByName(o, name);
    case Find::ChildPrefix:
        return tb::SceneObjectHelper::getChildByNamePrefix(o, name);
    case Find::Below:
        return tb::SceneObjectHelper::findInChildren(o, name);
    }
    // Reached only if the value is none of the enumerators. With no default case in the switch, a
    // compiler can still warn when a new way of finding is added and not handled here.
    return nullptr;
}

// One row covers one kind of holder and one path. Since a single way of finding applies to every
// part of the path, a lookup that mixes ways can't be written as a row and needs code of its own,
// as the shop button's badge has.
struct ChildLookup {
    const char* holder; // what the code that looks is, for the failure message
    Holds holds;
    Find how;
    std::string path; // names separated by '/': each looked up below the one before, the same way
};

// The table is built on the first call and kept for the rest of the run, so the returned reference
// stays good and nothing depends on the order in which static objects are set up.
const std::vector<ChildLookup>& childLookups() {
    static const std::vector<ChildLookup> rows = {
        // The interface manager and its screens.
        {"UIManager", holds<tb::UIManager>(), Find::Child, "PlayBtn"},
        {"UIManager", holds<tb::UIManager>(), Find::Below, "AfterRestartMenu"},
        {"UIManager", holds<tb::UIManager>(), Find::Below, "AfterRestartMenu/SkipLevelBtn"},
        {"UIManager", holds<tb::UIManager>(), Find::Below, "AfterRestartMenu/StartBiggerBtn"},
        {"UIManager", holds<tb::UIManager>(), Find::Below, "AfterRestartMenu/ShopBtn"},
        {"UIManager", holds<tb::UIManager>(), Find::Below, "DiamondsTF"},
        {"UIManager", holds<tb::UIManager>(), Find::Child, "IngameRestartBtn"},
        {"UIManager", holds<tb::UIManager>(), Find::Child, "GiantUI"},
        {"UIManager", holds<tb::UIManager>(), Find::Child, "ThrowFadeEffect"},
        {"UIManager", holds<tb::UIManager>(), Find::Child, "LevelTF"},
        {"WinScreen", holds<tb::WinScreen>(), Find::Child, "RestartBtn"},
        {"FailScreen", holds<tb::FailScreen>(), Find::Child, "RestartBtn"},
        {"ReviveScreen", holds<tb::ReviveScreen>(), Find::ChildPrefix, "ExtraBlocksBtn"},
        {"ReviveScreen", holds<tb::ReviveScreen>(), Find::ChildPrefix, "NoThanksBtn"},
        {"GiftWindow", holds<tb::GiftWindow>(), Find::Child, "Gift/ClosedGift"},
        {"GiftWindow", holds<tb::GiftWindow>(), Find::Child, "Gift/OpenedGift"},
        {"GiftWindow", holds<tb::GiftWindow>(), Find::Child, "Gift/GiftRewardDiamonds/NumTF"},
        {"GiftWindow", holds<tb::GiftWindow>(), Find::Child, "Gift/GiftRewardItems"},
        {"GiftWindow", holds<tb::GiftWindow>(), Find::Child, "GetGiftBtn"},
        {"GiftWindow", holds<tb::GiftWindow>(), Find::Child, "GetGiftBtnFree"},
        {"GiftWindow", holds<tb::GiftWindow>(), Find::Child, "NoThanksBtn"},
        {"GiftWindow", holds<tb::GiftWindow>(), Find::Child, "PickUpBtn"},
        {"GiftWindow", holds<tb::GiftWindow>(), Find::Child, "FlyMoneyCont"},
        // Fighters.
        {"Character", holds<tb::Character>(), Find::Child, "LookAtPos"},
        {"Character", holds<tb::Character>(), Find::Child, "HitColliders"},
        // Giants never catch.
        {"Enemy",
         [](const SceneObject* o) {
             // The component must be tested before its flag is read, because the predicate is run
             // on every object and most hold no such component. A giant yields false and so is
             // left out of the row, instead of failing it.
             const tb::Enemy* e = o->getComponent<tb::Enemy>();
             return e && !e->isGiant;
         },
         Find::ChildPrefix, "CatchCollider"},
        {"Hero", holds<tb::Hero>(), Find::ChildPrefix, "CatchCollider"},
        {"Hero", holds<tb::Hero>(), Find::Child, "Aim"},
        {"Bot", holds<tb::Bot>(), Find::Child, "AvatarDead"},
        // Woodwork.
        {"Tree", holds<tb::Tree>(), Find::ChildPrefix, "Trunk"},
        {"Tree", holds<tb::Tree>(), Find::ChildPrefix, "TriggerHitColliders"},
        {"Tower", holds<tb::Tower>(), Find::ChildPrefix, "BuiltState"},
        {"Tower", holds<tb::Tower>(), Find::ChildPrefix, "NotBuiltState"},
        {"ShieldObject", holds<tb::ShieldObject>(), Find::ChildPrefix, "DamageStates"},
        // Shop slots: how a slot shows itself.
        {"Slot", holds<tb::Slot>(), Find::ChildPrefix, "Select"},
        {"Slot", holds<tb::Slot>(), Find::ChildPrefix, "Unlocked"},
        {"Slot", holds<tb::Slot>(), Find::ChildPrefix, "ItemImage"},
        {"Slot", holds<tb::Slot>(), Find::ChildPrefix, "Locked"},
    };
    return rows;
}

// Roots of the level scene the controller looks up.
const char* const kSceneObjects[] = {"ThrowEffect", "StartBiggerEffect", "GiantHitEffect"};

// Notices the code shows by identifier.
const char* const kInformIDs[] = {"CriticalHitWindow"};

// A name counts as present when its layer index is 0 or more.
const char* const kLayers[] = {
    "Character",         "Floor",         "ThrowObject",          "Trees", "TreesCutTriggers",
    "NO_HIT_PHYS_LAYER", "NO_HIT_PHYS2D", "CameraOverlapHideable"};

// The three name lists are checked independently of each other, and an empty list asks for
// nothing. States and tags are gathered over all layers of the controller, so a row can't tell on
// which layer a state sits.
struct AnimatorLookup {
    const char* holder;
    Holds holds;
    std::vector<std::string> states; // in any layer
    std::vector<std::string> parameters;
    std::vector<std::string> tags;
};

const std::vector<AnimatorLookup>& animatorLookups() {
    static const std::vector<AnimatorLookup> rows = {
        {"Character",
         holds<tb::Character>(),
         {"Idle", "RunAnim", "RollAnimationLeft", "RollAnimationRight", "CutTreeAnim", "HitReactionAnim",
          "DizzyAnim"},
         {"IsStrafeLeft", "IsStrafeRight", "IsFrowardMove", "IsBackwardMove", "ThrowAnimationSpeedMul"},
         {"CutTreeAnimTag"}},
        {"GrowHeroTrigger", holds<tb::GrowHeroTrigger>(), {"RunAnim", "RollAnim"}, {}, {}},
    };
    return rows;
}

// Depth first, the object itself before its children. Because the starting object is visited too,
// a component held by a root is found as well.
void walk(const SceneObject* o, const std::function<void(const SceneObject*)>& visit) {
    visit(o);
    for (const eng::Transform* ch : o->transform().children())
        walk(ch->object(), visit);
}

// Builds the path from the object up to its root by putting each parent's name in front, so a
// failure message tells apart objects that share a name.
std::string where(const SceneObject* o) {
    std::string path = o->name;
    for (const eng::Transform* p = o->transform().parent(); p; p = p->parent())
        path = p->object()->name + "/" + path;
    return path;
}

// GoogleTest makes a new fixture for each test, so every test here loads the level afresh and
// collects its own roots.
class ContentLookups : public ::testing::Test {
protected:
    // Declared before the roots so that it is destroyed after them: they are plain pointers that
    // own nothing and are good only while the scenes and templates they came from stay loaded.
    ShippedLevel level;
    std::vector<const SceneObject*> roots; // the level scene's roots and every shared template

    // A fatal failure in here keeps the test body from running, so the tests can count on a loaded
    // level and on roots that are not null.
    void SetUp() override {
        ASSERT_TRUE(level.load());
        // Objects in the persistent scene do lookups too, so its roots are searched along with
        // those of the active scene.
        for (const SceneObject* r : level.engine->world.persistentScene().rootObjects())
            roots.push_back(r);
        for (const SceneObject* r : level.engine->world.activeScene().rootObjects())
            roots.push_back(r);
        // Both folders must exist, since the iterator throws on a missing one, and subfolders are
        // not descended into. Each entry has to parse as JSON. An object without a "templates" key
        // adds nothing, because iterating the null value that the index creates runs zero times.
        for (const char* folder : {"/templates", "/generated/templates"})
            for (const auto& file : std::filesystem::directory_iterator(std::string(TB_CONTENT_DIR) + folder)) {
                auto doc = nlohmann::json::parse(std::ifstream(file.path()));
                for (const auto& t : doc["templates"]) {
                    // The file supplies only the name; the object searched is the one the engine's
                    // content holds under it. A template that is listed but can't be found there
                    // stops the test.
                    const SceneObject* tmpl = level.engine->content.findTemplate(t["name"].get<std::string>());
                    ASSERT_NE(tmpl, nullptr) << t["name"];
                    roots.push_back(tmpl);
                }
            }
    }

    // Every object holding the row's component, anywhere in the scene or the templates.
    std::vector<const SceneObject*> holders(const Holds& holds) const {
        // May come back empty, which would make a loop over it pass without checking anything.
        // That is why the tests check for emptiness where a missing holder would go unnoticed.
        std::vector<const SceneObject*> out;
        for (const SceneObject* r : roots)
            walk(r, [&](const SceneObject* o) {
                if (holds(o)) out.push_back(o);
            });
        return out;
    }
};

TEST_F(ContentLookups, EveryChildTheCodeLooksUpIsThereOnEveryObjectThatLooks) {
    for (const ChildLookup& row : childLookups()) {
        SCOPED_TRACE(std::string(row.holder) + " looks up " + row.path);
        const auto found = holders(row.holds);
        // A row whose holder is nowhere checks nothing: the table has gone stale.
        EXPECT_FALSE(found.empty()) << "no object holds " << row.holder;
        for (const SceneObject* o : found) {
            const SceneObject* at = o;
            size_t begin = 0;
            // Walks the path one name at a time. "Gift/ClosedGift" has 15 characters: the first
            // pass takes 0 to 4, "Gift", and begin becomes 5; the second takes 5 to 15,
            // "ClosedGift", and begin becomes 16, which ends the loop. A missing part leaves the
            // pointer null and stops the walk, so the check below sees it.
            while (at && begin <= row.path.size()) {
                // When no '/' is left, find gives npos, the largest value of its type, and the
                // minimum turns that into the end of the path.
                const size_t end = std::min(row.path.find('/', begin), row.path.size());
                at = find(at, row.how, row.path.substr(begin, end - begin));
                begin = end + 1;
            }
            EXPECT_NE(at, nullptr) << "missing under " << where(o);
        }
    }
    // The shop button's badge, a direct child of the button found below the manager.
    for (const SceneObject* ui : holders(holds<tb::UIManager>())) {
        // Not a table row because the ways differ: the menu and the button may lie at any depth,
        // while the badge must be a direct child of the button.
        const SceneObject* shop = find(find(ui, Find::Below, "AfterRestartMenu"), Find::Below, "ShopBtn");
        ASSERT_NE(shop, nullptr);
        EXPECT_NE(find(shop, Find::Child, "Indicator"), nullptr) << where(shop);
    }
}

// The gift window gives items by the names of its pictures and of its free list: each must be a shop
// item, and each free gift must have a picture.
TEST_F(ContentLookups, GiftPicturesAndFreeGiftsNameShopItems) {
    // Gathered from every slot in the scene and the templates before any window is looked at, so
    // it doesn't matter which shop page or template sells an item.
    std::set<std::string> shopItems;
    for (const SceneObject* o : holders(holds<tb::Slot>()))
        shopItems.insert(o->getComponent<tb::Slot>()->itemName);
    const auto windows = holders(holds<tb::GiftWindow>());
    EXPECT_FALSE(windows.empty());
    for (const SceneObject* w : windows) {
        const SceneObject* items = find(find(w, Find::Child, "Gift"), Find::Child, "GiftRewardItems");
        ASSERT_NE(items, nullptr) << where(w);
        // Collected anew for each window, so a free gift must have its picture in the same window
        // that lists it. Every direct child of the container counts as a picture, and a child
        // added for another purpose would fail as no shop item.
        std::set<std::string> pictures;
        for (const eng::Transform* ch : items->transform().children()) {
            pictures.insert(ch->object()->name);
            EXPECT_TRUE(shopItems.count(ch->object()->name)) << where(ch->object()) << " is no shop item";
        }
        const std::string& list = w->getComponent<tb::GiftWindow>()->freeGiftsItems;
        // Splits at commas: "item2, item5" gives "item2" and then " item5", which is trimmed. An
        // empty list or a comma at the very end adds no name, but two commas in a row give an
        // empty name, which is looked up like the others.
        for (size_t begin = 0; begin < list.size();) {
            const size_t end = std::min(list.find(',', begin), list.size());
            std::string name = list.substr(begin, end - begin);
            name.erase(0, name.find_first_not_of(' '));
            // Without trailing spaces this erases from the end of the string, which is allowed and
            // changes nothing. For a name of spaces only, the line above has already emptied it,
            // and npos + 1 wraps to 0, so the erase is still valid.
            name.erase(name.find_last_not_of(' ') + 1);
            EXPECT_TRUE(pictures.count(name)) << where(w) << ": free gift '" << name << "' has no picture";
            begin = end + 1;
        }
    }
}

TEST_F(ContentLookups, SceneObjectsLayersAndAnimatorNamesExist) {
    for (const char* name : kSceneObjects)
        EXPECT_NE(tb::SceneObjectHelper::getSceneObjectByName(name), nullptr) << "level scene root " << name;
    for (const char* name : kLayers)
        EXPECT_GE(level.engine->content.layers().nameToLayer(name), 0) << "layer " << name;
    for (const char* id : kInformIDs) {
        // A notice is recognised by its identifier and not by its object's name, so renaming the
        // object does no harm while changing the identifier fails here.
        const auto windows = holders([id](const SceneObject* o) {
            const tb::InformWindow* w = o->getComponent<tb::InformWindow>();
            return w && w->activationID == id;
        });
        EXPECT_FALSE(windows.empty()) << "no notice registers as " << id;
    }

    for (const AnimatorLookup& row : animatorLookups()) {
        SCOPED_TRACE(row.holder);
        const auto found = holders(row.holds);
        EXPECT_FALSE(found.empty()) << "no object holds " << row.holder;
        for (const SceneObject* o : found) {
            const auto animators = o->getComponentsInChildren<eng::Animator>(true);
            // Fatal, unlike the name checks further down, because the next line takes the first
            // element and an empty vector has none.
            ASSERT_FALSE(animators.empty()) << where(o) << " has no animator";
            // Only the first animator found at or below the holder is checked; names that exist
            // solely in another animator's controller do not count.
            const eng::AnimatorController* c = animators.front()->controller.get();
            ASSERT_NE(c, nullptr) << where(o) << " has no animator controller";
            std::set<std::string> states, tags, parameters;
            // Merged over all layers into sets, so the order of layers and states has no effect
            // and a name used twice is harmless.
            for (const auto& layer : c->layers)
                for (const auto& s : layer.states) {
                    states.insert(s.name);
                    tags.insert(s.tag);
                }
            for (const auto& p : c->parameters)
                parameters.insert(p.name);
            for (const std::string& s : row.states)
                EXPECT_TRUE(states.count(s)) << where(o) << " (" << c->name << "): no state " << s;
            for (const std::string& t : row.tags)
                EXPECT_TRUE(tags.count(t)) << where(o) << " (" << c->name << "): no state tagged " << t;
            for (const std::string& p : row.parameters)
                EXPECT_TRUE(parameters.count(p)) << where(o) << " (" << c->name << "): no parameter " << p;
        }
    }
}

// A skin's item name ("item<k>", "enemy<k>", "hat<k>") puts the k-th entry of the settings object's
// hero avatars, enemy avatars or giant hats on the level: every such slot needs its entry there.
TEST_F(ContentLookups, EverySkinTheShopSellsHasItsAvatarOrHat) {
    // Read after the fixture has loaded the level; a null here ends the test before the lists
    // below bind references to its members.
    const tb::GameSettings* settings = tb::GameSettings::config();
    ASSERT_NE(settings, nullptr);
    // The entries are references, so the settings' own vectors are read without copying. None of
    // the three prefixes begins another, so a name matches one list at most.
    const struct {
        const char* prefix;
        const std::vector<eng::Ref<SceneObject>>& entries;
    } lists[] = {{"item", settings->heroAvatarsTemplates},
                 {"enemy", settings->enemiesAvatarsTemplates},
                 {"hat", settings->giantHats}};
    const auto slots = holders(holds<tb::Slot>());
    EXPECT_FALSE(slots.empty());
    for (const SceneObject* o : slots) {
        const std::string& name = o->getComponent<tb::Slot>()->itemName;
        for (const auto& list : lists) {
            // A slot whose name has none of the prefixes is passed over by all three lists and so
            // is not checked.
            if (!name.starts_with(list.prefix)) continue;
            // Reads the number after the prefix: "item10" gives 10, which stands for index 9. With
            // no digits there atoi returns 0, and the check below stops the test before k - 1
            // could wrap round as an unsigned index.
            const int k = std::atoi(name.c_str() + std::strlen(list.prefix));
            ASSERT_GE(k, 1) << where(o) << ": " << name;
            // The size is compared first so that the index is never out of range: with 10 entries,
            // 10 passes and reads index 9, while 11 fails unread. An entry that is present but
            // empty fails as well.
            EXPECT_TRUE(size_t(k) <= list.entries.size() && list.entries[size_t(k - 1)])
                << where(o) << ": " << name << " has nothing to put on";
        }
    }
}

} // namespace
