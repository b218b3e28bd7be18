/*
 * Maps a throwable to one of three names in kGameSounds.
 */
#include "game/characters/throw_sound.h"
#include "engine/physics/rigidbody.h"
#include "game/characters/character.h"
#include "game/characters/throw_object.h"

namespace tb {

const char* throwSoundFor(const ThrowObject& thrown) {
    if (thrown.thisCharacter) return "throw_large";
    // Without a body the mass counts as 1, giving throw_small; 3.5 itself still gives
    // throw_medium.
    const float mass = thrown.body ? thrown.body->mass() : 1.0f;
    if (mass <= 1.5f) return "throw_small";
    return mass <= 3.5f ? "throw_medium" : "throw_large";
}

} // namespace tb
