#pragma once
// A tree of stacked trunk segments: the direct children named "Trunk..." (lowest first) and an
// optional cut trigger, the first direct child named "TriggerHitColliders...". Each cut takes the
// lowest segment away, throws two wood pieces out of it and lets the rest of the tree drop down by
// one segment. The hero cuts trees it stands next to; a fast body passing the trigger cuts too.
// When the last segment goes, what is left (the crown) fades out as it sinks, and the optional
// visual-only child "Stump" shows where the tree stood.
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_service.h"
#include "game/core/game_run.h"
#include <vector>

namespace tb {

class Tree : public eng::Component {
public:
    // Every live tree in creation order.
    static std::vector<eng::Ref<Tree>>& allTrees() { return *s_allTrees; }

    std::vector<eng::Ref<eng::SceneObject>> trunksObjectsByY; // remaining segments, lowest first
    eng::Sequence cutSequence;                                // the drop of the last cut

    int initNumTranks() const { return m_initNumTranks; }
    bool hasTrunks() const { return !trunksObjectsByY.empty(); }

    // Creation hook: registers, sets the layers, sorts the segments, hooks up the cut trigger.
    void awake() override;
    // Development key F10: cut once per press.
    void update() override;
    void onDestroy() override;

    // Cuts the lowest segment; a bare tree ignores it.
    void onCut();
    // A collider entered the cut trigger: a fast dynamic body cuts the tree.
    void onTreeTriggerEnter(eng::Collider& other);
    // `num` wood pieces (the settings' cut-wood template) thrown out around `throwPos`.
    void throwWood(int num, eng::Vec3 throwPos);
    // Ascending world heights: negative when o1 is lower, 0 when level.
    static int sortTrunksByY(const eng::SceneObject* o1, const eng::SceneObject* o2);

    // The first tree of allTrees() with trunks left whose horizontal distance from `pos` is below
    // `maxDist`, or null.
    static Tree* firstToCut(eng::Vec3 pos, float maxDist);

    // A body must be faster than this to cut a tree through its trigger.
    static constexpr float kTriggerCutSpeed = 9;
    static constexpr int kWoodPerCut = 2;

private:
    void leaveStump(float fadeTime);

    int m_initNumTranks = 0;
    static inline PerRun<std::vector<eng::Ref<Tree>>> s_allTrees;
};

} // namespace tb
