#include "game/autoplay/autoplayer.h"
#include "engine/loop/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/characters/hero.h"
#include "game/characters/hero_direct_controls.h"
#include "game/characters/throw_object.h"
#include "game/level/game_controller.h"
#include "game/opponents/enemy.h"
#include "game/powerups/grow_hero_trigger.h"
#include "game/powerups/super_mode.h"
#include "game/services/api_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/levels_report.h"
#include "game/settings/woodwork_report.h"
#include "game/ui/fatality_ui.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tb {

using eng::Vec2;
using eng::Vec3;

namespace {

// Where the finger goes down: low in the middle of the screen, clear of the display's corner buttons.
constexpr float kStartX = 0.5f, kStartY = 0.4f;
// Knob push while walking, as a fraction of its travel (short of it, so the base stays put).
constexpr float kWalkPush = 0.9f;
// A throw counts as coming at the hero when it passes closer than this within kThreatHorizon seconds.
constexpr float kThreatMiss = 1.3f;
constexpr float kThreatHorizon = 0.9f;
// Seconds between decisions that a person would not take every frame.
// Our throw leaves about 0.7 s after the pick-up: an opponent that catches something within this
// many seconds is still swinging it when ours comes.
constexpr float kCatchSoon = 0.6f;
// How close the hero waits by a throwable while the opponent could catch what it throws.
constexpr float kStandOff = 1.9f;
// How much farther than that the hero has to be for a wait by a throwable to count as over.
constexpr float kStandOffLeft = 1.0f;
constexpr double kMaxWait = 1.5;
constexpr double kGiveUpGoal = 5.0, kGiveUpNear = 0.7, kSkipFor = 2.5, kBackOff = 1.0;
constexpr float kReachNear = 1.4f;
// The height above the hero's feet at which it looks for a wall in its way.
constexpr float kWallProbeHeight = 0.5f;
constexpr int kDefaultLayer = 0;
// A walk at a goal that has not come kDetourProgress metres nearer in kDetourAfter seconds turns
// square to the way for kDetourFor seconds.
constexpr double kDetourAfter = 0.8, kDetourFor = 0.7;
constexpr float kDetourProgress = 0.3f;
// A detour that has not taken the hero kDetourStep metres further its way in kDetourBlocked seconds
// is blocked (a free one walks it over 0.7 m in that time).
constexpr double kDetourBlocked = 0.2;
constexpr float kDetourStep = 0.1f;
constexpr double kGoalEvery = 0.25, kSwipeEvery = 0.9, kButtonEvery = 0.6;
// A level this long without a throw of the hero's (or wood cut or collected) is stuck for a person
// too (the hero wedged on a heap of throwables and bodies in a corner, say): they would restart it
// from the in-game button.
constexpr double kRestartWithoutThrow = 60;

Vec3 flat(Vec3 v) { return Vec3(v.x, 0, v.z); }

Vec2 screenPoint(const eng::Engine& e, float fx, float fy) {
    return Vec2(float(e.input.screen().width) * fx, float(e.input.screen().height) * fy);
}

// The joystick direction that walks `hero` along the horizontal world direction `w`.
Vec2 joystickFor(Hero& hero, Vec3 w) {
    w = flat(w).normalized();
    if (dynamic_cast<HeroDirectControls*>(&hero)) {
        // Runs where the stick points, turned by the camera's heading.
        Vec3 f = hero.camera ? flat(hero.camera->transform().forward()).normalized() : Vec3::forward();
        const Vec3 r(f.z, 0, -f.x);
        return Vec2(Vec3::dot(w, r), Vec3::dot(w, f)).normalized();
    }
    const eng::Transform& t = hero.transform();
    return Vec2(Vec3::dot(w, flat(t.right())), Vec3::dot(w, flat(t.forward()))).normalized();
}

// Whether a throw at `foe` now would find it unable to catch: it cannot catch at all, or its hands
// are busy, or something already flying at it will have it busy by the time ours arrives.
bool catchesNothingSoon(const Character& foe, const Hero& hero) {
    if (!foe.canCatchThrownObjects || foe.throwObject || foe.isThrowing || !foe.throwAnimEnded ||
        foe.isRolling)
        return true;
    if (!dynamic_cast<const Enemy*>(&foe)) return true; // bots never catch
    const Vec3 fp = flat(foe.transform().position());
    for (const eng::Ref<ThrowObject>& ref : ThrowObject::AllThrowObjects()) {
        const ThrowObject* t = ref.get();
        if (!t || !t->isInFly() || !t->body || t->lastThrower.get() == &foe) continue;
        const Vec3 v = flat(t->body->velocity());
        const float v2 = Vec3::dot(v, v);
        if (v2 < 1) continue;
        const Vec3 rel = fp - flat(t->transform().position());
        const float tc = Vec3::dot(rel, v) / v2;
        if (tc > 0 && tc < kCatchSoon && (rel - v * tc).length() < 1.0f) return true;
    }
    (void)hero;
    return false;
}

// Where a throwable is to be picked up: its body, which for a fallen fighter's ragdoll lies wherever
// it fell, far from the object's own transform.
Vec3 pickupPoint(const ThrowObject& t) {
    const eng::Rigidbody* b = t.body.get();
    return b ? b->transform().position() : t.transform().position();
}

// A duel ball keeps its speed off the walls for ever: one bouncing along a line nobody stands on
// (up and down beside a fence, say) never comes to anyone by itself.
const ThrowObject* flyingDuelBall() {
    for (const eng::Ref<ThrowObject>& ref : ThrowObject::AllThrowObjects()) {
        const ThrowObject* t = ref.get();
        if (!t || !t->reflectFromWalls || !t->body || t->body->isKinematic() ||
            !t->object()->activeInHierarchy())
            continue;
        if (flat(t->body->velocity()).length() >= 2.5f && pickupPoint(*t).y > Autoplayer::kOutOfArenaY)
            return t;
    }
    return nullptr;
}

// Whether a wall stands between the hero and `goal` (a raised shield, a tower, a fence: all on the
// default layer): hands do not reach over it, so being near the goal or waiting by it means nothing
// until the hero is round it.
bool wallBetween(const Hero& hero, Vec3 goal) {
    const Vec3 from = hero.transform().position() + Vec3(0, kWallProbeHeight, 0);
    const Vec3 to = flat(goal - from);
    const float d = to.length();
    return d > 0.05f && eng::Physics::raycast(from, to / d, d, 1u << kDefaultLayer, eng::QueryTriggerInteraction::Ignore);
}

bool isFreeThrowable(const ThrowObject& t, const Hero& hero) {
    if (!t.object()->activeInHierarchy() || !t.enabled()) return false;
    if (t.owner || t.isBreakable || !t.heroGrowActivated) return false;
    // A duel ball never falls under gravity, so it always counts as flying; one that has lost its
    // speed (or has not been thrown yet) is there to be picked up.
    if (t.isInFly() && !(t.reflectFromWalls && t.body && flat(t.body->velocity()).length() < 2.5f))
        return false;
    if (!t.canBeHanded(&hero)) return false;
    return pickupPoint(t).y > Autoplayer::kOutOfArenaY;
}

} // namespace

