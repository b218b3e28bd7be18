// The shipped humanoids: every avatar builds a full rig, the controllers carry the names the game
// plays, and the layered pose leaves to each layer what its clip animates.
#include "../../support/temp_content.h"
#include "engine/anim/animator.h"
#include "engine/anim/skinned_mesh_renderer.h"
#include "engine/content/instantiate.h"
#include "engine/loop/engine.h"
#include <filesystem>
#include <gtest/gtest.h>

using namespace eng;

namespace {

// Builds animated humanoids from named assets and steps their animators by hand with chosen times,
// then looks at the bones, states, clips and mesh that result. Three of the tests run on the real
// content folder; the ones on scene references and on a broken controller write small folders of
// their own. Each test makes its own engine and has it load content before an asset is asked for
// by name. A fighter's avatar and controller are set before its rig is built, and bones are read
// after that.
EngineConfig shipped() {
    EngineConfig c;
    c.contentDir = TB_CONTENT_DIR;
    return c;
}

// The context borrows the caller's list, so messages are added to whatever it already holds. A
// failed load comes back as null with its reasons in that list, which the broken controller test
// relies on.
template <class A>
std::shared_ptr<const A> load(Engine& e, const std::string& name, std::vector<std::string>& errors) {
    LoadContext ctx;
    ctx.errors = &errors;
    ctx.content = &e.content;
    ctx.file = "test";
    return loadAssetByName<A>(name, ctx);
}

// A separate Content on the same folder does the listing. Its errors are dropped here, so the
// caller has to check that enough names came back.
std::vector<std::string> assetNames(const char* folder) {
    std::vector<std::string> errors;
    return Content(TB_CONTENT_DIR).assetNames(folder, errors);
}

// A live fighter: root -> "Avatar" with the animator over the given avatar and controller.
Animator* spawnFighter(Engine& e, const std::string& avatar, const std::string& controller) {
    std::vector<std::string> errors;
    SceneObject* root = SceneObject::create("Fighter");
    // The animator goes on this child and not on the root, so removing a whole fighter means going
    // up to the parent first.
    SceneObject* av = SceneObject::create("Avatar", &root->transform());
    auto* a = av->addComponent<Animator>();
    a->avatar = load<Avatar>(e, avatar, errors);
    a->controller = load<AnimatorController>(e, controller, errors);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The message is
    // evaluated only on failure, so errors[0] is not touched while the list is empty.
    EXPECT_TRUE(errors.empty()) << errors[0];
    // Comes after the avatar is set, since the avatar's height decides where the bones sit.
    a->buildRig();
    return a;
}

// Compares local rotations, so a turn of a parent bone does not count as a turn of this one. The
// result is in degrees: the roll is expected to exceed 120, which no angle between rotations could
// do in radians.
float boneAngle(Animator* a, HumanBone b, Quat than) {
    return Quat::angle(a->getBoneTransform(b)->localRotation(), than);
}

} // namespace

TEST(Avatars, EveryShippedAvatarBuildsAWholeUprightRig) {
    Engine engine(shipped());
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors));
    auto names = assetNames("avatars");
    // Without this floor an empty listing would run the loop zero times and pass.
    ASSERT_GE(names.size(), 10u);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        Animator* a = spawnFighter(engine, n, "Hero");
        ASSERT_TRUE(a->isHuman());
        // The cast relies on the bones being numbered from 0 without gaps up to kHumanBoneCount.
        for (int b = 0; b < kHumanBoneCount; ++b) {
            Transform* t = a->getBoneTransform(HumanBone(b));
            ASSERT_NE(t, nullptr) << humanBoneName(HumanBone(b));
            // The names matter beyond display: scene content reaches a bone by its object path,
            // such as Hips/Spine/Chest.
            EXPECT_EQ(t->object()->name, humanBoneName(HumanBone(b)));
        }
        a->update(0); // the idle pose at time 0
        auto pos = [&](HumanBone b) { return a->getBoneTransform(b)->position(); };
        // The limits below scale with the avatar. At a height of 2.0 the left foot must be lower
        // than 0.2 and the mesh between 1.7 and 2.3 tall.
        float h = a->avatar->height;
        EXPECT_GT(pos(HumanBone::Head).y, pos(HumanBone::Chest).y);
        EXPECT_GT(pos(HumanBone::Chest).y, pos(HumanBone::Hips).y);
        EXPECT_LT(pos(HumanBone::LeftFoot).y, 0.1f * h);
        EXPECT_LT(pos(HumanBone::LeftHand).x, 0) << "left is -X";
        EXPECT_GT(pos(HumanBone::RightHand).x, 0);
        auto* smr = a->getComponent<SkinnedMeshRenderer>();
        ASSERT_NE(smr, nullptr);
        EXPECT_GE(smr->parts.size(), 20u);
        Bounds bb = smr->bounds();
        EXPECT_NEAR(bb.size().y, h, 0.15f * h);
        for (int b = 0; b < kHumanBoneCount; ++b)
            EXPECT_TRUE(bb.contains(pos(HumanBone(b))));
        // The animator's object is the Avatar child, so its parent is the whole fighter.
        // Destroying it at once keeps fighters from piling up in the world as the loop goes on.
        destroyImmediate(a->object()->transform().parent()->object());
    }
}

