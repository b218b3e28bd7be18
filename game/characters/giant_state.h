#pragma once
// What a giant keeps while it plays: lives left, the throw countdown, the move around its circle and
// the fatality finisher's answer. Only fighters with `isGiant` use it; the hero may target the
// giant that became a fatality victim.
#include <limits>
#include <string>

namespace tb {

struct GiantState {
    float initGiantLifes = 0;
    float giantLifes = 0;
    float leftTimeGiantToThrow = std::numeric_limits<float>::infinity();
    std::string giantHitAnimName = "HitReactionAnim";
    bool isPlayingGiantHitAnim = false;
    bool isGiantMoving = false;
    int lastGiantTargetPosOnCircId = -1;
    float curGiantCircPosAngRad = 0;
    bool waitGiantRun = false;
    bool isGiantRunningByCircle = true;
    bool waitesFatalityResponce = false; // dead, standing dizzy until the player answers the offer
    bool isFatalityVictim = false;
    bool fatalityChecked = false;
};

} // namespace tb
