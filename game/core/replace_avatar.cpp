/*
 * Puts a copy of a template where an old object stands by copying its local transform, then
 * retires the old one.
 */
#include "game/core/replace_avatar.h"
#include "engine/content/instantiate.h"
#include "engine/scene/world.h"

namespace tb {

eng::SceneObject* replaceAvatar(eng::SceneObject& old, const eng::SceneObject& avatarTemplate) {
    eng::Transform& ot = old.transform();
    eng::SceneObject* fresh = eng::instantiate(&avatarTemplate, ot.parent());
    fresh->setActive(true);
    eng::Transform& ft = fresh->transform();
    ft.setParent(ot.parent(), false);
    ft.setLocalRotation(ot.localRotation());
    ft.setLocalScale(ot.localScale());
    ft.setLocalPosition(ot.localPosition());
    // Destruction comes later, so hiding and detaching keep both avatars from showing under one
    // parent meanwhile.
    old.setActive(false);
    ot.setParent(nullptr, true);
    eng::destroy(&old);
    return fresh;
}

} // namespace tb
