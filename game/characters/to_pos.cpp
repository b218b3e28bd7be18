/*
 * Registers a hand pose's two vectors under the names content gives them.
 */
#include "game/characters/to_pos.h"
#include "engine/content/reflection.h"
#include "engine/core/schema.h"

namespace tb {

void TOPos::reflect(eng::Reflector<TOPos>& r) {
    r.field("position", &TOPos::position).field("rotation", &TOPos::rotation);
}

} // namespace tb
