#pragma once
// Surface response of a collider (content/physic_materials/<name>.json):
//   {"bounciness": 0, "staticFriction": 0.6, "dynamicFriction": 0.6,
//    "frictionCombine": "Average", "bounceCombine": "Average"}
// Colliders share the asset; code may also build one at run time and hand it to colliders.
#include "engine/content/field_codecs.h"
#include "engine/physics/physics_types.h"
#include <algorithm>
#include <memory>
#include <string>

namespace eng {

struct PhysicMaterial {
    static constexpr const char* kAssetFolder = "physic_materials";
    static std::shared_ptr<PhysicMaterial> loadAsset(const Json& file, LoadContext& ctx);

    std::string name;
    float bounciness = 0; // 0..1
    float staticFriction = 0.6f;
    float dynamicFriction = 0.6f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    // The material of colliders that have none.
    static const PhysicMaterial& defaults();
    // Inline: the simulation asks it for every new contact point.
    static float combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
        switch (std::max(ma, mb)) {
        case PhysicMaterialCombine::Average:
            return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
        }
        return a;
    }
};

} // namespace eng
