#pragma once
// A renderer and the material it takes when its owner becomes usable at the hero's size.
#include "engine/core/schema_fwd.h"
#include "engine/render/renderer.h"
#include <memory>

namespace tb {

struct GrowActivateObjMatData {
    eng::Ref<eng::Renderer> obj;
    std::shared_ptr<const eng::Material> mat;

    static void reflect(eng::Reflector<GrowActivateObjMatData>& r) {
        r.field("obj", &GrowActivateObjMatData::obj).field("mat", &GrowActivateObjMatData::mat);
    }
    // Gives each renderer its material; pairs missing either are skipped.
    static void apply(const std::vector<GrowActivateObjMatData>& list) {
        for (const auto& d : list)
            if (d.obj && d.mat) d.obj->setSharedMaterial(d.mat);
    }
};

} // namespace tb
