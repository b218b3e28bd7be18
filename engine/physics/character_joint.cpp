/*
 * Ties the joint component to the simulation: enabling registers it, while disabling, destroying
 * and refreshing reach phys only when m_entry is set. The joint settings are plain public fields,
 * so writing one has no effect here until refresh() passes the change on.
 */
#include "engine/physics/character_joint.h"
#include "engine/physics/physics_internal.h"

namespace eng {

ENG_COMPONENT(CharacterJoint, 0);

void CharacterJoint::reflect(ComponentReflector& r) {
    r.field("connectedBody", &CharacterJoint::connectedBody)
        .field("anchor", &CharacterJoint::anchor)
        .field("axis", &CharacterJoint::axis)
        .field("swingAxis", &CharacterJoint::swingAxis)
        .field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .field("swing1Limit", &CharacterJoint::swing1Limit)
        .field("swing2Limit", &CharacterJoint::swing2Limit)
        .field("enableCollision", &CharacterJoint::enableCollision);
}

CharacterJoint::~CharacterJoint() {
    if (m_entry) phys::jointDisabled(*this);
}
void CharacterJoint::onEnable() { phys::jointEnabled(*this); }
void CharacterJoint::onDisable() {
    if (m_entry) phys::jointDisabled(*this);
}
void CharacterJoint::refresh() {
    // With no entry there is no joint to rebuild, so the call does nothing.
    if (m_entry) phys::jointChanged(*this);
}
bool CharacterJoint::inSimulation() const { return m_entry != nullptr; }

} // namespace eng
