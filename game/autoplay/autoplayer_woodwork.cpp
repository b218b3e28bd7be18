// The autoplayer's wood work: trees, loose wood, tower sites and shields.
#include "engine/loop/engine.h"
#include "engine/scene/world.h"
#include "game/autoplay/autoplayer.h"
#include "game/characters/hero.h"
#include "game/core/horizontal.h"
#include "game/objects/free_wood.h"
#include "game/objects/shield_object.h"
#include "game/objects/tower.h"
#include "game/objects/tree.h"

namespace tb {

using eng::Vec3;

namespace {

// A goal the hero gets no nearer to for kWoodStuck seconds (a wall in the way, say) is left alone
// for kWoodSkipFor, and so is all wood work: the pieces behind the same wall would each take their
// turn at holding the hero there, for ever, while the opponents wait to be beaten.
constexpr double kWoodChoiceEvery = 0.25, kWoodStuck = 1.5, kWoodSkipFor = 5;
constexpr float kWoodProgress = 0.3f;
// How near counts as there: inside the hero's cutting, collecting and building reach.
constexpr float kTreeReach = 2.2f, kWoodReach = 1.2f, kShieldReach = 0.9f, kTowerReachShare = 0.6f;

} // namespace

bool Autoplayer::woodwork(eng::Engine& e, Hero& hero) {
    const double now = e.time.realtimeSinceStartup;
    std::erase_if(m_woodSkips, [now](const auto& s) { return now >= s.second; });
    if (now < m_woodPausedUntil) return false;
    if (now >= m_nextWoodChoice) {
        m_nextWoodChoice = now + kWoodChoiceEvery;
        const Vec3 hp = flat(hero.transform().position());
        const eng::Object* goal = nullptr;
        Vec3 goalPos;
        float reach = 0, best = 0;
        auto consider = [&](const eng::Object* id, Vec3 p, float r) {
            for (const auto& s : m_woodSkips)
                if (s.first == id) return;
            const float d = flat(p - hp).length();
            if (!goal || d < best) goal = id, goalPos = p, reach = r, best = d;
        };
        const int wood = hero.numWoodsOnBack;
        Tower* site = nullptr;
        for (Tower* t : e.world.findObjectsOfType<Tower>())
            if (!t->wasBuilt() && (!site || t->numWoodToBuild < site->numWoodToBuild)) site = t;
        bool wantsWood = site != nullptr;
        if (site && wood >= site->numWoodToBuild) {
            consider(site, site->transform().position(),
                     site->heroBuildRadius * site->transform().lossyScale().x * kTowerReachShare);
        } else {
            // The tower comes first: shields only once no site waits for the wood.
            for (const eng::Ref<ShieldObject>& ref : ShieldObject::allShieldObjects()) {
                const ShieldObject* s = ref.get();
                if (!s || s->isActive) continue;
                wantsWood = true;
                if (!site && s->numWoodsToActivate <= wood)
                    consider(s, s->transform().position(), kShieldReach);
            }
        }
        if (!goal && wantsWood) {
            for (const eng::Ref<FreeWood>& ref : FreeWood::allFreeWood())
                if (const FreeWood* w = ref.get();
                    w && !w->collected && w->transform().position().y > kOutOfArenaY)
                    consider(w, w->transform().position(), kWoodReach);
            if (!goal)
                for (const eng::Ref<Tree>& ref : Tree::allTrees())
                    if (const Tree* t = ref.get(); t && t->hasTrunks())
                        consider(t, t->transform().position(), kTreeReach);
        }
        // Standing at a goal is no lack of progress (cutting a tree takes a while).
        if (goal != m_woodGoal || best <= reach || best < m_woodGoalNearest - kWoodProgress) {
            m_woodGoalNearest = best;
            m_woodGoalProgress = now;
        }
        if (goal && now - m_woodGoalProgress > kWoodStuck) {
            m_woodSkips.emplace_back(goal, now + kWoodSkipFor);
            m_woodPausedUntil = now + kWoodSkipFor;
            goal = nullptr;
        }
        m_woodGoal = goal;
        m_hasWoodGoal = goal != nullptr;
        m_woodGoalPos = goalPos;
        m_woodGoalReach = reach;
    }
    if (!m_hasWoodGoal) return false;
    const Vec3 to = flat(m_woodGoalPos - hero.transform().position());
    if (to.length() > m_woodGoalReach)
        walkTowards(e, hero, to);
    else
        walk(e, hero, Vec3::zero());
    return true;
}

} // namespace tb
