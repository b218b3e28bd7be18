#pragma once
// Every sound the game plays by name (eng::audio().play), each a recipe under content/sounds/.
// Content without one of them is refused at load, as a missing template or asset would be; a name
// played anywhere in the game belongs here.
namespace tb {

inline constexpr const char* kGameSounds[] = {
    "button_tap",  "catch",       "crate_break", "critical_hit", "diamond_fly",  "diamond_land", "fail_jingle",
    "fatality",    "giant_stomp", "gift_open",   "grow_pickup",  "hit",          "kill",         "ragdoll_land",
    "revive",      "roll",        "shield_hit",  "shop_unlock",  "super_end",    "super_start",  "throw_large",
    "throw_medium", "throw_small", "tower_shot", "tree_cut",     "win_jingle",
};

} // namespace tb
