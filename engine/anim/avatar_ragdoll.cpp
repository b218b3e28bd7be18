#include "engine/anim/avatar.h"
#include "engine/core/log.h"

namespace eng {

void buildAvatarRagdoll(const Avatar& avatar, SceneObject* /*bones*/[kHumanBoneCount]) {
    log::warning("avatar %s: ragdoll parts need the physics module, which this build lacks",
                 avatar.name.c_str());
}

} // namespace eng
