/*
 * Takes a tree down from the bottom, one trunk segment per cut. Creation registers the tree in a
 * shared list, sorts its segments and installs the hooks through which the hero finds and cuts
 * trees. Those hooks, the cut trigger and the development key all end in onCut, which removes a
 * segment, throws wood and starts a tween lowering what is left. The last cut also hands over to
 * the stump.
 */
#include "game/objects/tree.h"
#include "engine/content/instantiate.h"
#include "engine/content/reflection.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game/characters/hero_links.h"
#include "game/characters/throw_object.h"
#include "game/core/array_tools.h"
#include "game/core/horizontal.h"
#include "game/core/scene_object_helper.h"
#include "game/objects/tree_trigger_collider.h"
#include "game/settings/game_settings.h"
#include "game/settings/woodwork_report.h"
#include <algorithm>
#include <cmath>

namespace tb {

using eng::SceneObject;
using eng::Vec3;

ENG_COMPONENT(Tree, 0);


namespace {

int layerIndex(const char* name) {
    int l = eng::Engine::current().content.layers().nameToLayer(name);
    // An unknown layer name falls back to layer 0, so callers never pass a negative index on.
    return l < 0 ? 0 : l;
}

} // namespace

void Tree::awake() {
    // Being in this list is what makes the tree visible to firstToCut; onDestroy takes it out
    // again.
    allTrees().emplace_back(this);
    SceneObjectHelper::SetLayerRecursively(object(), layerIndex("Trees"));

    trunksObjectsByY.clear();
    std::vector<SceneObject*> trunks;
    for (eng::Transform* ch : transform().children())
        if (ch->object()->name.starts_with("Trunk")) trunks.push_back(ch->object());
    // The sort is stable, so segments at equal height keep their child order.
    std::stable_sort(trunks.begin(), trunks.end(),
                     [](const SceneObject* a, const SceneObject* b) { return sortTrunksByY(a, b) < 0; });
    for (SceneObject* t : trunks)
        trunksObjectsByY.emplace_back(t);

    // Must follow the recursive layer call above, which would otherwise overwrite the trigger's
    // own layer.
    if (SceneObject* trigger = SceneObjectHelper::getChildByNamePrefix(object(), "TriggerHitColliders")) {
        SceneObjectHelper::SetLayerRecursively(trigger, layerIndex("TreesCutTriggers"));
        TreeTriggerCollider::AddTreeTriggerCollider(this, trigger);
    }
    m_initNumTranks = int(trunksObjectsByY.size());

    // Both hooks search the shared list and capture no tree, so each new tree can overwrite them
    // with identical ones, and they stay valid when the tree that set them is destroyed.
    HeroLinks::get().hasTreeToCut = [](Vec3 pos, float maxDist) { return firstToCut(pos, maxDist) != nullptr; };
    HeroLinks::get().cutTree = [](Vec3 pos, float maxDist) {
        if (Tree* t = firstToCut(pos, maxDist)) t->onCut();
    };
}

void Tree::update() {
    if (eng::input().keyDown(eng::Key::F10)) onCut();
}

void Tree::onDestroy() {
    cutSequence.kill();
    // Entries whose tree is already gone are swept out along with this one.
    std::erase_if(allTrees(), [this](const eng::Ref<Tree>& t) { return !t || t.get() == this; });
}

int Tree::sortTrunksByY(const SceneObject* o1, const SceneObject* o2) {
    const float y1 = o1->transform().position().y, y2 = o2->transform().position().y;
    return y1 < y2 ? -1 : (y1 > y2 ? 1 : 0);
}

Tree* Tree::firstToCut(Vec3 pos, float maxDist) {
    // The winner is the earliest created tree in range, which need not be the nearest.
    for (const eng::Ref<Tree>& ref : allTrees())
        if (Tree* t = ref.get();
            t && t->hasTrunks() && horizontalDistance(t->transform().position(), pos) < maxDist)
            return t;
    return nullptr;
}

void Tree::onTreeTriggerEnter(eng::Collider& other) {
    eng::Rigidbody* body = other.object()->getComponentInParent<eng::Rigidbody>();
    if (!body || body->isKinematic()) return;
    const Vec3 v = body->velocity();
    // Squares are compared to avoid a root: the speed must exceed 9, so the squared length must
    // exceed 81.
    if (Vec3::dot(v, v) <= kTriggerCutSpeed * kTriggerCutSpeed) return;
    // The body flies on at half speed, which limits how many trees it can fell: from 12 it drops
    // to 6 and cuts no further tree, from 20 it drops to 10 and still can.
    body->setVelocity(v * 0.5f);
    if (ThrowObject* t = body->object()->getComponentInParent<ThrowObject>()) {
        t->removeLevitationConstraints();
        if (t->isBreakable) t->breakByParts();
    }
    onCut();
}

void Tree::onCut() {
    // Also covers calls that come after the last segment has gone, so no wood is thrown and no new
    // drop starts.
    if (trunksObjectsByY.empty()) return;
    eng::audio().play("tree_cut");
    // A drop still running lands at once, so no segment is left between two positions.
    if (cutSequence.isActive() && !cutSequence.isComplete()) cutSequence.complete();
    cutSequence = {};

    SceneObject* segment = ArrayTools::shift(trunksObjectsByY).get();
    if (!segment) return;
    ++WoodworkReport::counts().treeCuts;
    // Measured while the segment is still shown; the height sets the drop and the centre is where
    // the wood comes out.
    const eng::Bounds segmentBounds = SceneObjectHelper::getWorldBounds(segment);
    // Read after the removal, so false means this cut took the last segment. The children move in
    // local space, hence the division by scale below: a segment 1.2 high in a tree scaled by 2
    // lowers them by 0.6.
    const bool segmentsLeft = !trunksObjectsByY.empty();
    // Earlier cuts drop the tree by one segment; the last drops what remains (the crown) to the ground.
    const float offset = segmentsLeft ? -segmentBounds.size().y / transform().lossyScale().y
                                      : 0.4f - SceneObjectHelper::getWorldBounds(object()).max().y;
    const float duration = segmentsLeft ? 0.25f : 0.2f;

    throwWood(kWoodPerCut, segmentBounds.center);
    // Hidden before the loop below, which skips inactive children, so the cut segment gets no
    // tween.
    segment->setActive(false);

    cutSequence = eng::tweens().sequence();
    for (eng::Transform* ch : transform().children()) {
        if (!ch->object()->activeInHierarchy()) continue;
        const Vec3 p = ch->localPosition();
        // Every move is inserted at time 0, so the remaining parts drop together and keep their
        // spacing.
        cutSequence.insert(0, eng::tweens()
                                  .moveLocal(*ch, Vec3(p.x, p.y + offset, p.z), duration)
                                  .setEase(segmentsLeft ? eng::Ease::InQuad : eng::Ease::Linear));
    }
    if (!segmentsLeft) leaveStump(duration);
}

void Tree::leaveStump(float fadeTime) {
    SceneObject* stump = SceneObjectHelper::getChildByName(object(), "Stump");
    // The fade depends on the stump: a tree without one sinks but keeps its opacity.
    if (!stump) return;
    for (eng::Renderer* r : object()->getComponentsInChildren<eng::Renderer>()) {
        eng::Material& m = r->material();
        // Alpha shows only on a transparent material, so this has to be set for the fade to be
        // seen.
        m.transparent = true;
        eng::tweens().materialColor(*r, "_Color", eng::Color(m.color.r, m.color.g, m.color.b, 0), fadeTime);
    }
    stump->setActive(true);
}

void Tree::throwWood(int num, Vec3 throwPos) {
    const GameSettings* cfg = GameSettings::config();
    const SceneObject* wood = cfg ? cfg->baseCuttedWoodObject.get() : nullptr;
    if (!wood) return;
    eng::Random& rnd = eng::random();
    for (int i = 0; i < num; ++i) {
        SceneObject* copy = eng::instantiate(wood);
        copy->setActive(true);
        const float a = rnd.range(-1.0f, 1.0f);
        const float b = rnd.range(-1.0f, 1.0f);
        // One random horizontal direction serves the start offset, the turn and the push, so a
        // piece flies the way it faces.
        const Vec3 d = Vec3(a, 0, b).normalized();
        copy->transform().setPosition(throwPos + d * rnd.range(0.3f, 0.5f));
        const float tilt = rnd.range(-50.0f, 50.0f);
        // The yaw is measured from +z towards +x: a direction of (1, 0, 0) gives 90 degrees.
        copy->transform().rotate(Vec3(tilt, std::atan2(d.x, d.z) * eng::kRad2Deg, 0), eng::Space::Self);
        // Acceleration mode leaves mass out, so light and heavy pieces get the same push of 320 to
        // 400.
        if (auto* body = copy->getComponent<eng::Rigidbody>())
            body->addForce(d * (rnd.range(0.8f, 1.0f) * 400), eng::ForceMode::Acceleration);
    }
}

} // namespace tb
