#pragma once
// The humanoid skeleton every fighter shares. Bones are listed parents first, so a walk in enum
// order visits a bone after its parent (forward kinematics, rig building, ragdoll set-up).
#include "engine/content/field_codecs.h"
#include <array>
#include <string_view>

namespace eng {

enum class HumanBone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    Count
};
inline constexpr int kHumanBoneCount = int(HumanBone::Count);

template <> struct EnumNames<HumanBone> {
    static constexpr std::pair<const char*, HumanBone> values[] = {
        {"Hips", HumanBone::Hips},
        {"Spine", HumanBone::Spine},
        {"Chest", HumanBone::Chest},
        {"Neck", HumanBone::Neck},
        {"Head", HumanBone::Head},
        {"LeftUpperLeg", HumanBone::LeftUpperLeg},
        {"LeftLowerLeg", HumanBone::LeftLowerLeg},
        {"LeftFoot", HumanBone::LeftFoot},
        {"RightUpperLeg", HumanBone::RightUpperLeg},
        {"RightLowerLeg", HumanBone::RightLowerLeg},
        {"RightFoot", HumanBone::RightFoot},
        {"LeftUpperArm", HumanBone::LeftUpperArm},
        {"LeftLowerArm", HumanBone::LeftLowerArm},
        {"LeftHand", HumanBone::LeftHand},
        {"RightUpperArm", HumanBone::RightUpperArm},
        {"RightLowerArm", HumanBone::RightLowerArm},
        {"RightHand", HumanBone::RightHand},
    };
};

// The bone's scene object name in a built rig ("Hips", "LeftHand", ...).
inline const char* humanBoneName(HumanBone b) { return EnumNames<HumanBone>::values[int(b)].first; }
// The parent bone; Count for the hips, whose parent is the avatar root.
inline HumanBone humanBoneParent(HumanBone b) {
    static constexpr HumanBone parents[kHumanBoneCount] = {
        HumanBone::Count,         HumanBone::Hips,          HumanBone::Spine,
        HumanBone::Chest,         HumanBone::Neck,          HumanBone::Hips,
        HumanBone::LeftUpperLeg,  HumanBone::LeftLowerLeg,  HumanBone::Hips,
        HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::Chest,
        HumanBone::LeftUpperArm,  HumanBone::LeftLowerArm,  HumanBone::Chest,
        HumanBone::RightUpperArm, HumanBone::RightLowerArm,
    };
    return parents[int(b)];
}
inline bool humanBoneFromName(std::string_view name, HumanBone& out) {
    for (const auto& [n, v] : EnumNames<HumanBone>::values)
        if (name == n) {
            out = v;
            return true;
        }
    return false;
}

// Per-bone weights of a layer mask: 1 animates the bone, 0 leaves it to the layers below.
using BoneMask = std::array<float, kHumanBoneCount>;

} // namespace eng
