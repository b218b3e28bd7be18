/*
 * Turns an avatar description in JSON into a skeleton rest pose plus a list of primitive shapes,
 * then builds scene objects from them. Loading fills plain description structs through reflection,
 * checks them, and hands them to a shaping step that computes bones and parts once, already scaled
 * to the avatar's height. Building reads that stored result without changing it, so one avatar can
 * produce rigs under many roots. Finding bones walks the same parent and name scheme that building
 * used, so the two must stay in step. Both rely on a parent bone having a lower index than its
 * children.
 */
#include "engine/anim/avatar.h"
#include "engine/anim/skinned_mesh_renderer.h"
#include "engine/content/reflection.h"
#include "engine/scene/world.h"
#include <algorithm>

namespace eng {

ENG_ASSET_KIND(Avatar);

namespace {

enum class Sleeves { None, Short, Long };
enum class Trousers { Shorts, Long };

// Multipliers on the 1.8 m body, where 1 leaves a measure unchanged. Some combine: girth 1.2 with
// shoulders 1.1 puts each shoulder 0.21 * 1.1 * 1.2 = 0.277 from the centre line. "limbs" changes
// the thickness of arms and legs and the size of the hands, not the length of any bone.
struct Proportions {
    float legs = 1, torso = 1, arms = 1, head = 1, shoulders = 1, hips = 1, girth = 1, limbs = 1;
    static void reflect(Reflector<Proportions>& r) {
        r.field("legs", &Proportions::legs)
            .field("torso", &Proportions::torso)
            .field("arms", &Proportions::arms)
            .field("head", &Proportions::head)
            .field("shoulders", &Proportions::shoulders)
            .field("hips", &Proportions::hips)
            .field("girth", &Proportions::girth)
            .field("limbs", &Proportions::limbs);
    }
};

struct Slots {
    std::shared_ptr<const Material> skin, top, bottom, shoes, eyes;
    static void reflect(Reflector<Slots>& r) {
        r.field("skin", &Slots::skin)
            .field("top", &Slots::top)
            .field("bottom", &Slots::bottom)
            .field("shoes", &Slots::shoes)
            .field("eyes", &Slots::eyes);
    }
};

// An authored extra as read from the file, in 1.8 m body units. It becomes an AvatarPart only
// after shapeBody has applied the height scale.
struct PartDesc {
    std::string name;
    HumanBone bone = HumanBone::Head;
    PrimitiveMesh mesh = PrimitiveMesh::Sphere;
    std::shared_ptr<const Material> material;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();
    static void reflect(Reflector<PartDesc>& r) {
        r.field("name", &PartDesc::name)
            .field("bone", &PartDesc::bone)
            .field("mesh", &PartDesc::mesh)
            .field("material", &PartDesc::material)
            .field("position", &PartDesc::position)
            .field("rotation", &PartDesc::rotation)
            .field("scale", &PartDesc::scale);
    }
};

// Holds only the mass. Whether a ragdoll exists at all is decided in loadAsset by the presence of
// the key, so an empty object enables one with mass 60.
struct RagdollDesc {
    float mass = 60;
    static void reflect(Reflector<RagdollDesc>& r) { r.field("mass", &RagdollDesc::mass); }
};

struct AvatarDesc {
    float height = 1.8f;
    Proportions proportions;
    Slots materials;
    Sleeves sleeves = Sleeves::Short;
    Trousers trousers = Trousers::Long;
    std::vector<PartDesc> parts;
    RagdollDesc ragdoll;
    static void reflect(Reflector<AvatarDesc>& r) {
        r.field("height", &AvatarDesc::height)
            .field("proportions", &AvatarDesc::proportions)
            .field("materials", &AvatarDesc::materials)
            .field("sleeves", &AvatarDesc::sleeves)
            .field("trousers", &AvatarDesc::trousers)
            .field("parts", &AvatarDesc::parts)
            .field("ragdoll", &AvatarDesc::ragdoll);
    }
};

} // namespace
} // namespace eng

// Ties the authored spelling to the enum value. A new sleeve length needs an entry here as well as
// a case in shapeBody's material choice.
template <> struct eng::EnumNames<eng::Sleeves> {
    static constexpr std::pair<const char*, eng::Sleeves> values[] = {
        {"None", eng::Sleeves::None}, {"Short", eng::Sleeves::Short}, {"Long", eng::Sleeves::Long}};
};
template <> struct eng::EnumNames<eng::Trousers> {
    static constexpr std::pair<const char*, eng::Trousers> values[] = {{"Shorts", eng::Trousers::Shorts},
                                                                       {"Long", eng::Trousers::Long}};
};