const std::vector<std::string>& Autoplayer::plainPathButtons() {
    // A free gift is taken and picked up; a paid one is declined.
    static const std::vector<std::string> names{"NextBtn",   "NoThanksBtn", "GetGiftBtnFree", "PickUpBtn",
                                                "LoseItBtn", "RestartBtn",  "CloseBtn"};
    return names;
}

int Autoplayer::levelsEnded() {
    int n = 0;
    for (const LevelsReport::Entry& e : LevelsReport::entries())
        if (!e.result.empty()) ++n;
    return n;
}

void Autoplayer::writeReport(nlohmann::ordered_json& out) const {
    out["startTaps"] = m_stats.startTaps;
    out["swipes"] = m_stats.swipes;
    out["pickupsAimedAt"] = m_stats.pickupsAimedAt;
    out["buttonTaps"] = m_stats.buttonTaps;
    out["buttons"] = m_stats.buttons;
    out["aims"] = m_stats.aims;
    out["growFiguresAimedAt"] = m_stats.growFiguresAimedAt;
    out["stuckRestarts"] = m_stats.stuckRestarts;
}

void Autoplayer::press(eng::Engine& e, Vec2 p) {
    e.input.queuePointerDown(p);
    m_held = true;
    m_pos = p;
}

void Autoplayer::moveTo(eng::Engine& e, Vec2 p) {
    if (p == m_pos) return;
    e.input.queuePointerMove(p);
    m_pos = p;
}

void Autoplayer::release(eng::Engine& e) {
    if (m_held) e.input.queuePointerUp(m_pos);
    m_held = false;
    m_touch = Touch::None;
    m_stage = 0;
}