TEST(Avatars, ShippedControllersCarryTheGamesNames) {
    Engine engine(shipped());
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors));
    const char* fighterBase[] = {"Idle",          "RunAnim",       "DizzyAnim",
                                 "ThrowAnim360+", "ThrowAnim360-", "HitReactionAnim"};
    const char* fighterActions[] = {
        "Idle",        "ThrowAnim360+",   "ThrowAnim360-", "RollAnimationLeft", "RollAnimationRight",
        "CutTreeAnim", "HitReactionAnim", "DizzyAnim"};
    const char* params[] = {"IsStrafeLeft", "IsStrafeRight", "IsFrowardMove", "IsBackwardMove",
                            "ThrowAnimationSpeedMul"};
    for (const char* n : {"Hero", "Enemy", "Bot", "Giant"}) {
        SCOPED_TRACE(n);
        Animator* a = spawnFighter(engine, "hero_default", n);
        ASSERT_EQ(a->layerCount(), 2);
        // States are looked up per layer, so a name that exists only on the other layer does not
        // count.
        for (const char* s : fighterBase)
            EXPECT_TRUE(a->hasState(0, Animator::stringToHash(s))) << s;
        for (const char* s : fighterActions)
            EXPECT_TRUE(a->hasState(1, Animator::stringToHash(s))) << s;
        for (const char* p : params)
            EXPECT_TRUE(a->hasParameter(p)) << p;
        // Layer -1 names no layer and leaves the animator to find the state. It turns up on layer
        // 1 and is current at once, with no update in between.
        a->play("CutTreeAnim", -1, 0);
        EXPECT_TRUE(a->getCurrentAnimatorStateInfo(1).isTag("CutTreeAnimTag"));
        // An equality covers both directions: Giant must have the kick, and the other three must
        // not.
        EXPECT_EQ(a->hasState(0, Animator::stringToHash("KickToTheGroinAnim")), std::string(n) == "Giant");
        // The release frame 22 exists in both throw clips at 30 fps.
        int throws = 0;
        for (auto& c : a->animationClips())
            if (c->name.starts_with("ThrowAnim360")) {
                ++throws;
                EXPECT_EQ(c->frameRate, 30);
                // 22 / 30 is about 0.733 s, and the clip must be strictly longer for that frame to
                // lie inside it.
                EXPECT_GT(c->length, 22.0f / 30.0f);
            }
        // Without the count, a controller that has no throw clips would pass the loop unchecked.
        EXPECT_EQ(throws, 2);
    }
    Animator* fig = spawnFighter(engine, "grow_figure", "GrowFigure");
    for (const char* s : {"Idle", "RunAnim", "RollAnim"})
        EXPECT_TRUE(fig->hasState(0, Animator::stringToHash(s))) << s;
    for (auto& c : fig->animationClips())
        if (c->name == "RollAnim") {
            EXPECT_NEAR(c->length, 0.7f, 1e-4f);
        }
}

// Two equal fighters run on the same times, but only the first plays actions. The second shows
// what the base layer alone gives at that moment.
TEST(Avatars, LayersLeaveToEachOtherWhatTheirClipsDoNotAnimate) {
    Engine engine(shipped());
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors));
    Animator* a = spawnFighter(engine, "hero_default", "Hero");
    Animator* ref = spawnFighter(engine, "hero_default", "Hero");
    a->setBool("IsFrowardMove", true);
    ref->setBool("IsFrowardMove", true);
    // 20 steps of 1/60 s make a third of a second, enough for the change into RunForward to
    // finish.
    for (int i = 0; i < 20; ++i)
        a->update(1.0f / 60), ref->update(1.0f / 60);
    ASSERT_TRUE(a->getCurrentAnimatorStateInfo(0).isName("RunForward"));
    // The chop animates the arms only: the legs keep running exactly as without it.
    a->play("CutTreeAnim", 1, 0);
    // Both advance by the same time; otherwise the legs would differ merely by being at another
    // point of the run.
    a->update(0.2f);
    ref->update(0.2f);
    EXPECT_LT(boneAngle(a, HumanBone::LeftUpperLeg,
                        ref->getBoneTransform(HumanBone::LeftUpperLeg)->localRotation()),
              0.01f);
    EXPECT_GT(boneAngle(a, HumanBone::RightUpperArm,
                        ref->getBoneTransform(HumanBone::RightUpperArm)->localRotation()),
              20.0f);
    // A roll is whole-body: the hips tumble.
    a->play("RollAnimationLeft", 1, 0);
    // From here the first fighter advances alone, as the roll is measured against the identity
    // rotation and not against the other fighter.
    a->update(0.3f);
    EXPECT_GT(boneAngle(a, HumanBone::Hips, Quat::identity()), 120.0f);
    // The roll fades out at its end into layer 1's Idle, which is empty: layer 0 shows through.
    a->update(0.5f);
    // The roll has now played 0.3 + 0.5 = 0.8 s and is inside its fade, so Idle is still the next
    // state. Another 0.2 s makes it the current one.
    EXPECT_TRUE(a->getNextAnimatorStateInfo(1).isName("Idle"));
    a->update(0.2f);
    EXPECT_TRUE(a->getCurrentAnimatorStateInfo(1).isName("Idle"));
    // Catches up the 0.3 + 0.5 + 0.2 = 1.0 s that the first fighter ran alone, so both are at the
    // same point of the run again.
    ref->update(1.0f);
    EXPECT_LT(boneAngle(a, HumanBone::Hips, ref->getBoneTransform(HumanBone::Hips)->localRotation()), 0.5f);
}