namespace eng {

using B = HumanBone;

// The skeleton's rest pose (lengths for a 1.8 m body, scaled to the avatar's height) and the
// primitives that show it, then the authored extras.
static void shapeBody(Avatar& avatar, const AvatarDesc& d) {
    const Proportions& p = d.proportions;
    // The one height factor. Everything below is worked out for 1.8 m and multiplied by this in
    // the two lambdas, so a height of 0.9 gives 0.5 and a 0.40 upper leg becomes 0.20. Proportions
    // come on top: legs at 1.5 raise the hips from 0.88 to 1.28 before scaling, so the finished
    // figure can be taller or shorter than "height".
    const float s = d.height / 1.8f;

    // Standard 1.8 m body, cartoon-leaning: a big head on a short neck.
    const float ankle = 0.08f, lowerLeg = 0.40f * p.legs, upperLeg = 0.40f * p.legs;
    // These are distances between joints, each named after the joint it leads to: "neck" is how
    // far the neck sits above the chest joint, not the length of the neck bone.
    const float spine = 0.10f * p.torso, chest = 0.16f * p.torso, neck = 0.24f * p.torso, headBase = 0.07f;
    const float headSize = 0.34f * p.head;
    const float upperArm = 0.27f * p.arms, lowerArm = 0.25f * p.arms, hand = 0.09f;
    const float shoulderX = 0.21f * p.shoulders * p.girth, hipX = 0.095f * p.hips * p.girth;
    const float limb = p.limbs;

    // Writes one bone in scaled units. The direction stays a unit vector and is not scaled, and
    // the rest rotation is left at its default.
    auto bone = [&](B b, Vec3 pos, float length, float radius, Vec3 dir) {
        AvatarBone& ab = avatar.bones[size_t(b)];
        ab.restPosition = pos * s;
        ab.length = length * s;
        ab.radius = radius * s;
        ab.direction = dir;
    };
    const Vec3 up{0, 1, 0}, down{0, -1, 0}, fwd{0, 0, 1};
    // Up the trunk, the length given to a bone is also the offset of the next one, so each bone
    // ends where its child starts. Changing one without the other would leave a gap or an overlap
    // between the bone's extent and the joint.
    bone(B::Hips, {0, ankle + lowerLeg + upperLeg, 0}, spine, 0.15f * p.girth, up);
    bone(B::Spine, {0, spine, 0}, chest, 0.14f * p.girth, up);
    bone(B::Chest, {0, chest, 0}, neck, 0.17f * p.girth, up);
    bone(B::Neck, {0, neck, 0}, headBase, 0.05f, up);
    bone(B::Head, {0, headBase, 0}, headSize, headSize * 0.5f, up);
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? -1.0f : 1.0f; // left is -X
        B ul = side == 0 ? B::LeftUpperLeg : B::RightUpperLeg,
          ll = side == 0 ? B::LeftLowerLeg : B::RightLowerLeg;
        B ft = side == 0 ? B::LeftFoot : B::RightFoot;
        B ua = side == 0 ? B::LeftUpperArm : B::RightUpperArm,
          la = side == 0 ? B::LeftLowerArm : B::RightLowerArm;
        B hd = side == 0 ? B::LeftHand : B::RightHand;
        bone(ul, {x * hipX, -0.04f, 0}, upperLeg, 0.075f * limb, down);
        bone(ll, {0, -upperLeg, 0}, lowerLeg, 0.06f * limb, down);
        bone(ft, {0, -lowerLeg, 0}, 0.2f, 0.05f, fwd);
        // The shoulder height follows the chest length: at torso 1 it is 0.16 * 1.1 + 0.02 = 0.196
        // above the parent joint.
        bone(ua, {x * shoulderX, chest * 1.1f + 0.02f, 0}, upperArm, 0.055f * limb, down);
        bone(la, {0, -upperArm, 0}, lowerArm, 0.048f * limb, down);
        bone(hd, {0, -lowerArm, 0}, hand, 0.05f, down);
    }