void Autoplayer::act(eng::Engine& e) {
    GameController* gc = GameController::current();
    if (gc != m_level.get()) {
        // A new scene: whatever the finger was doing belongs to the old one.
        m_level = gc;
        m_levelThrows = -1;
        release(e);
        m_hasGoal = false;
        m_woodGoal = nullptr;
        m_hasWoodGoal = false;
    }
    if (m_touch == Touch::Tap) { // a tap lifts the frame after it went down
        release(e);
        return;
    }
    if (!gc) {
        release(e);
        return;
    }
    Hero* hero = Hero::current();
    if (gc->gameFinished || gc->isSceneChanging || (hero && hero->isDead)) {
        if (m_held) {
            release(e);
            return;
        }
        tapOutcomeButton(e);
        return;
    }
    if (!gc->gameStarted) {
        if (m_held) {
            release(e);
            return;
        }
        press(e, screenPoint(e, kStartX, kStartY));
        m_touch = Touch::Tap;
        ++m_stats.startTaps;
        return;
    }
    if (hero) play(e, *hero);
}

bool Autoplayer::tapOutcomeButton(eng::Engine& e) {
    const double now = e.time.realtimeSinceStartup;
    // A full-screen advert takes every tap: wait for it to end.
    if (now < m_nextButtonTap || APIManager::IsAdORRewardedActive()) return false;
    // The finisher offer is taken whenever an advert can pay for it.
    std::vector<std::string> names;
    if (FatalityUI* f = FatalityUI::current(); f && f->isActive && !f->isClosing && f->yesBtn &&
                                               f->yesBtn->interactable && APIManager::IsRewardedAdReady())
        names.push_back(f->yesBtn->object()->name);
    // An item a reward screen offers is taken when it costs no advert, as a free gift is.
    if (!APIManager::IsRewardedAdReady()) names.push_back("UseBtn");
    names.insert(names.end(), plainPathButtons().begin(), plainPathButtons().end());
    for (const std::string& name : names) {
        Vec2 centre;
        if (!e.ui.locate(name, centre)) continue;
        press(e, centre);
        m_touch = Touch::Tap;
        m_nextButtonTap = now + kButtonEvery;
        ++m_stats.buttonTaps;
        m_stats.buttons.push_back(name);
        return true;
    }
    return false;
}

// Behaviours in priority order: the first that acts has the finger for this frame.
void Autoplayer::play(eng::Engine& e, Hero& hero) {
    if (restartWhenStuck(e)) return;
    if (swipeOn(e)) return;
    if (aimThrow(e, hero)) return;
    if (dodge(e, hero)) return;
    if (hero.throwObject) { // it throws by itself; stand still meanwhile
        m_waitSince = -1;
        walk(e, hero, Vec3::zero());
        return;
    }
    if (woodwork(e, hero)) return;
    chooseGoal(e, hero);
    if (stepOffSkipped(e, hero)) return;
    if (m_hasGoal) {
        walkToGoal(e, hero);
        return;
    }
    if (backOffSkipped(e, hero)) return;
    if (meetDuelBall(e, hero)) return;
    if (keepRoom(e, hero)) return;
    walk(e, hero, Vec3::zero());
}

// Throws, and wood work, which may keep the hero from throwing for a while: with none of them
// for kRestartWithoutThrow, the level is restarted.
bool Autoplayer::restartWhenStuck(eng::Engine& e) {
    const double now = e.time.realtimeSinceStartup;
    const auto& levels = LevelsReport::entries();
    const WoodworkReport& wood = WoodworkReport::counts();
    const int progress = (levels.empty() ? 0 : levels.back().throws) + wood.treeCuts + wood.woodCollected;
    if (progress != m_levelThrows) {
        m_levelThrows = progress;
        m_levelThrowSeen = now;
    }
    if (now - m_levelThrowSeen <= kRestartWithoutThrow || m_touch == Touch::Swipe || m_touch == Touch::Aim)
        return false;
    Vec2 centre;
    if (m_held) {
        release(e);
        return true;
    }
    if (!e.ui.locate("IngameRestartBtn", centre)) return false;
    press(e, centre);
    m_touch = Touch::Tap;
    ++m_stats.stuckRestarts;
    m_levelThrowSeen = now;
    return true;
}

// A swipe under way: down, one quick stroke, a short hold, up.
bool Autoplayer::swipeOn(eng::Engine& e) {
    if (m_touch != Touch::Swipe) return false;
    if (m_stage == 0) {
        press(e, m_swipeFrom);
    } else if (m_stage <= 3) {
        moveTo(e, m_swipeTo);
    } else {
        release(e);
        return true;
    }
    ++m_stage;
    return true;
}

