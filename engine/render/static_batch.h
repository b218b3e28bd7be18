#pragma once
// Scenery that stays put, combined once into world-space geometry so that the frame draws it in a
// call per texture instead of a call per object. The members keep their renderers: each frame the
// batch compares what every member would draw with what it combined, and a member that moved, was
// retinted, turned see-through or was switched off leaves the batch for good (from then on it is
// drawn like any other renderer) and the rest is combined again. So combining changes no picture.
#include "engine/render/draw_list.h"
#include "engine/scene/object.h"
#include <vector>

namespace eng {

class MeshRenderer;

class StaticBatch {
public:
    // Replaces the batch with these renderers. See-through, disabled and inactive ones are left out.
    void combine(const std::vector<MeshRenderer*>& renderers);
    void clear();

    // Checks the members against what they draw now and recombines when one has changed. Call once
    // per frame before drawing.
    void refresh();
    // The combined geometry (empty when nothing is batched).
    const StaticGeometry& geometry() const { return m_geometry; }
    size_t memberCount() const { return m_members.size(); }

private:
    struct Member {
        Ref<MeshRenderer> renderer;
        MeshDraw drawn; // what it drew when combined
    };
    void rebuild();

    std::vector<Member> m_members;
    std::vector<Member> m_kept; // scratch of refresh(), kept for its capacity
    DrawList m_scratch;         // one member's draw, kept for its capacity
    StaticGeometry m_geometry;
};

} // namespace eng
