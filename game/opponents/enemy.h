#pragma once
// Opponents that catch and throw back.
//
// Seam (enemies and bots): wandering, catching, throwing back and side-steps come with the
// enemies issue; the level controller only counts enemies and swaps their avatars.
#include "game/characters/character.h"

namespace tb {

class Enemy : public Character {};

} // namespace tb
