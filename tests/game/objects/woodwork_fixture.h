#pragma once
// The hero arena with the shipped trees, wood pieces, cannon tower and shield templates, and the
// settings naming the cut-wood and back-wood templates.
#include "../characters/hero_fixture.h"
#include "engine/content/instantiate.h"
#include "engine/scene/world.h"
#include "game/core/scene_object_helper.h"
#include "game/objects/free_wood.h"
#include "game/objects/shield_object.h"
#include "game/objects/tower_cannon.h"
#include "game/objects/tree.h"
#include "game/settings/woodwork_report.h"

namespace tbtest {

inline constexpr const char* kWoodSettings =
    R"("baseCuttedWoodObject": "@CutWood", "baseWoodOnBackObject": "@WoodOnBack")";

struct WoodworkFixture : HeroFixture {
    WoodworkFixture() {
        namespace fs = std::filesystem;
        const fs::path shipped = TB_CONTENT_DIR;
        for (const char* file : {"Trees.json", "Buildings.json"})
            fs::copy(shipped / "templates" / file, content.dir / "templates" / file);
    }

    // The hero at (0, 0, -5) with the wood templates set, `extraSettings` spliced in.
    void bootWoodwork(const std::string& extraSettings = "") {
        bootHero("Hero", {0, 0, -5},
                 std::string(kWoodSettings) + (extraSettings.empty() ? "" : ", " + extraSettings));
    }

    static float horizontal(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
    static int shownSlots(const tb::Hero& h) {
        int n = 0;
        for (const auto& s : h.woodsOnBackObjects)
            n += s && s->activeSelf();
        return n;
    }
};

} // namespace tbtest
