/*
 * Turns a JSON object into a shared material, starting from the member defaults so that omitted
 * keys keep them, and holds the fallback instance. A non-object yields null; field problems are
 * reported through the context and the material is still returned.
 */
#include "engine/physics/physic_material.h"
#include "engine/content/reflection.h"
#include <algorithm>

namespace eng {

ENG_ASSET_KIND(PhysicMaterial);

const PhysicMaterial& PhysicMaterial::defaults() {
    // Built on the first call; every caller shares this one instance.
    static const PhysicMaterial m;
    return m;
}

std::shared_ptr<PhysicMaterial> PhysicMaterial::loadAsset(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a physic material object");
        return nullptr;
    }
    auto m = std::make_shared<PhysicMaterial>();
    m->name = ctx.file;
    for (auto& [key, v] : j.items()) {
        // Set before the value is read, so that an error about it carries this key.
        ctx.field = key;
        if (key == "bounciness")
            FieldCodec<float>::load(v, m->bounciness, ctx);
        else if (key == "staticFriction")
            FieldCodec<float>::load(v, m->staticFriction, ctx);
        else if (key == "dynamicFriction")
            FieldCodec<float>::load(v, m->dynamicFriction, ctx);
        else if (key == "frictionCombine")
            FieldCodec<PhysicMaterialCombine>::load(v, m->frictionCombine, ctx);
        else if (key == "bounceCombine")
            FieldCodec<PhysicMaterialCombine>::load(v, m->bounceCombine, ctx);
        else
            ctx.error("unknown field");
    }
    // Range checks see the final values: a bounciness of 1.5 is reported but kept, not clamped.
    ctx.field = "bounciness";
    if (m->bounciness < 0 || m->bounciness > 1) ctx.error("expected a value in 0..1");
    ctx.field = "staticFriction";
    if (m->staticFriction < 0) ctx.error("expected a value of 0 or more");
    ctx.field = "dynamicFriction";
    if (m->dynamicFriction < 0) ctx.error("expected a value of 0 or more");
    // Otherwise the context would still name dynamicFriction after the load.
    ctx.field.clear();
    return m;
}

} // namespace eng