    // Appends one primitive, scaling position and size by the height but not the rotation. Do not
    // pass values that already include the factor, or it would apply twice.
    auto part = [&](const char* n, B b, PrimitiveMesh mesh, const std::shared_ptr<const Material>& m,
                    Vec3 pos, Vec3 scale, Quat rot = Quat::identity()) {
        AvatarPart ap;
        ap.name = n;
        ap.bone = b;
        ap.mesh = mesh;
        ap.material = m;
        ap.position = pos * s;
        ap.rotation = rot;
        ap.scale = scale * s;
        avatar.parts.push_back(std::move(ap));
    };
    const Slots& m = d.materials;
    const float g = p.girth;
    using PM = PrimitiveMesh;
    part("PelvisGeo", B::Hips, PM::Sphere, m.bottom, {0, 0.01f, 0}, {0.34f * g * p.hips, 0.22f, 0.24f * g});
    part("BellyGeo", B::Spine, PM::Sphere, m.top, {0, 0.06f * p.torso, 0},
         {0.33f * g, 0.26f * p.torso, 0.24f * g});
    part("ChestGeo", B::Chest, PM::Sphere, m.top, {0, 0.11f * p.torso, 0},
         {0.46f * g * p.shoulders, 0.34f * p.torso, 0.28f * g});
    part("NeckGeo", B::Neck, PM::Capsule, m.skin, {0, 0.035f, 0}, {0.1f, 0.05f, 0.1f});
    part("HeadGeo", B::Head, PM::Sphere, m.skin, {0, headSize * 0.45f, 0},
         {headSize * 0.95f, headSize, headSize * 0.95f});
    // Face features take their offsets from headSize and their size from the head multiplier, so
    // they stay on the surface as the head grows. With head 1.5, headSize is 0.51 and the nose
    // moves from 0.156 to 0.235 in front of the joint.
    part("Nose", B::Head, PM::Sphere, m.skin, {0, headSize * 0.4f, headSize * 0.46f},
         Vec3{0.055f, 0.055f, 0.06f} * p.head);
    // Eyes are the one optional body slot: without a material no eye parts are made. The other
    // body parts are added even when their material is null.
    if (m.eyes) {
        for (float x : {-1.0f, 1.0f}) {
            part(x < 0 ? "LeftEye" : "RightEye", B::Head, PM::Sphere, m.eyes,
                 {x * headSize * 0.17f, headSize * 0.52f, headSize * 0.42f},
                 Vec3{0.05f, 0.07f, 0.04f} * p.head);
        }
    }
    for (int side = 0; side < 2; ++side) {
        bool left = side == 0;
        B ul = left ? B::LeftUpperLeg : B::RightUpperLeg, ll = left ? B::LeftLowerLeg : B::RightLowerLeg;
        B ft = left ? B::LeftFoot : B::RightFoot;
        B ua = left ? B::LeftUpperArm : B::RightUpperArm, la = left ? B::LeftLowerArm : B::RightLowerArm;
        B hd = left ? B::LeftHand : B::RightHand;
        // Sleeves and trousers only choose materials; the shapes stay the same. Short gives a
        // top-coloured upper arm and a skin lower arm, None gives skin on both, Long gives the top
        // on both. The upper leg uses the bottom material in either trouser style.
        const auto& upperArmMat = d.sleeves == Sleeves::None ? m.skin : m.top;
        const auto& lowerArmMat = d.sleeves == Sleeves::Long ? m.top : m.skin;
        const auto& lowerLegMat = d.trousers == Trousers::Long ? m.bottom : m.skin;
        // The limb joint is at its upper end, so the capsule is centred half a bone length down. A
        // 0.27 upper arm gives a centre at -0.135 and a y scale of 0.135.
        part(left ? "LeftUpperArmGeo" : "RightUpperArmGeo", ua, PM::Capsule, upperArmMat,
             {0, -upperArm * 0.5f, 0}, {0.115f * limb, upperArm * 0.5f, 0.115f * limb});
        part(left ? "LeftLowerArmGeo" : "RightLowerArmGeo", la, PM::Capsule, lowerArmMat,
             {0, -lowerArm * 0.5f, 0}, {0.095f * limb, lowerArm * 0.5f, 0.095f * limb});
        part(left ? "LeftHandGeo" : "RightHandGeo", hd, PM::Sphere, m.skin, {0, -0.045f, 0.005f},
             Vec3{0.1f, 0.11f, 0.09f} * limb);
        part(left ? "LeftUpperLegGeo" : "RightUpperLegGeo", ul, PM::Capsule, m.bottom,
             {0, -upperLeg * 0.5f, 0}, {0.15f * limb, upperLeg * 0.5f, 0.15f * limb});
        part(left ? "LeftLowerLegGeo" : "RightLowerLegGeo", ll, PM::Capsule, lowerLegMat,
             {0, -lowerLeg * 0.5f, 0}, {0.12f * limb, lowerLeg * 0.5f, 0.12f * limb});
        part(left ? "LeftFootGeo" : "RightFootGeo", ft, PM::Cube, m.shoes, {0, -0.045f, 0.045f},
             {0.12f, 0.08f, 0.24f});
    }
    // Extras get the height scale but not the proportions: a cap at y 0.25 sits at 0.125 on a 0.9
    // m avatar, yet stays at 0.25 if only "head" is raised, so its offset must be authored for the
    // head it sits on.
    for (const PartDesc& pd : d.parts)
        part(pd.name.c_str(), pd.bone, pd.mesh, pd.material, pd.position, pd.scale, pd.rotation);
}

