#pragma once
// A ragdoll joint: ties the Rigidbody on this object to `connectedBody` (or to the world when
// null) at `anchor`, a ball joint whose twist about `axis` stays in [lowTwistLimit,
// highTwistLimit] and whose swing stays inside a cone of swing1Limit (about swingAxis) and
// swing2Limit (about the third axis). Degrees. The pose at creation is the rest pose.
// Destroying or disabling the component removes the joint.
#include "engine/content/reflection.h"
#include "engine/physics/rigidbody.h"

namespace eng {

namespace phys {
struct JointEntry;
struct Access;
} // namespace phys

class CharacterJoint : public Component {
public:
    ~CharacterJoint() override;

    Ref<Rigidbody> connectedBody;
    Vec3 anchor;             // in this object's local space
    Vec3 axis{1, 0, 0};      // twist axis, local
    Vec3 swingAxis{0, 1, 0}; // local
    float lowTwistLimit = -20;
    float highTwistLimit = 70;
    float swing1Limit = 40;
    float swing2Limit = 40;
    bool enableCollision = false; // between the two joined bodies

    // Applies changed fields or a new connectedBody (rebuilds the joint before the next step).
    void refresh();
    bool inSimulation() const;

    static void reflect(ComponentReflector& r);
    void onEnable() override;
    void onDisable() override;

private:
    friend struct phys::Access;
    phys::JointEntry* m_entry = nullptr;
};

} // namespace eng
