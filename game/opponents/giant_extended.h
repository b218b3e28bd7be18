#pragma once
// The enemy used for giants: a face that turns angry for a while after each hit and dead after the
// kill, an optional groin-hit animation, a point throws at it aim for, and a random choice between
// running around its circle and straight through the scene. The lives, runs, stomps and throws are
// the shared fighter's giant behaviour.
#include "engine/render/renderer.h"
#include "game/opponents/enemy.h"
#include <string>
#include <utility>
#include <vector>

namespace tb {

class GiantExtended : public Enemy {
public:
    // Authored.
    eng::Ref<eng::SceneObject> faceObject; // the part of the model whose renderers show the face
    std::string faceAngryTexture;          // texture names; empty for none
    std::string faceDeadTexture;
    float faceAngryTextureTimeSec = 1.3f;
    bool useGroinHitAnim = false;
    eng::Ref<eng::SceneObject> shootPosObject;
    float giantRunningThroughSceneProb = 100; // percent of runs straight through the scene
    // Run-time: the giant's own face materials with the texture each had before any change. Empty
    // when the face never changes.
    std::vector<std::pair<eng::Ref<eng::Renderer>, std::string>> initMatsTexts;

    static void reflect(eng::ComponentReflector& r);

    void awake() override;
    void start() override;
    void startGiantMove() override;
    void onCharacterHitColliderHit(eng::Collider& collider) override;
    eng::Vec3 getThrowPos() override;
    void onGiantHit(ThrowObject* killerThrowObject) override;
    void kill(ThrowObject* killerThrowObject = nullptr) override;
    // Shows `texture` on the face; empty shows the first face, or the dead one once the giant died.
    virtual void setFaceTexture(const std::string& texture);
};

} // namespace tb
