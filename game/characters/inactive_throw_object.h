#pragma once
// A throwable in waiting, carried by a fighter (a helmet, a shield): when the carrier dies it turns
// into a real throwable with the same settings.
#include "game/characters/throw_object.h"

namespace tb {

class InactiveThrowObject : public eng::Component, public ThrowObjectSettings {
public:
    bool putOnScene = false;
    bool activated = false;

    static void reflect(eng::ComponentReflector& r);
    // Runs once; returns the new throwable (null when already activated).
    ThrowObject* activate();
};

} // namespace tb
