#pragma once
// A built-in player for unattended runs (`tossbrawl --autoplay`). It plays as a person would and
// only through the input layer: each frame it looks at the game and queues pointer events — a tap
// to start, a held finger on the joystick to walk the hero to the nearest free throwable, a quick
// swipe to roll out of the way of a throw when the level allows rolls, a fresh touch dragged
// sideways to aim a throw on aim-mode levels, walks to grow figures, and taps on the plain path
// of the outcome screens (next, no thanks, restart; an item or a gift that costs no advert is
// taken). It never changes game state itself.
#include "engine/math/vec.h"
#include "engine/scene/object.h"
#include "engine/core/json_fwd.h"
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace tb {

class GameController;
class Hero;

class Autoplayer {
public:
    // Screen buttons taken on the outcome screens, in order of preference.
    static const std::vector<std::string>& plainPathButtons();

    // Decides the coming frame's touches and queues them into the engine's input. Call once
    // before each Engine::frame.
    void act(eng::Engine& engine);

    struct Stats {
        int startTaps = 0;
        int swipes = 0;
        int pickupsAimedAt = 0; // times a new throwable was chosen as the walk goal
        int buttonTaps = 0;
        std::vector<std::string> buttons; // names tapped, in order
        int aims = 0;                     // throws aimed by a drag
        int growFiguresAimedAt = 0;       // times a grow figure was chosen as the walk goal
        int stuckRestarts = 0;            // levels restarted from the in-game button, long without a throw
    };
    const Stats& stats() const { return m_stats; }
    void writeReport(nlohmann::ordered_json& out) const;

    // Levels that have come to an end in this run (from the levels report).
    static int levelsEnded();

    // Below this height a throwable, a body or wood has fallen out of the arena and is no goal.
    static constexpr float kOutOfArenaY = -2;

private:
    enum class Touch { None, Tap, Walk, Swipe, Aim };
    void release(eng::Engine& engine);
    void press(eng::Engine& engine, eng::Vec2 p);
    void moveTo(eng::Engine& engine, eng::Vec2 p);
    bool tapOutcomeButton(eng::Engine& engine);
    // One frame of the hero's play: the behaviours below, in priority order. Each returns true
    // when it took the finger for this frame.
    void play(eng::Engine& engine, Hero& hero);
    bool restartWhenStuck(eng::Engine& engine);
    bool swipeOn(eng::Engine& engine);
    bool dodge(eng::Engine& engine, Hero& hero);
    void chooseGoal(eng::Engine& engine, Hero& hero);
    bool stepOffSkipped(eng::Engine& engine, Hero& hero);
    void walkToGoal(eng::Engine& engine, Hero& hero);
    bool backOffSkipped(eng::Engine& engine, Hero& hero);
    bool meetDuelBall(eng::Engine& engine, Hero& hero);
    bool keepRoom(eng::Engine& engine, Hero& hero);
    void walk(eng::Engine& engine, Hero& hero, eng::Vec3 worldDir);
    // Walks along `to` towards a goal at `to` from the hero; when it comes no nearer for a while (a
    // column or a wall in the way), it walks square to the way for a moment to get round it, and
    // the other way at once when that way is blocked too.
    void walkTowards(eng::Engine& engine, Hero& hero, eng::Vec3 to);
    // Walks `dir` from `from` until kDetourFor after `now`, watching that it comes further its way.
    void startDetour(eng::Vec3 dir, eng::Vec3 from, double now);
    bool startSwipe(eng::Engine& engine, Hero& hero, eng::Vec3 worldDir);
    // Wood work before throwing: walks to a tree to cut while something waits to be built, to loose
    // wood, to a tower site the wood on the back pays for, then to the shields. False when there is
    // nothing of that kind to do.
    bool woodwork(eng::Engine& engine, Hero& hero);
    // While a throw can be aimed: a fresh touch dragged sideways onto where the target will be,
    // then lifted. True while the finger is taken by it.
    bool aimThrow(eng::Engine& engine, Hero& hero);

    // The hero's throws in the running level plus the wood cut and collected, as last seen, and
    // when that count last changed.
    int m_levelThrows = -1;
    double m_levelThrowSeen = 0;
    Touch m_touch = Touch::None;
    bool m_held = false;
    eng::Vec2 m_pos;
    int m_stage = 0; // steps of a tap or a swipe
    eng::Vec2 m_swipeFrom, m_swipeTo;
    double m_nextButtonTap = 0;  // real time
    double m_nextSwipe = 0;      // real time
    double m_nextGoalChoice = 0; // real time
    double m_waitSince = -1;     // real time the hero began to wait by a throwable
    double m_goalSince = 0;      // real time the current goal was chosen
    double m_nearSince = -1;     // real time the hero came close to it
    // Goals are held as handles, never by address: a throwable allocated where a gone one was is a
    // new goal, so the counts and choices are the same in every build.
    eng::Ref<const eng::Object> m_skip; // a throwable given up on until m_skipUntil
    double m_skipUntil = 0;
    double m_backOffUntil = 0; // real time until which the hero steps away from the skipped one
    eng::Vec3 m_skipPos;
    eng::Ref<const eng::Object> m_goal; // the throwable walked to
    eng::Vec3 m_goalPos;
    bool m_hasGoal = false;
    bool m_goalWalled = false; // a wall stands between the hero and the goal, as seen this frame
    // The level controller seen last, as a handle: a new scene's controller may be allocated where
    // the old one was, and a raw address would then miss the scene change.
    eng::Ref<GameController> m_level;
    // Wood work: the place walked to, how near counts as there, the nearest the hero came and when,
    // and the goals given up on for now (with the real time they may be taken again).
    eng::Ref<const eng::Object> m_woodGoal;
    bool m_hasWoodGoal = false; // walked to even when the goal is gone, until the next choice
    eng::Vec3 m_woodGoalPos;
    float m_woodGoalReach = 0, m_woodGoalNearest = 0;
    double m_woodGoalProgress = 0, m_nextWoodChoice = 0;
    double m_woodPausedUntil = 0; // real time until which the hero fights instead
    std::vector<std::pair<eng::Ref<const eng::Object>, double>> m_woodSkips;
    // Walking round what stands in the way: the goal walked to, the nearest the hero came and when,
    // when it last walked to it, and the sideways walk under way until m_detourUntil, with where it
    // last came further its way and when.
    eng::Vec3 m_towardsGoal, m_detourDir, m_detourFrom;
    float m_towardsNearest = 0;
    double m_towardsProgress = 0, m_towardsLast = 0, m_detourUntil = 0, m_detourMoved = 0;
    float m_detourSide = 1;
    eng::Vec2 m_aimFrom, m_aimTo;
    bool m_aimDone = false; // this throw is aimed; the finger waits for the next
    Stats m_stats;
};

} // namespace tb