std::shared_ptr<Avatar> Avatar::loadAsset(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected an avatar object");
        return nullptr;
    }
    AvatarDesc d;
    // The context may already hold errors from elsewhere, so failure is judged by whether the
    // count grows from here. Checks carry on after a bad field, which reports several problems in
    // one load.
    size_t before = ctx.errors ? ctx.errors->size() : 0;
    loadFields(recordFields<AvatarDesc>(), &d, j, ctx);
    if (d.height <= 0) {
        ctx.field = "height";
        ctx.error("must be above 0");
    }
    if (std::any_of(d.parts.begin(), d.parts.end(), [](const PartDesc& pd) { return pd.name.empty(); })) {
        ctx.field = "parts";
        ctx.error("every part needs a \"name\"");
    }
    // Resets the field name so that a later error is not reported against "height" or "parts".
    ctx.field.clear();
    if (ctx.errors && ctx.errors->size() != before) return nullptr;

    auto a = std::make_shared<Avatar>();
    a->name = ctx.file;
    a->height = d.height;
    a->ragdoll.enabled = j.contains("ragdoll");
    a->ragdoll.mass = d.ragdoll.mass;
    shapeBody(*a, d);
    return a;
}

// Fills the array by looking for each bone among the direct children of its already found parent.
// Without hips it stops at once and leaves the other entries untouched; otherwise every entry is
// written, with null for a missing bone and for everything below it. Callers may use the whole
// array only when the result is true.
bool Avatar::findBones(SceneObject& root, SceneObject* out[kHumanBoneCount]) {
    auto child = [](SceneObject* o, const char* n) -> SceneObject* {
        if (!o) return nullptr;
        for (Transform* c : o->transform().children())
            if (c->object()->name == n) return c->object();
        return nullptr;
    };
    out[0] = child(&root, humanBoneName(B::Hips));
    if (!out[0]) return false;
    bool all = true;
    for (int b = 1; b < kHumanBoneCount; ++b) {
        out[b] = child(out[int(humanBoneParent(B(b)))], humanBoneName(B(b)));
        all &= out[b] != nullptr;
    }
    return all;
}

// Assembles everything detached and joins it to the root as the last step. It does not look for a
// rig already there, so a second call on the same root adds another set of bones.
void Avatar::build(SceneObject& root) const {
    SceneObject* bonesOut[kHumanBoneCount];
    // The hips come last: a live root then activates the whole finished rig in one go.
    for (int b = 0; b < kHumanBoneCount; ++b) {
        bonesOut[b] = SceneObject::createDetached(humanBoneName(B(b)));
        bonesOut[b]->setLayer(root.layer());
        bonesOut[b]->transform().setLocalPose(bones[size_t(b)].restPosition, bones[size_t(b)].restRotation);
        // The parent's entry must already be filled here, which holds because parents come earlier
        // in the bone order.
        if (b > 0)
            bonesOut[b]->transform().setParent(&bonesOut[int(humanBoneParent(B(b)))]->transform(), false);
    }
    std::vector<Ref<Renderer>> renderers;
    for (const AvatarPart& p : parts) {
        SceneObject* o = SceneObject::createDetached(p.name);
        o->setLayer(root.layer());
        o->transform().setLocalPose(p.position, p.rotation);
        o->transform().setLocalScale(p.scale);
        auto* mr = o->addComponent<MeshRenderer>();
        mr->mesh = p.mesh;
        mr->setSharedMaterial(p.material);
        renderers.emplace_back(mr);
        o->transform().setParent(&bonesOut[size_t(p.bone)]->transform(), false);
    }
    if (ragdoll.enabled) buildAvatarRagdoll(*this, bonesOut);

    // An existing skinned renderer on the root is reused: its root bone and part list are
    // replaced, but a material it already has is kept.
    auto* smr = root.getComponent<SkinnedMeshRenderer>();
    if (!smr) smr = root.addComponent<SkinnedMeshRenderer>();
    smr->rootBone.reset(bonesOut[0]);
    smr->parts = std::move(renderers);
    // The fallback is the first part's material, which for a loaded avatar is the pelvis, so the
    // "bottom" slot.
    if (!smr->sharedMaterial && !parts.empty()) smr->setSharedMaterial(parts.front().material);

    if (root.scene())
        World::current().attach(bonesOut[0], &root.transform());
    else
        bonesOut[0]->transform().setParent(&root.transform(), false);
}

} // namespace eng
