/*
 * Plain tuning data for one giant: the initialisers are the values a field has when nothing sets
 * it, and reflect exposes every field under its own name. Nothing here runs or checks the values.
 */
#pragma once
// A giant's tuning: lives between moves, the circle it moves on, its throwable and its timings.
#include "engine/core/schema_fwd.h"
#include "game/core/gs_min_max_float.h"
#include <vector>

namespace tb {

struct GiantData {
    float numHitsToMove = 3;
    int numMovesToDie = 3;
    float walkRadius = 50;
    // Empty unless authored, so code that picks a place on the circle has to cope with zero
    // entries. These angles are degrees while GiantState keeps its current angle in radians, so
    // convert when passing from one to the other.
    std::vector<float> positionsOnCircle; // degrees
    eng::Ref<eng::SceneObject> throwBaseObject;
    GSMinMaxFloat firstThrowDelay{1, 2};
    GSMinMaxFloat throwIntervals{5, 10};
    float runCircTime = 8;
    float stompsInterval = 0.6f;
    bool shakeCameraOnGiantMove = true;
    bool throwObjsOnGiantMove = true;
    float throwObjsPowerMul = 1;

    static void reflect(eng::Reflector<GiantData>& r) {
        r.field("numHitsToMove", &GiantData::numHitsToMove)
            .field("numMovesToDie", &GiantData::numMovesToDie)
            .field("walkRadius", &GiantData::walkRadius)
            .field("positionsOnCircle", &GiantData::positionsOnCircle)
            .field("throwBaseObject", &GiantData::throwBaseObject)
            .field("firstThrowDelay", &GiantData::firstThrowDelay)
            .field("throwIntervals", &GiantData::throwIntervals)
            .field("runCircTime", &GiantData::runCircTime)
            .field("stompsInterval", &GiantData::stompsInterval)
            .field("shakeCameraOnGiantMove", &GiantData::shakeCameraOnGiantMove)
            .field("throwObjsOnGiantMove", &GiantData::throwObjsOnGiantMove)
            .field("throwObjsPowerMul", &GiantData::throwObjsPowerMul);
    }
};

} // namespace tb
