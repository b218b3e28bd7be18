/*
 * Stores keyframes per bone, samples them at a given time and builds clips from parsed JSON.
 * Loading has two stages: the reflection layer fills plain records, then loadAsset checks the key
 * order, turns Euler angles into quaternions and passes the keys through the same add methods that
 * code-made clips use. Sampling finds a bone's curve through an index array and binary-searches
 * its keys, which works only while they are sorted by time.
 */
#include "engine/anim/animation_clip.h"
#include "engine/content/reflection.h"
#include <algorithm>
#include <optional>

namespace eng {

ENG_ASSET_KIND(AnimationClip);

// The index argument must be m_rotIndex or m_posIndex itself, since its address tells which
// channel is being added. In an empty clip, a bone's first rotation key creates curve 0; its first
// position key then finds that 0 in the other array and reuses it. The returned reference lasts
// only until another curve is created, which may move the vector.
AnimationClip::Curve& AnimationClip::curveFor(HumanBone b, std::array<int, kHumanBoneCount>& index) {
    int& slot = index[size_t(b)];
    if (slot < 0) {
        // A bone keeps one curve for both channels.
        int other = (&index == &m_rotIndex ? m_posIndex : m_rotIndex)[size_t(b)];
        if (other >= 0)
            slot = other;
        else {
            slot = int(m_curves.size());
            m_curves.emplace_back();
        }
    }
    return m_curves[size_t(slot)];
}

// Appends without sorting. The value is normalised here, once, so that sampling can interpolate
// the stored keys directly.
void AnimationClip::addRotationKey(HumanBone bone, float time, Quat value) {
    curveFor(bone, m_rotIndex).rotation.push_back({time, value.normalized()});
}

void AnimationClip::addPositionKey(HumanBone bone, float time, Vec3 value) {
    curveFor(bone, m_posIndex).position.push_back({time, value});
}

// A length of zero or less gives 0, so nothing wraps by zero. With length 2, a time of 5 becomes 1
// when looping and 2 when not.
float AnimationClip::clipTime(float t) const {
    if (length <= 0) return 0;
    if (loop) return repeat(t, length);
    return clamp(t, 0.0f, length);
}

// Index of the last key at or before t (keys sorted); 0 when t is before the first.
template <class K> static size_t keyBefore(const std::vector<K>& keys, float t) {
    // Finds the first key later than t and steps back one. Keys at 0, 0.5 and 1 with t = 0.75 give
    // index 1. Of several keys at the same time the last is chosen, so two such keys make a sudden
    // jump.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
    return it == keys.begin() ? 0 : size_t(it - keys.begin()) - 1;
}

bool AnimationClip::sampleRotation(HumanBone b, float t, Quat& out) const {
    int ci = m_rotIndex[size_t(b)];
    if (ci < 0) return false;
    const auto& keys = m_curves[size_t(ci)].rotation;
    if (keys.empty()) return false;
    size_t i = keyBefore(keys, t);
    // Outside the keyed range the nearest key's value is held, both before the first key and from
    // the last one on.
    if (i + 1 >= keys.size() || t <= keys[i].time) {
        out = keys[i].value;
        return true;
    }
    const RotationKey& a = keys[i];
    const RotationKey& c = keys[i + 1];
    float span = c.time - a.time;
    out = span > 0 ? Quat::slerp(a.value, c.value, (t - a.time) / span) : c.value;
    return true;
}

bool AnimationClip::samplePosition(HumanBone b, float t, Vec3& out) const {
    int ci = m_posIndex[size_t(b)];
    if (ci < 0) return false;
    const auto& keys = m_curves[size_t(ci)].position;
    if (keys.empty()) return false;
    size_t i = keyBefore(keys, t);
    if (i + 1 >= keys.size() || t <= keys[i].time) {
        out = keys[i].value;
        return true;
    }
    const PositionKey& a = keys[i];
    const PositionKey& c = keys[i + 1];
    float span = c.time - a.time;
    out = span > 0 ? Vec3::lerp(a.value, c.value, (t - a.time) / span) : c.value;
    return true;
}

void AnimationClip::addEvent(const AnimationEvent& e) const {
    // Inserting behind events of equal time keeps them in the order they were added. Later events
    // shift up, so indices and references taken from events() before this call may no longer fit.
    auto it = std::upper_bound(m_events.begin(), m_events.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    m_events.insert(it, e);
}

namespace {

// What a clip file says, as the reflection layer reads it; the keys' order is checked afterwards.

// [time, [x, y, z]]: seconds, then Euler degrees or metres.
struct KeyRecord {
    float time = 0;
    Vec3 value;
    bool read = false; // false when the key was malformed (its error is reported)
    static constexpr const char* kListOf = "[time, [x, y, z]] keys";
};

struct CurveRecord {
    std::vector<KeyRecord> rotation, position;
    static constexpr const char* kExpected = "expected {\"rotation\": [...], \"position\": [...]}";
    static void reflect(Reflector<CurveRecord>& r) {
        r.field("rotation", &CurveRecord::rotation).field("position", &CurveRecord::position);
    }
};

// {"<bone name>": curve, ...}, in the file's order.
struct BoneCurves {
    std::vector<std::pair<HumanBone, CurveRecord>> curves;
};

// Deriving from AnimationEvent lets the fields load straight into the part that addEvent copies.
// objectReferenceParameter has no key here, so a file cannot set it.
struct EventRecord : AnimationEvent {
    static constexpr const char* kExpected = "expected an event object";
    static constexpr const char* kListOf = "events";
    static void reflect(Reflector<EventRecord>& r) {
        r.field("time", &AnimationEvent::time)
            .field("function", &AnimationEvent::functionName)
            .field("int", &AnimationEvent::intParameter)
            .field("float", &AnimationEvent::floatParameter)
            .field("string", &AnimationEvent::stringParameter);
    }
};

struct ClipRecord {
    float frameRate = AnimationClip{}.frameRate;
    std::optional<float> length; // the last key's time when left out
    bool loop = AnimationClip{}.loop;
    BoneCurves bones;
    std::vector<EventRecord> events;
    static void reflect(Reflector<ClipRecord>& r) {
        r.field("frameRate", &ClipRecord::frameRate)
            .field("length", &ClipRecord::length)
            .field("loop", &ClipRecord::loop)
            .field("bones", &ClipRecord::bones)
            .field("events", &ClipRecord::events);
    }
};

} // namespace

template <> struct FieldCodec<KeyRecord> : PlainCopy<KeyRecord> {
    static void load(const Json& v, KeyRecord& out, LoadContext& ctx) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number())
            return ctx.error("expected [time, [x, y, z]]");
        // A grown error list marks the key as unread even when its three floats loaded well.
        size_t before = ctx.errors->size();
        FieldCodec<float>::load(v[0], out.time, ctx);
        out.read = loadFloats(v[1], &out.value.x, 3, ctx) && ctx.errors->size() == before;
    }
};

