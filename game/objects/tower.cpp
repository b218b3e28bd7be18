/*
 * Turns a building site from its unbuilt look to its built one, once. On start the two looks are
 * found among the direct children and the unbuilt one is shown. Until the build, update tests the
 * hero's wood and distance; success takes the wood and calls the virtual build step, which a
 * subclass can extend.
 */
#include "game/objects/tower.h"
#include "engine/content/reflection.h"
#include "game/characters/hero.h"
#include "game/core/horizontal.h"
#include "game/settings/woodwork_report.h"

namespace tb {

using eng::Vec3;

ENG_COMPONENT(Tower, 0);

void Tower::reflect(eng::ComponentReflector& r) {
    r.field("heroBuildRadius", &Tower::heroBuildRadius).field("numWoodToBuild", &Tower::numWoodToBuild);
}

void Tower::start() {
    for (eng::Transform* ch : transform().children()) {
        eng::SceneObject* o = ch->object();
        if (o->name.starts_with("BuiltState")) builtStateObject = o;
        if (o->name.starts_with("NotBuiltState")) notBuiltStateObject = o;
    }
    if (eng::SceneObject* o = notBuiltStateObject.get()) o->setActive(true);
    if (eng::SceneObject* o = builtStateObject.get()) o->setActive(false);
}

void Tower::buildThisTower() {
    if (m_wasBuilt) return;
    // Set before anything else changes, so a repeated call neither counts the tower twice nor
    // touches the looks.
    m_wasBuilt = true;
    ++WoodworkReport::counts().towersBuilt;
    if (eng::SceneObject* o = notBuiltStateObject.get()) o->setActive(false);
    if (eng::SceneObject* o = builtStateObject.get()) o->setActive(true);
}

void Tower::checkCanBuild() {
    Hero* hero = Hero::current();
    if (!hero || hero->numWoodsOnBack < numWoodToBuild) return;
    // Standing exactly at the limit is still too far: with radius 5.8 and scale 2 the hero must
    // come nearer than 11.6.
    if (horizontalDistance(hero->transform().position(), transform().position()) >=
        heroBuildRadius * transform().lossyScale().x)
        return;
    hero->removeWoodOnBack(numWoodToBuild);
    buildThisTower();
}

void Tower::update() {
    if (!m_wasBuilt) checkCanBuild();
}

} // namespace tb
