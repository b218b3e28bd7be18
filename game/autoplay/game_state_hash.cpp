/*
 * Folds the level's flow, then the fighters, then the throwables into one number, reading the game
 * and changing nothing, so that two runs can be compared by it.
 */
#include "game/autoplay/game_state_hash.h"
#include "engine/core/state_hash.h"
#include "game/characters/character.h"
#include "game/characters/throw_object.h"
#include "game/level/game_controller.h"

namespace tb {

uint64_t hashGameState() {
    eng::StateHash h;
    // With no current controller the level's fields add nothing, while characters and throwables
    // are still hashed.
    if (const GameController* gc = GameController::current()) {
        h.addInt(gc->curWave);
        h.addBool(gc->gameStarted);
        h.addBool(gc->gameFinished);
        h.addBool(gc->isWin);
        h.addInt(gc->numEnemyHits);
        h.addBool(gc->isSceneChanging);
    }
    for (const eng::Ref<Character>& ref : Character::allCharacters()) {
        const Character* c = ref.get();
        if (!c) continue;
        h.addBool(c->isDead);
        h.addBool(c->isThrowing);
        h.addBool(c->throwAnimEnded);
        h.addBool(c->isRolling);
        h.addBool(c->isMovingToTarget);
        // Only whether a handle is set goes in, since an address could differ between two runs
        // that play alike.
        h.addBool(bool(c->throwObject));
        h.addBool(bool(c->enemy));
        h.addVec(c->moveDirection);
        h.addFloat(c->giant.giantLifes);
    }
    for (const eng::Ref<ThrowObject>& ref : ThrowObject::AllThrowObjects()) {
        const ThrowObject* t = ref.get();
        if (!t) continue;
        h.addBool(t->isInFly());
        h.addBool(bool(t->owner));
    }
    return h.value();
}

} // namespace tb