template <> struct FieldCodec<BoneCurves> : PlainCopy<BoneCurves> {
    static void load(const Json& v, BoneCurves& out, LoadContext& ctx) {
        if (!v.is_object()) return ctx.error("expected an object of bone names");
        std::string base = ctx.field;
        for (auto& [name, curve] : v.items()) {
            // Extends the field path with the bone's name so that nested errors tell where they
            // are; the base path is put back after the loop.
            ctx.field = base + "." + name;
            HumanBone b;
            if (!humanBoneFromName(name, b)) {
                ctx.error("unknown bone");
                continue;
            }
            out.curves.emplace_back(b, CurveRecord{});
            FieldCodec<CurveRecord>::load(curve, out.curves.back().second, ctx);
        }
        ctx.field = base;
    }
};

std::shared_ptr<AnimationClip> AnimationClip::loadAsset(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a clip object");
        return nullptr;
    }
    ClipRecord d;
    loadFields(recordFields<ClipRecord>(), &d, j, ctx);
    auto clip = std::make_shared<AnimationClip>();
    std::string file = ctx.file; // "clips/giant/Idle.json" -> "Idle"
    size_t slash = file.find_last_of('/');
    clip->name = file.substr(slash == std::string::npos ? 0 : slash + 1);
    if (clip->name.size() > 5 && clip->name.ends_with(".json")) clip->name.resize(clip->name.size() - 5);
    clip->frameRate = d.frameRate;
    clip->loop = d.loop;
    if (d.frameRate <= 0) {
        ctx.field = "frameRate";
        ctx.error("must be above 0");
    }
    if (d.length && *d.length <= 0) {
        ctx.field = "length";
        ctx.error("must be above 0");
    }
    float lastKey = 0;
    // Keys in time order; one that goes back is reported and left out.
    auto keys = [&](const std::vector<KeyRecord>& ks, const std::string& field, auto add) {
        float last = -1e30f;
        for (size_t i = 0; i < ks.size(); ++i) {
            if (!ks[i].read) continue;
            // Times 0, 0.5, 0.3, 0.6 keep 0, 0.5 and 0.6: the 0.3 is dropped and the next key is
            // still compared with 0.5. Equal times are accepted.
            if (ks[i].time < last) {
                ctx.field = field + "[" + std::to_string(i) + "]";
                ctx.error("keys must be in time order");
                continue;
            }
            last = ks[i].time;
            add(ks[i]);
            lastKey = std::max(lastKey, ks[i].time);
        }
    };
    for (auto& [bone, curve] : d.bones.curves) {
        std::string field = std::string("bones.") + humanBoneName(bone);
        HumanBone b = bone;
        keys(curve.rotation, field + ".rotation",
             [&](const KeyRecord& k) { clip->addRotationKey(b, k.time, Quat::euler(k.value)); });
        keys(curve.position, field + ".position",
             [&](const KeyRecord& k) { clip->addPositionKey(b, k.time, k.value); });
    }
    // The file may list events in any order, as addEvent sorts them in.
    for (const EventRecord& e : d.events)
        clip->addEvent(e);
    ctx.field.clear();
    // The latest key of any bone sets the default: channels ending at 0.8 and 1.2 seconds give
    // 1.2. A clip with no key after 0, such as a single pose, gets 1, because the animator divides
    // by the length.
    clip->length = d.length ? *d.length : lastKey > 0 ? lastKey : 1.0f;
    return clip;
}

} // namespace eng