// A throw on its way, the nearest in time that would pass close by: with a free hand the hero
// catches what comes at it from the front; busy, or taken from behind, it gets out of the way. In
// super mode nothing hurts the hero: it presses on.
bool Autoplayer::dodge(eng::Engine& e, Hero& hero) {
    const double now = e.time.realtimeSinceStartup;
    const Vec3 hp = hero.transform().position();
    const ThrowObject* danger = nullptr;
    float dangerTime = kThreatHorizon;
    Vec3 away;
    for (const eng::Ref<ThrowObject>& ref : ThrowObject::AllThrowObjects()) {
        const ThrowObject* t = ref.get();
        if (!t || !t->isInFly() || !t->body || t->lastThrower.get() == &hero) continue;
        const Vec3 v = flat(t->body->velocity());
        const float v2 = Vec3::dot(v, v);
        if (v2 < 1) continue;
        const Vec3 rel = flat(hp - t->transform().position());
        const float tc = Vec3::dot(rel, v) / v2;
        if (tc <= 0 || tc >= dangerTime) continue;
        const Vec3 miss = rel - v * tc;
        if (miss.length() > kThreatMiss) continue;
        danger = t;
        dangerTime = tc;
        away = miss.length() > 0.05f ? miss.normalized() : Vec3(v.z, 0, -v.x).normalized();
    }
    const bool busy = !hero.canPickupThrowObject() || hero.isThrowing || !hero.throwAnimEnded;
    const bool fromBehind =
        danger && Vec3::dot(flat(danger->body->velocity()), flat(hero.transform().forward())) > 0;
    if (!danger || !(busy || fromBehind) || SuperMode::IsSuperMode()) return false;
    if (GameController::run().useRolls && !hero.isRolling && !hero.isThrowing && now >= m_nextSwipe &&
        startSwipe(e, hero, away))
        return true;
    walk(e, hero, away);
    return true;
}

// Every kGoalEvery, the nearest thing worth walking to: a grow figure (worth a detour: every size
// step makes the hero faster and its throws stronger), a free throwable or a fallen opponent's
// body; a goal walked at for long and still not in hand is given up on for a while.
void Autoplayer::chooseGoal(eng::Engine& e, Hero& hero) {
    const double now = e.time.realtimeSinceStartup;
    const Vec3 hp = hero.transform().position();
    if (now >= m_nextGoalChoice || !m_hasGoal) {
        m_nextGoalChoice = now + kGoalEvery;
        const eng::Object* best = nullptr;
        Vec3 bestPos;
        float bestDist = 0;
        bool bestIsFigure = false;
        // `weight` below 1 prefers the candidate to one as far away.
        auto consider = [&](const eng::Object* id, Vec3 p, float weight = 1, bool figure = false) {
            const float d = flat(p - hp).length() * weight;
            if (!best || d < bestDist) {
                best = id;
                bestPos = p;
                bestDist = d;
                bestIsFigure = figure;
            }
        };
        for (const GrowHeroTrigger* g : eng::findObjectsOfType<GrowHeroTrigger>())
            if (!g->activated() && g->transform().position().y > kOutOfArenaY)
                consider(g, g->transform().position(), 0.6f, true);
        for (const eng::Ref<ThrowObject>& ref : ThrowObject::AllThrowObjects())
            if (const ThrowObject* t = ref.get(); t && m_skip != t && isFreeThrowable(*t, hero))
                consider(t, pickupPoint(*t));
        if (!GameController::run().isDuelMode)
            for (const eng::Ref<Character>& ref : Character::allCharacters()) {
                const Character* c = ref.get();
                if (!c || c == &hero || !c->isDead || c->isGiant || !c->canBeThrown) continue;
                if (c->getComponent<ThrowObject>() || c->allBodies.empty() || !c->allBodies.front()) continue;
                // A body that went over the wall falls for ever, always the nearest from beside the wall.
                const Vec3 p = c->allBodies.front()->transform().position();
                if (m_skip != c && p.y > kOutOfArenaY) consider(c, p);
            }
        if (m_goal != best) m_goalSince = now;
        if (best && m_goal != best) ++(bestIsFigure ? m_stats.growFiguresAimedAt : m_stats.pickupsAimedAt);
        m_goal = best;
        m_goalPos = bestPos;
        m_hasGoal = best != nullptr;
    }
    // A goal just behind a wall the hero stands against (its own raised shield, say) is no nearer
    // than the way round: standing by it, giving it up and coming back went on for ever.
    m_goalWalled = m_hasGoal && wallBetween(hero, m_goalPos);
    if (m_hasGoal && (m_goalWalled || flat(m_goalPos - hp).length() > kReachNear))
        m_nearSince = -1;
    else if (m_hasGoal && m_nearSince < 0)
        m_nearSince = now;
    if (m_hasGoal &&
        (now - m_goalSince > kGiveUpGoal || (m_nearSince >= 0 && now - m_nearSince > kGiveUpNear))) {
        // Walked at it for long and still not in hand (it sat in the hands' reach while they were
        // full, say): step away from it for a while and take something else.
        m_skip = m_goal;
        m_skipPos = m_goalPos;
        m_skipUntil = now + kSkipFor;
        m_backOffUntil = now + kBackOff;
        m_hasGoal = false;
        m_goal = nullptr;
        m_nearSince = -1;
    }
    if (now >= m_skipUntil) m_skip = nullptr;
}

