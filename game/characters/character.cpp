#include "game/characters/character.h"
#include "engine/scene/scene_object.h"
#include <algorithm>

namespace tb {

ENG_COMPONENT(Character, 0);

std::vector<eng::Ref<Character>> Character::allCharacters;

void Character::awake() { allCharacters.emplace_back(this); }

void Character::onDestroy() {
    std::erase_if(allCharacters, [this](const eng::Ref<Character>& c) { return !c || c.get() == this; });
}

void Character::spawn(eng::Vec3 spawnPoint) {
    object()->setActive(true);
    eng::Vec3 p = transform().position();
    transform().setPosition(eng::Vec3(spawnPoint.x, p.y, spawnPoint.z));
}

void Character::reflect(eng::ComponentReflector& r) { r.field("isGiant", &Character::isGiant); }

} // namespace tb
