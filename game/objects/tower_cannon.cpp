/*
 * Adds a firing timer to the tower's build step. Until the tower is built a frame only tries to
 * build it; from the frame of success on, the timer runs down and its expiry draws a new interval
 * and attempts a shot. A shot clones the hidden ball and pushes it with a velocity worked out for
 * a fixed launch angle, so the speed alone adapts to the distance and height of the target.
 */
#include "game/objects/tower_cannon.h"
#include "engine/content/instantiate.h"
#include "engine/loop/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/characters/hero.h"
#include "game/characters/throw_object.h"
#include "game/core/horizontal.h"
#include "game/settings/woodwork_report.h"
#include <cmath>

namespace tb {

using eng::Vec3;

ENG_COMPONENT(TowerCannon, 0);

void TowerCannon::reflect(eng::ComponentReflector& r) {
    Tower::reflect(r);
    r.field("baseCannonball", &TowerCannon::baseCannonball)
        .field("firstShootDelay", &TowerCannon::firstShootDelay)
        .field("shotsTimeInterval", &TowerCannon::shotsTimeInterval);
}

void TowerCannon::start() {
    Tower::start();
    if (eng::SceneObject* ball = baseCannonball.get()) ball->setActive(false);
}

void TowerCannon::buildThisTower() {
    // Tested before the base call, which sets the flag; without it a repeated call would redraw
    // the delay of a running timer.
    if (wasBuilt()) return;
    Tower::buildThisTower();
    timeToNextShoot = firstShootDelay.getRandValue();
}

void TowerCannon::update() {
    if (!wasBuilt()) {
        checkCanBuild();
        if (!wasBuilt()) return;
    }
    if (timeToNextShoot > 0) timeToNextShoot -= eng::Engine::current().time.deltaTime;
    if (timeToNextShoot <= 0) shoot();
}

void TowerCannon::shoot() {
    // Rearmed before the checks below, so a skipped shot waits a whole interval instead of
    // retrying every frame.
    timeToNextShoot = shotsTimeInterval.getRandValue();
    eng::SceneObject* ball = baseCannonball.get();
    if (!ball) return;
    Hero* hero = Hero::current();
    Character* target = hero ? hero->enemy.get() : nullptr;
    if (!target) return;
    const std::optional<Vec3> v =
        calcBallisticVelocityVector(ball->transform().position(), target->lookAtPos(), kLaunchAngle);
    if (!v) return;

    eng::audio().play("tower_shot");
    eng::SceneObject* clone = eng::instantiate(ball, ball->transform().parent());
    clone->setActive(true);
    auto* body = clone->getComponent<eng::Rigidbody>();
    if (!body) return;
    // A ball that carries a throw object flies as the hero's throw: it knocks down what it hits.
    if (auto* t = clone->getComponent<ThrowObject>()) t->flyAsThrowOf(hero);
    // An impulse changes velocity by impulse over mass, so multiplying by the mass adds exactly v
    // to a ball of any weight.
    body->addForce(*v * body->mass(), eng::ForceMode::Impulse);
    ++WoodworkReport::counts().cannonShots;
}

std::optional<Vec3> TowerCannon::calcBallisticVelocityVector(Vec3 source, Vec3 target, float angle) {
    const float g = eng::Physics::gravity().y;
    const Vec3 across = flat(target - source);
    const float d = across.length();
    const float h = target.y - source.y;
    const float theta = angle * eng::kDeg2Rad;
    const float c = std::cos(theta);
    // This is h = d tan(theta) + g d^2 / (2 v^2 cos^2(theta)) solved for v^2, with g negative. For
    // g = -9.81, d = 10, h = 0 and 35 degrees it gives -981 / -9.4, about 104.4, so a speed near
    // 10.2.
    const float radicand = g * d * d / (2 * c * c * (h - d * std::tan(theta)));
    // The negated test also catches NaN, which a target at the very source produces as 0 / 0.
    if (!(radicand > 0) || !std::isfinite(radicand)) return std::nullopt;
    const float speed = std::sqrt(radicand);
    return (across.normalized() * c + Vec3::up() * std::sin(theta)) * speed;
}

} // namespace tb
