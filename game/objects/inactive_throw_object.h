#pragma once
// A throwable in waiting, carried by a fighter (a helmet, a shield): when the carrier dies it turns
// into a real throwable with the same settings.
#include "game/objects/throw_object.h"

namespace tb {

class InactiveThrowObject : public eng::Component {
public:
    bool putOnScene = false;
    // The settings the throwable is created with, as on ThrowObject.
    bool reflectFromWalls = false;
    float massMulOnThrow = 1;
    float giantDammage = 1;
    float giantKillMass = 0;
    bool kinematicUntillGiantThrowHit = false;
    std::shared_ptr<const eng::Material> materialAtHitGotDynamic;
    float massMultOnSetDynamic = 12;
    bool isBreakable = false;
    float activeBySizePushCoef = 1;
    float inactiveBySizePushCoef = 1;
    int activateHeroSize = -1;
    std::vector<GrowActivateObjMatData> heroGrowActivationData;
    std::shared_ptr<const eng::Material> activateThrowHeroMat;
    TOPos leftHandPos, rightHandPos;
    bool activated = false;

    static void reflect(eng::ComponentReflector& r);
    // Runs once; returns the new throwable (null when already activated).
    ThrowObject* activate();
};

} // namespace tb