// Just after giving up on a throwable, step off first: a hero standing on one (in a corner, on a
// heap of them) has it under its hands' reach and would only turn to the next one beside it.
bool Autoplayer::stepOffSkipped(eng::Engine& e, Hero& hero) {
    const double now = e.time.realtimeSinceStartup;
    // Even when the skipped one is gone: its place is kept.
    if (now >= m_skipUntil || now >= m_backOffUntil) return false;
    const Vec3 off = flat(hero.transform().position() - m_skipPos);
    if (off.length() >= 2.5f) return false;
    walk(e, hero, off.length() > 0.05f ? off : -flat(hero.transform().forward()));
    return true;
}

// Against an opponent ready to catch, wait by the throwable for the moment it is busy. Not for
// ever, though: a throw of ours is what keeps it busy next. One wait lasts until the hero has
// thrown or walked well away: a ball creeping along a wall left the stand-off again and again, and
// each step after it had begun the wait afresh, for ever. While the super mode meter fills the
// hero throws without waiting, so that the throws come quickly enough to fill it.
void Autoplayer::walkToGoal(eng::Engine& e, Hero& hero) {
    const double now = e.time.realtimeSinceStartup;
    const Vec3 to = flat(m_goalPos - hero.transform().position());
    const SuperMode* meter = SuperMode::current();
    const bool pressOn = SuperMode::IsSuperMode() || (meter && meter->targetPerc > 0);
    Character* foe = hero.enemy.get();
    // No waiting by a goal behind a wall: the hero must go round it first.
    if (foe && !pressOn && !m_goalWalled && to.length() < kStandOff && !catchesNothingSoon(*foe, hero)) {
        if (m_waitSince < 0) m_waitSince = now;
        if (now - m_waitSince < kMaxWait) {
            walk(e, hero, Vec3::zero());
            return;
        }
    } else if (to.length() > kStandOff + kStandOffLeft) {
        m_waitSince = -1;
    }
    walkTowards(e, hero, to);
}

// Back off from the throwable given up on, so it can come into reach afresh.
bool Autoplayer::backOffSkipped(eng::Engine& e, Hero& hero) {
    if (e.time.realtimeSinceStartup >= m_skipUntil) return false;
    const Vec3 off = flat(hero.transform().position() - m_skipPos);
    if (off.length() >= 2.5f) return false;
    walk(e, hero, off);
    return true;
}

// Nothing to pick up while a duel ball flies: step onto its line and meet it there.
bool Autoplayer::meetDuelBall(eng::Engine& e, Hero& hero) {
    const ThrowObject* ball = flyingDuelBall();
    if (!ball) return false;
    const Vec3 hp = hero.transform().position();
    const Vec3 bp = flat(ball->body->transform().position());
    const Vec3 along = flat(ball->body->velocity()).normalized();
    const Vec3 to = bp + along * Vec3::dot(flat(hp) - bp, along) - flat(hp);
    walk(e, hero, to.length() > 0.3f ? to : Vec3::zero());
    return true;
}

// Nothing to pick up: keep some room from the nearest opponent.
bool Autoplayer::keepRoom(eng::Engine& e, Hero& hero) {
    Character* foe = hero.enemy.get();
    if (!foe) return false;
    const Vec3 off = flat(hero.transform().position() - foe->transform().position());
    if (off.length() >= 4) return false;
    walk(e, hero, off);
    return true;
}

