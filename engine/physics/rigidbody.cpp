/*
 * Reads constraint lists from content and passes the body's enabling, disabling and destruction to
 * the simulation. m_actor marks a body that the simulation holds, and removal is requested only
 * while it is set.
 */
#include "engine/physics/rigidbody.h"
#include "engine/physics/physics_internal.h"

namespace eng {

ENG_COMPONENT(Rigidbody, 0);

namespace {
// The combined names are accepted too, so "FreezeRotation" sets all three rotation bits at once.
constexpr std::pair<const char*, RigidbodyConstraints> kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};
} // namespace

void FieldCodec<RigidbodyConstraints>::load(const Json& v, RigidbodyConstraints& out, LoadContext& ctx) {
    if (!v.is_array())
        return ctx.error("expected a list of constraint names (FreezePositionY, FreezeRotationX, ...)");
    // Flags gather in a local value and reach out only once the whole list is accepted, so a bad
    // entry leaves out untouched. An empty list gives None.
    RigidbodyConstraints c = RigidbodyConstraints::None;
    for (const Json& item : v) {
        bool found = false;
        if (item.is_string())
            for (const auto& [name, flag] : kConstraintNames)
                if (item.get<std::string>() == name) {
                    // FreezePositionY (4) and FreezeRotationX (16) combine to 20; a repeated name
                    // changes nothing.
                    c = c | flag;
                    found = true;
                }
        // Entries that are not strings also end here, since found stays false for them.
        if (!found) return ctx.error("unknown constraint " + item.dump());
    }
    out = c;
}

void Rigidbody::reflect(ComponentReflector& r) {
    r.field("mass", &Rigidbody::m_mass)
        .field("drag", &Rigidbody::m_drag)
        .field("angularDrag", &Rigidbody::m_angularDrag)
        .field("useGravity", &Rigidbody::m_useGravity)
        .field("isKinematic", &Rigidbody::m_isKinematic)
        .field("interpolation", &Rigidbody::m_interpolation)
        .field("collisionDetectionMode", &Rigidbody::m_collisionDetection)
        .field("constraints", &Rigidbody::m_constraints);
}

Rigidbody::~Rigidbody() {
    if (m_actor) phys::bodyDisabled(*this);
}
void Rigidbody::onEnable() { phys::bodyEnabled(*this); }
void Rigidbody::onDisable() {
    if (m_actor) phys::bodyDisabled(*this);
}

} // namespace eng
