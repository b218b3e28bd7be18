/*
 * Carries hats on the giant's head and sends them flying when it is killed. Creation publishes
 * this object as the current one and installs the kill hook, start attaches it to the head bone of
 * the first giant found, and activateHat shows a hat from the settings by index. Colliders
 * switched off while a hat is worn are remembered and come back on the kill. The layer setting
 * changed for the flight is put back on destruction.
 */
#include "game/opponents/giant_hats.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "game/characters/character.h"
#include "game/characters/character_links.h"
#include "game/core/platform.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/game_settings.h"

namespace tb {

using eng::Vec3;

ENG_COMPONENT(GiantHats, 0);

void GiantHats::ActivateHat(int idx) {
    // Both static entry points do nothing when there is no current instance.
    if (GiantHats* h = current()) h->activateHat(idx);
}

void GiantHats::OnGiantKill() {
    if (GiantHats* h = current()) h->onGiantKill();
}

void GiantHats::awake() {
    s_current->reset(this);
    CharacterLinks::get().onGiantKill = [] { OnGiantKill(); };
    // A copy: destroying the editing aid changes the child list.
    std::vector<eng::Transform*> children = transform().children();
    for (eng::Transform* ch : children) {
        ch->object()->setActive(false);
        if (ch->object()->name == "GiantForHatsConfig") eng::destroy(ch->object());
    }
    body = getComponent<eng::Rigidbody>();
    // Kinematic while worn, so that gravity and forces do not pull it off the head.
    if (body) body->setIsKinematic(true);
}

void GiantHats::start() {
    Character* giant = nullptr;
    for (const eng::Ref<Character>& c : Character::allCharacters())
        if (c && c->isGiant) {
            giant = c.get();
            break;
        }
    eng::Animator* anim = giant ? giant->animator.get() : nullptr;
    eng::Transform* head = anim ? anim->getBoneTransform(eng::HumanBone::Head) : nullptr;
    // Without a giant the whole object is hidden; a giant without a head bone leaves it active but
    // unattached.
    if (!giant) {
        object()->setActive(false);
        return;
    }
    if (!head) return;
    // The world position is not kept, and the local pose is then zeroed to sit exactly on the
    // bone.
    transform().setParent(head, false);
    transform().setLocalRotation(eng::Quat::identity());
    transform().setLocalPosition(Vec3::zero());
}

void GiantHats::restoreColliders() {
    for (eng::Ref<eng::Collider>& c : disabledColliders)
        if (c) c->setEnabled(true);
    disabledColliders.clear();
}

void GiantHats::activateHat(int idx) {
    for (eng::Transform* ch : transform().children())
        ch->object()->setActive(false);
    // Hiding the old hat and restoring its colliders come before the index check, so an index such
    // as -1 simply takes the hat off.
    restoreColliders();
    const GameSettings* cfg = GameSettings::config();
    if (!cfg || idx < 0 || size_t(idx) >= cfg->giantHats.size()) return;
    eng::SceneObject* hat = cfg->giantHats[size_t(idx)].get();
    if (!hat) return;
    hat->setActive(true);
    // Only colliders found enabled are recorded, so restoring cannot switch on one that was off
    // beforehand.
    for (eng::Collider* c : hat->getComponentsInChildren<eng::Collider>(true))
        if (c->enabled()) {
            c->setEnabled(false);
            disabledColliders.emplace_back(c);
        }
}

void GiantHats::onGiantKill() {
    // Keeps the world pose, so the flight begins where the head was.
    transform().setParent(nullptr, true);
    restoreColliders();
    if (eng::Rigidbody* b = body.get()) {
        b->setIsKinematic(false);
        Vec3 dir;
        if (Character* hero = CharacterLinks::currentHero())
            dir = transform().position() - hero->transform().position();
        // Height is dropped before normalizing, so the sideways push has its full strength of 800
        // however far above the hero the hat is.
        dir.y = 0;
        dir = dir.normalized();
        eng::Random& rnd = eng::random();
        // The upward part varies from 910 to 1300, and the mass plays no role in this mode.
        b->addForce(Vec3(dir.x * 800, rnd.range(0.7f, 1.0f) * 1300, dir.z * 800),
                    eng::ForceMode::Acceleration);
        b->addTorque(rnd.insideUnitSphere() * 100, eng::ForceMode::Acceleration);
    }
    SceneObjectHelper::SetLayerRecursively(object(), kFlyingLayer);
    // Saved once only: a second kill would read the value set on the next line and lose the
    // earlier one.
    if (!m_layerPairIgnoredBefore) m_layerPairIgnoredBefore = eng::Physics::getIgnoreLayerCollision(0, kFlyingLayer);
    eng::Physics::ignoreLayerCollision(0, kFlyingLayer, true);
    eng::Ref<eng::SceneObject> self(object());
    // Moving to layer 0 takes the hat out of the ignored pair, so it collides with that layer
    // again; the reference is tested because it may be gone by then.
    platform::delayedCall(kFlyThroughSec, [self] {
        if (self) SceneObjectHelper::SetLayerRecursively(self.get(), 0);
    });
}

void GiantHats::onDestroy() {
    if (m_layerPairIgnoredBefore) eng::Physics::ignoreLayerCollision(0, kFlyingLayer, *m_layerPairIgnoredBefore);
    // Cleared only while it still points here, so a newer instance that has taken over stays
    // registered.
    if (s_current->get() == this) s_current->reset();
}

} // namespace tb
