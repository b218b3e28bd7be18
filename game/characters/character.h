#pragma once
// The fighter, as far as the level flow needs it.
//
// Seam (fighters): the fighter core (avatars, ragdolls, targets, throwing, the run-in spawn tween,
// revival, fatality answers) is built by the fighters issue on top of this class. What is here is
// what the level controller reads and calls: the registry, the flags and the entry points.
#include "engine/content/reflection.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include <vector>

namespace tb {

class Character : public eng::Component {
public:
    // Every created fighter in creation order; entered on creation, left on destruction.
    static std::vector<eng::Ref<Character>> allCharacters;

    bool isGiant = false;

    bool isDead = false;
    bool isPlayer = false;
    bool waitesFatalityResponce = false;

    void setIsPlayer() { isPlayer = true; }

    // Seam (fighters): death as a ragdoll; here the fighter is only marked dead.
    virtual void kill() { isDead = true; }
    // Seam (fighters): back to the alive state.
    virtual void revive() { isDead = false; }
    // Seam (fighters): the run-in from the spawn point; here the fighter is switched on at
    // (spawn x, own y, spawn z) and stays there.
    virtual void spawn(eng::Vec3 spawnPoint);
    // Seam (fighters): avatar swaps by template or by skin index.
    virtual void changeAvatar(const eng::SceneObject* avatarTemplate) { (void)avatarTemplate; }
    virtual void changeAvatar(int avatarIndex) { (void)avatarIndex; }
    // Seam (giants and fatality): the fatality answer.
    virtual void activateFatality() { waitesFatalityResponce = false; }
    virtual void cancelFatality() {
        isDead = false;
        waitesFatalityResponce = false;
        kill();
    }

    void awake() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);
};

} // namespace tb