void Autoplayer::walk(eng::Engine& e, Hero& hero, Vec3 worldDir) {
    Joystick* j = hero.joystick.get();
    if (!j || !j->center) return;
    if (!m_held) {
        if (flat(worldDir).length() < 1e-3f) return;
        press(e, screenPoint(e, kStartX, kStartY)); // the joystick comes up under the finger
        m_touch = Touch::Walk;
        return;
    }
    const Vec3 bp = j->center->transform().position();
    const Vec2 base(bp.x, bp.y);
    if (flat(worldDir).length() < 1e-3f) {
        moveTo(e, base);
        return;
    }
    moveTo(e, base + joystickFor(hero, worldDir) * (j->maxKnobOffset() * kWalkPush));
}

void Autoplayer::walkTowards(eng::Engine& e, Hero& hero, Vec3 to) {
    const double now = e.time.realtimeSinceStartup;
    to = flat(to);
    const Vec3 hp = flat(hero.transform().position());
    const Vec3 goal = hp + to;
    const float d = to.length();
    // Another goal, or the same after a pause (waiting by it for the opponent to be busy, say):
    // only time spent walking counts.
    const bool paused = now - m_towardsLast > kDetourAfter / 4;
    m_towardsLast = now;
    if (paused || (goal - m_towardsGoal).length() > 0.5f) {
        // A detour under way runs its time: turning to another throwable just beside the first (two
        // behind the same tower, each the nearer in turn) would otherwise cut every detour short.
        const bool detouring = !paused && now < m_detourUntil;
        if (!paused && !detouring) m_detourSide = -m_detourSide;
        m_towardsGoal = goal;
        m_towardsNearest = d;
        m_towardsProgress = detouring ? m_detourUntil : now;
        if (!detouring) m_detourUntil = 0;
    }
    if (now < m_detourUntil) {
        // A detour that comes no further its way went into a wall (pressed between a tower and the
        // fence, say): it turns to the other side at once, and later ones keep to that side.
        if (Vec3::dot(hp - m_detourFrom, m_detourDir.normalized()) > kDetourStep) {
            m_detourFrom = hp;
            m_detourMoved = now;
        } else if (now - m_detourMoved > kDetourBlocked) {
            m_detourSide = -m_detourSide;
            startDetour(-m_detourDir, hp, now);
        }
        walk(e, hero, m_detourDir);
        return;
    }
    if (d < m_towardsNearest - kDetourProgress) {
        m_towardsNearest = d;
        m_towardsProgress = now;
    }
    if (now - m_towardsProgress > kDetourAfter && d > 1e-3f) {
        startDetour(Vec3(to.z, 0, -to.x) * m_detourSide, hp, now);
        m_towardsNearest = d;
        walk(e, hero, m_detourDir);
        return;
    }
    walk(e, hero, to);
}

void Autoplayer::startDetour(Vec3 dir, Vec3 from, double now) {
    m_detourDir = dir;
    m_detourFrom = from;
    m_detourMoved = now;
    m_detourUntil = now + kDetourFor;
    m_towardsProgress = m_detourUntil; // the walk's own progress is judged again after the detour
}

bool Autoplayer::startSwipe(eng::Engine& e, Hero& hero, Vec3 worldDir) {
    eng::Camera* cam = hero.camera.get();
    if (!cam) return false;
    // A stroke from the hero's feet along the way out, long enough to count as a swipe.
    const Vec3 feet = flat(hero.transform().position());
    const Vec3 a = cam->worldToScreenPoint(feet);
    const Vec3 b = cam->worldToScreenPoint(feet + flat(worldDir).normalized());
    if (a.z <= 0 || b.z <= 0) return false;
    const Vec2 dir = Vec2(b.x - a.x, b.y - a.y).normalized();
    if (dir == Vec2()) return false;
    const GameSettings* cfg = GameSettings::config();
    const float length = (cfg ? cfg->minSwipePhysSize_cm : 1.8f) * GameSettings::screenPixelsPerCm() * 1.6f;
    const float w = float(e.input.screen().width), h = float(e.input.screen().height);
    m_swipeFrom = Vec2(std::clamp(a.x, 1.0f, w - 1), std::clamp(a.y, 1.0f, h - 1));
    m_swipeTo = m_swipeFrom + dir * length;
    if (m_held) e.input.queuePointerUp(m_pos); // a fresh touch: the swipe is measured from its start
    m_held = false;
    m_touch = Touch::Swipe;
    m_stage = 0;
    m_nextSwipe = e.time.realtimeSinceStartup + kSwipeEvery;
    ++m_stats.swipes;
    return true;
}

} // namespace tb
