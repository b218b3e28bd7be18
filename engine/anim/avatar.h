#pragma once
// A procedural humanoid (content/avatars/<name>.json): the skeleton's rest pose from a few
// proportions, the primitives that show each bone, and optional ragdoll parts.
//   {"height": 1.8,
//    "proportions": {"legs": 1, "torso": 1, "arms": 1, "head": 1, "shoulders": 1, "hips": 1,
//                    "girth": 1, "limbs": 1},
//    "materials": {"skin": "skin_light", "top": "shirt_red", "bottom": "jeans", "shoes": "shoes_white",
//                  "eyes": "eyes_dark"},
//    "sleeves": "Short", "trousers": "Long",
//    "parts": [{"name": "Cap", "bone": "Head", "mesh": "Sphere", "material": "cap_red",
//               "position": [0, 0.25, 0], "rotation": [0, 0, 0], "scale": [0.34, 0.16, 0.34]}],
//    "ragdoll": {"mass": 60}}
// Every length is for a 1.8 m body and scales with "height"; parts' positions and scales too.
// Sleeves: None, Short, Long; trousers: Shorts, Long. Without "ragdoll" no physics parts are made.
//
// The rest pose stands upright facing +Z with the arms hanging down; every bone's rest rotation is
// the identity, so clip rotations read as plain joint angles (X swings a limb forwards or back,
// Z raises it sideways).
#include "engine/anim/humanoid.h"
#include "engine/content/field_codecs.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class SceneObject;

struct AvatarBone {
    Vec3 restPosition; // in the parent bone's space (the hips: in the avatar root's)
    Quat restRotation;
    float length = 0;        // to the bone's far end (its child, or its tip for hands, feet and head)
    float radius = 0;        // of its ragdoll capsule
    Vec3 direction{0, 1, 0}; // towards the far end, in the bone's space
};

struct AvatarPart {
    std::string name;
    HumanBone bone = HumanBone::Hips;
    PrimitiveMesh mesh = PrimitiveMesh::Sphere;
    std::shared_ptr<const Material> material;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();
};

struct AvatarRagdoll {
    bool enabled = false;
    float mass = 60;
};

class Avatar {
public:
    static constexpr const char* kAssetFolder = "avatars";
    static std::shared_ptr<Avatar> loadAsset(const Json& file, LoadContext& ctx);

    std::string name;
    float height = 1.8f;
    std::array<AvatarBone, kHumanBoneCount> bones;
    std::vector<AvatarPart> parts; // the body first, then the authored extras
    AvatarRagdoll ragdoll;

    // Builds the rig under `root`: bone objects named after HumanBone, each bone's primitives as
    // children with MeshRenderers, a SkinnedMeshRenderer on `root` over all of them, and the ragdoll
    // parts when the avatar has them. Works on detached trees (content loading) and live ones.
    void build(SceneObject& root) const;
    // The bone objects under `root` when a rig is there, else false.
    static bool findBones(SceneObject& root, SceneObject* out[kHumanBoneCount]);
};

// Adds the ragdoll parts of `avatar` to the built bones: kinematic rigid bodies on the major
// bones, capsule colliders and cone-twist joints to the parent body. Defined with the physics
// backend; a no-op (with a warning) in builds without it.
void buildAvatarRagdoll(const Avatar& avatar, SceneObject* bones[kHumanBoneCount]);

} // namespace eng
