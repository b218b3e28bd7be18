#pragma once
// The authored settings of a throwable. A throwable in waiting (InactiveThrowObject) carries the same
// record and hands it over when it turns into a real throwable; both components read these fields
// from content under their own names.
#include "engine/core/schema_fwd.h"
#include "engine/render/material.h"
#include "game/characters/grow_activate_obj_mat_data.h"
#include "game/characters/to_pos.h"
#include <memory>
#include <vector>

namespace tb {

struct ThrowObjectSettings {
    bool reflectFromWalls = false; // duel ball: bounces without losing speed; the level plays in duel mode
    float massMulOnThrow = 1;
    float giantDammage = 1;
    float giantKillMass = 0;
    bool kinematicUntillGiantThrowHit = false;
    std::shared_ptr<const eng::Material> materialAtHitGotDynamic;
    float massMultOnSetDynamic = 12;
    bool isBreakable = false;
    float activeBySizePushCoef = 1;
    float inactiveBySizePushCoef = 1;
    int activateHeroSize = -1; // -1 off, 0 always usable, n: usable once the hero is bigger than n
    std::vector<GrowActivateObjMatData> heroGrowActivationData;
    std::shared_ptr<const eng::Material> activateThrowHeroMat;
    TOPos leftHandPos, rightHandPos;

    // Registers the fields on `Owner`, a component deriving from this record.
    template <class Owner> static void reflectOn(eng::ComponentReflector& r) {
        auto field = [&r]<class M>(const char* name, M ThrowObjectSettings::*member) {
            r.field(name, static_cast<M Owner::*>(member));
        };
        field("reflectFromWalls", &ThrowObjectSettings::reflectFromWalls);
        field("massMulOnThrow", &ThrowObjectSettings::massMulOnThrow);
        field("giantDammage", &ThrowObjectSettings::giantDammage);
        field("giantKillMass", &ThrowObjectSettings::giantKillMass);
        field("kinematicUntillGiantThrowHit", &ThrowObjectSettings::kinematicUntillGiantThrowHit);
        field("materialAtHitGotDynamic", &ThrowObjectSettings::materialAtHitGotDynamic);
        field("massMultOnSetDynamic", &ThrowObjectSettings::massMultOnSetDynamic);
        field("isBreakable", &ThrowObjectSettings::isBreakable);
        field("activeBySizePushCoef", &ThrowObjectSettings::activeBySizePushCoef);
        field("inactiveBySizePushCoef", &ThrowObjectSettings::inactiveBySizePushCoef);
        field("activateHeroSize", &ThrowObjectSettings::activateHeroSize);
        field("heroGrowActivationData", &ThrowObjectSettings::heroGrowActivationData);
        field("activateThrowHeroMat", &ThrowObjectSettings::activateThrowHeroMat);
        field("leftHandPos", &ThrowObjectSettings::leftHandPos);
        field("rightHandPos", &ThrowObjectSettings::rightHandPos);
    }
};

} // namespace tb
