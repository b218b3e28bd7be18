#pragma once
// A piece of a breakable throwable. It waits inside the whole object without a body of its own
// (its colliders join the whole's body) and becomes a free throwable when the whole breaks.
#include "game/characters/rigid_body_data.h"
#include "game/characters/throw_object.h"
#include <optional>

namespace tb {

class PartThrowObject : public ThrowObject {
public:
    std::optional<RigidBodyData> bodyData;
    bool isActive = false;
    int initLayer = 0;

    // Replaces the throwable's creation hook: the piece neither registers nor initialises yet.
    void awake() override;
    void activate(std::optional<eng::Vec3> velocity = std::nullopt);
    // A fighter revived: pieces lying in the arena are released.
    void onRevive();
};

} // namespace tb
