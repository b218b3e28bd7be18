/*
 * Plays each layout in turn on one temporary engine, averages the meshes in its sampled draw lists
 * and keeps the level with the highest average. The first call pays for all of this and creates
 * and destroys that engine, so callers make it before building their own.
 */
#include "heaviest_layout.h"
#include "game/autoplay/autoplayer.h"
#include "game/characters/hero.h"
#include "game/level/game_controller.h"
#include "game/settings/game_settings.h"
#include "shipped_engine.h"
#include <cstdio>

namespace {

// Mean meshes per gathered frame of a level's first seconds of play.
double meshesPerFrame(eng::Engine& engine, int level) {
    tb::GameSettings::setCurLevel(level);
    engine.scenes.loadSceneNow("Level");
    tb::Autoplayer player;
    eng::DrawList list;
    double meshes = 0;
    int gathered = 0;
    for (int frame = 0; frame < 600; ++frame) {
        tb::GameController* gc = tb::GameController::current();
        if (!gc || gc->gameFinished) break;
        if (tb::Hero* hero = tb::Hero::current(); hero && !hero->isSuperMode) hero->activateSuperMode(1);
        player.act(engine);
        engine.frame(1.0 / 60);
        // Samples frames 0, 10, ... 590: at most 60 lists over ten simulated seconds, fewer if the
        // level finishes early.
        if (frame % 10 == 0) {
            engine.renderer.gather(list, 540, 1170);
            meshes += double(list.meshes.size());
            ++gathered;
        }
    }
    // Zero when no controller existed on the first frame, which also avoids dividing by zero.
    return gathered ? meshes / gathered : 0;
}

int survey() {
    int best = 1;
    {
        ShippedEngine shipped("Level");
        if (!shipped.error.empty() || !tb::GameSettings::config()) return best;
        const int layouts = int(tb::GameSettings::config()->levelsTemplates.size());
        // Below any mean, so level 1 is taken even at 0 meshes; on a tie the lower level stays.
        double most = -1;
        for (int level = 1; level <= layouts; ++level)
            if (double m = meshesPerFrame(shipped.engine, level); m > most) {
                most = m;
                best = level;
            }
        std::fprintf(stderr, "heaviest shipped layout: level %d of %d, %.0f meshes per frame\n", best,
                     layouts, most);
    }
    return best;
}

} // namespace

int heaviestShippedLayout() {
    static const int level = survey();
    return level;
}
