/*
 * Connects the fighter code to a giant's finisher and stages the opening of the scene. awake fills
 * two entries in the character links; calling the second leads to activate, which fades the sky
 * and then calls initFatalityScene to move both fighters. The last two are virtual, so a derived
 * finisher can extend either step.
 */
#include "game/powerups/fatality_base.h"
#include "engine/content/reflection.h"
#include "engine/content/instantiate.h"
#include "engine/loop/engine.h"
#include "engine/render/renderer.h"
#include "game/characters/character_links.h"
#include "game/characters/hero.h"
#include "game/core/scene_object_helper.h"
#include <memory>

namespace tb {

ENG_COMPONENT(FatalityBase, 0);

void FatalityBase::reflect(eng::ComponentReflector& r) {
    r.field("fatalitySceneTemplate", &FatalityBase::fatalitySceneTemplate)
        .field("skyBoxTintColor", &FatalityBase::skyBoxTintColor);
}

void FatalityBase::awake() {
    // The fighter core asks through its links whether a giant carries a finisher.
    CharacterLinks::get().hasFatalityFinisher = [](const Character& giant) {
        // The lambdas capture nothing and search the giant they are given, so they do not depend
        // on the component that installed them, and a second finisher's awake merely installs the
        // same behaviour again.
        return giant.getComponentInChildren<FatalityBase>(true) != nullptr;
    };
    CharacterLinks::get().activateFatalityFinisher = [](Character& giant) {
        if (FatalityBase* f = giant.getComponentInChildren<FatalityBase>(true)) f->activate();
    };
}

void FatalityBase::activate() {
    if (eng::Camera* cam = eng::Camera::main(); cam && cam->skyMaterial) {
        // The scene's own copy of the sky: the shared asset keeps its colours for the next load.
        auto sky = std::make_shared<eng::Material>(*cam->skyMaterial);
        cam->skyMaterial = sky;
        // Both lambdas hold the shared pointer by value, which keeps the copied material alive for
        // the 1.2 s fade even if the camera is given another sky.
        eng::tweens()
            .to(
                object(), [sky] { return sky->getColor("_Tint"); },
                [sky](eng::Color c) { sky->setColor("_Tint", c); }, skyBoxTintColor, 1.2f)
            .setEase(eng::Ease::OutQuad);
    }
    initFatalityScene();
}

void FatalityBase::initFatalityScene() {
    if (!fatalitySceneTemplate) return;
    Character* giant = nullptr;
    // The first character flagged as victim is taken; further ones are ignored.
    for (const eng::Ref<Character>& c : Character::allCharacters())
        if (c && c->giant.isFatalityVictim) {
            giant = c.get();
            break;
        }
    victim = giant;
    hero = Hero::current();
    Hero* h = hero.get();
    if (!giant || !h) return;
    h->transform().setParent(nullptr, true);
    giant->transform().setParent(nullptr, true);

    eng::SceneObject* backdrop = eng::instantiate(fatalitySceneTemplate.get());
    usedSceneInstance = backdrop;
    backdrop->setActive(true);
    eng::Transform& t = backdrop->transform();
    // A template authored at x = 10 ends up at x = 160.
    t.setPosition(t.position() + eng::Vec3(kBackdropShiftX, 0, 0));
    eng::SceneObject* heroPos = nullptr;
    eng::SceneObject* giantPos = nullptr;
    // Only direct children are looked at. A missing marker leaves that fighter where it stood.
    for (eng::Transform* ch : t.children()) {
        if (ch->object()->name == "HeroPos") heroPos = ch->object();
        if (ch->object()->name == "GiantPos") giantPos = ch->object();
    }
    if (heroPos) h->transform().setPosition(heroPos->transform().position());
    if (giantPos) giant->transform().setPosition(giantPos->transform().position());
    // Turning comes after both moves, because the direction depends on the final positions.
    h->setLookAt(giant);
    giant->setLookAt(h);
}

} // namespace tb
