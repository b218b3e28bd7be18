/*
 * Adds the face changes, the choice of run and the aim point to the shared fighter's giant.
 * start() records the face renderers with their first textures in initMatsTexts, and
 * setFaceTexture() does nothing while that list is empty, so a hit or the kill may ask for a face
 * at any time. Later steps hold a Ref to the giant and test it when they run, since the giant may
 * be gone by then.
 */
#include "game/opponents/giant_extended.h"
#include "engine/loop/engine.h"
#include "game/characters/animation_events.h"
#include "game/core/platform.h"

namespace tb {

ENG_COMPONENT(GiantExtended, 0);

void GiantExtended::reflect(eng::ComponentReflector& r) {
    Enemy::reflect(r);
    r.field("faceObject", &GiantExtended::faceObject)
        .field("faceAngryTexture", &GiantExtended::faceAngryTexture)
        .field("faceDeadTexture", &GiantExtended::faceDeadTexture)
        .field("faceAngryTextureTimeSec", &GiantExtended::faceAngryTextureTimeSec)
        .atLeast(0)
        .field("useGroinHitAnim", &GiantExtended::useGroinHitAnim)
        .field("shootPosObject", &GiantExtended::shootPosObject)
        .field("giantRunningThroughSceneProb", &GiantExtended::giantRunningThroughSceneProb)
        .range(0, 100);
}

void GiantExtended::awake() {
    Enemy::awake();
    if (!useGroinHitAnim) return;
    // The name set here and the state watched below must stay the same, or leaving the hit
    // animation no longer leads to onGiantHitAnimEnd().
    giant.giantHitAnimName = "KickToTheGroinAnim";
    eng::Ref<GiantExtended> self(this);
    AnimationHelper::AddEventAtStateExit(animator.get(), "KickToTheGroinAnim", 0, [self] {
        if (GiantExtended* g = self.get()) g->onGiantHitAnimEnd();
    });
}

// Replaces the enemy's: a giant has no wander timer.
void GiantExtended::start() {
    // GiantHats::start() finds its wearer by this flag.
    isGiant = true;
    if (faceObject && !faceAngryTexture.empty()) {
        // Own copies of the face materials, so that the faces of other objects stay as they are.
        initMatsTexts.clear();
        for (eng::Renderer* r : faceObject->getComponentsInChildren<eng::Renderer>(true))
            initMatsTexts.emplace_back(r, r->material().texture);
    }
    // Only the marker's position is used, and getThrowPos() can still read that while the object
    // is inactive.
    if (shootPosObject) shootPosObject->setActive(false);
    hasThrowPos = bool(shootPosObject);
}

void GiantExtended::startGiantMove() {
    const float u = eng::random().value();
    // Decided before the base call, so the run that begins there already sees it. With a
    // probability of 30, u = 0.25 gives 30 > 25 and a straight run, u = 0.4 gives a circle; 0
    // always gives the circle.
    giant.isGiantRunningByCircle = !(giantRunningThroughSceneProb > u * 100);
    Character::startGiantMove();
}

void GiantExtended::onCharacterHitColliderHit(eng::Collider& collider) {
    if (giant.isGiantMoving) return;
    Character::onCharacterHitColliderHit(collider);
}

eng::Vec3 GiantExtended::getThrowPos() {
    if (shootPosObject) return shootPosObject->transform().position();
    if (lookAtObject) return lookAtObject->transform().position();
    return transform().position();
}

void GiantExtended::onGiantHit(ThrowObject* killerThrowObject) {
    // The base goes first because setFaceTexture() reads isDead: if the giant is dead after this
    // call, its dead face is shown instead of the angry one.
    Character::onGiantHit(killerThrowObject);
    if (!faceObject || faceAngryTexture.empty()) return;
    setFaceTexture(faceAngryTexture);
    // Each hit schedules its own restore; the last one to run shows the right face.
    eng::Ref<GiantExtended> self(this);
    platform::delayedCall(faceAngryTextureTimeSec, [self] {
        if (GiantExtended* g = self.get()) g->setFaceTexture({});
    });
}

void GiantExtended::kill(ThrowObject* killerThrowObject) {
    Character::kill(killerThrowObject);
    setFaceTexture({});
}

void GiantExtended::setFaceTexture(const std::string& texture) {
    if (initMatsTexts.empty()) return;
    // The dead texture wins over whatever is asked for, so a restore scheduled before the kill
    // cannot bring the living face back. Without a dead texture the request counts, and an empty
    // one gives each renderer its own first texture.
    const std::string& shown = isDead && !faceDeadTexture.empty() ? faceDeadTexture : texture;
    for (auto& [renderer, first] : initMatsTexts)
        if (eng::Renderer* r = renderer.get()) r->material().texture = shown.empty() ? first : shown;
}

} // namespace tb