TEST(Avatars, RigIsBuiltAtLoadSoContentCanReferToBonesAndCopiesRebind) {
    TempContent tc;
    tc.write("avatars/plain.json", R"({"height": 2.0})");
    tc.write("controllers/c.json", R"({"layers": [{"name": "Base Layer", "states": [{"name": "Idle"}]}]})");
    tc.write("scenes/S.json", R"({"objects": [
      {"name": "Fighter", "children": [
        {"name": "Avatar", "components": [{"type": "Animator", "avatar": "plain", "controller": "c"}]},
        {"name": "Holder", "components": [{"type": "Tracker", "target": "Fighter/Avatar/Hips/Spine/Chest/RightUpperArm"}]}
      ]}]})");
    struct Tracker : Component {
        Ref<SceneObject> target;
        static void reflect(ComponentReflector& r) { r.field("target", &Tracker::target); }
    };
    // Registration happens when control reaches this line, so it has to come before the scene is
    // built and "Tracker" is looked up.
    static ComponentRegistrar<Tracker> reg("Tracker", 0);
    Engine engine(tc.config());
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors));
    ASSERT_TRUE(engine.scenes.loadSceneNow("S"));
    auto* a = findObjectOfType<Animator>();
    ASSERT_NE(a, nullptr);
    auto* t = findObjectOfType<Tracker>();
    // Nothing here calls buildRig. The path ends at a bone, so it resolves only if loading the
    // scene builds the rig before it looks up references.
    ASSERT_TRUE(t->target);
    EXPECT_EQ(&t->target->transform(), a->getBoneTransform(HumanBone::RightUpperArm));
    // The hips sit at 0.88 in a body 1.8 tall and scale with the height: 0.88 * 2.0 / 1.8 is about
    // 0.978.
    EXPECT_NEAR(a->getBoneTransform(HumanBone::Hips)->localPosition().y, 0.88f * 2.0f / 1.8f, 1e-4f);

    SceneObject* copy = instantiate(a->object());
    auto* ca = copy->getComponent<Animator>();
    Transform* hand = ca->getBoneTransform(HumanBone::LeftHand);
    ASSERT_NE(hand, nullptr);
    // A bone table copied as it stands would still point into the original's rig, so the hand has
    // to lie below the copy.
    EXPECT_TRUE(hand->isChildOf(&copy->transform()));
    EXPECT_EQ(copy->transform().childCount(), 1) << "the copy keeps its rig and builds no second one";
}

TEST(Avatars, BrokenControllerContentNamesFileAndField) {
    TempContent tc;
    tc.write("controllers/bad.json", R"({"parameters": [{"name": "Go", "type": "Bool"}],
      "layers": [{"name": "Base Layer", "states": [{"name": "Idle", "clip": "Missing"}, {"name": "Run"}],
                  "transitions": [{"from": "Idle", "to": "Nowhere", "conditions": [{"parameter": "Go", "mode": "If"}]},
                                  {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Go", "mode": "Greater"}]},
                                  {"from": "Any", "to": "Run"}]}]})");
    Engine engine(tc.config());
    std::vector<std::string> errors;
    // Succeeds although the controller is broken: its faults come up only when the asset is asked
    // for by name.
    ASSERT_TRUE(engine.loadContent(errors));
    // One load has to report all the faults checked below; stopping at the first would fail the
    // later checks.
    EXPECT_EQ(load<AnimatorController>(engine, "bad", errors), nullptr);
    auto has = [&](const char* needle) {
        return std::any_of(errors.begin(), errors.end(),
                           [&](auto& e) { return e.find(needle) != std::string::npos; });
    };
    EXPECT_TRUE(has("controllers/bad.json: layers[0].states[0].clip: no asset 'clips/Missing'")) << errors[0];
    EXPECT_TRUE(has("layers[0].transitions[0].to: no state 'Nowhere'"));
    // Go is a Bool: the If of the first transition suits it, the Greater of this one does not.
    EXPECT_TRUE(has("layers[0].transitions[1].conditions[0].mode: mode does not fit"));
    EXPECT_TRUE(has("layers[0].transitions[2]: a transition needs conditions or an exit time"));
}
