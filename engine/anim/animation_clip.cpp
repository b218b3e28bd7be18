#include "engine/anim/animation_clip.h"
#include "engine/content/reflection.h"
#include <algorithm>

namespace eng {

ENG_ASSET_KIND(AnimationClip);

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

void AnimationClip::addRotationKey(HumanBone bone, float time, Quat value) {
    curveFor(bone, m_rotIndex).rotation.push_back({time, value.normalized()});
}

void AnimationClip::addPositionKey(HumanBone bone, float time, Vec3 value) {
    curveFor(bone, m_posIndex).position.push_back({time, value});
}

float AnimationClip::clipTime(float t) const {
    if (length <= 0) return 0;
    if (loop) return repeat(t, length);
    return clamp(t, 0.0f, length);
}

// Index of the last key at or before t (keys sorted); 0 when t is before the first.
template <class K> static size_t keyBefore(const std::vector<K>& keys, float t) {
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
    return it == keys.begin() ? 0 : size_t(it - keys.begin()) - 1;
}

bool AnimationClip::sampleRotation(HumanBone b, float t, Quat& out) const {
    int ci = m_rotIndex[size_t(b)];
    if (ci < 0) return false;
    const auto& keys = m_curves[size_t(ci)].rotation;
    if (keys.empty()) return false;
    size_t i = keyBefore(keys, t);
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
    auto it = std::upper_bound(m_events.begin(), m_events.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    m_events.insert(it, e);
}

template <class Key, class Value>
static void loadKeys(const Json& v, std::vector<Key>& out, LoadContext& ctx, Value (*convert)(Vec3)) {
    if (!v.is_array()) return ctx.error("expected a list of [time, [x, y, z]] keys");
    std::string base = ctx.field;
    float last = -1e30f;
    for (size_t i = 0; i < v.size(); ++i) {
        ctx.field = base + "[" + std::to_string(i) + "]";
        const Json& k = v[i];
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
            ctx.error("expected [time, [x, y, z]]");
            continue;
        }
        float t = k[0].get<float>();
        Vec3 xyz;
        if (!loadFloats(k[1], &xyz.x, 3, ctx)) continue;
        if (t < last) {
            ctx.error("keys must be in time order");
            continue;
        }
        last = t;
        out.push_back({t, convert(xyz)});
    }
    ctx.field = base;
}

std::shared_ptr<AnimationClip> AnimationClip::loadAsset(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a clip object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    std::string file = ctx.file; // "clips/giant/Idle.json" -> "Idle"
    size_t slash = file.find_last_of('/');
    clip->name = file.substr(slash == std::string::npos ? 0 : slash + 1);
    if (clip->name.size() > 5 && clip->name.ends_with(".json")) clip->name.resize(clip->name.size() - 5);
    bool hasLength = false;
    float lastKey = 0;
    for (auto& [key, v] : j.items()) {
        ctx.field = key;
        if (key == "frameRate") {
            FieldCodec<float>::load(v, clip->frameRate, ctx);
            if (clip->frameRate <= 0) ctx.error("must be above 0");
        } else if (key == "length") {
            FieldCodec<float>::load(v, clip->length, ctx);
            hasLength = true;
            if (clip->length <= 0) ctx.error("must be above 0");
        } else if (key == "loop") {
            FieldCodec<bool>::load(v, clip->loop, ctx);
        } else if (key == "bones") {
            if (!v.is_object()) {
                ctx.error("expected an object of bone names");
                continue;
            }
            for (auto& [boneName, curve] : v.items()) {
                ctx.field = "bones." + boneName;
                HumanBone b;
                if (!humanBoneFromName(boneName, b)) {
                    ctx.error("unknown bone");
                    continue;
                }
                if (!curve.is_object()) {
                    ctx.error("expected {\"rotation\": [...], \"position\": [...]}");
                    continue;
                }
                for (auto& [channel, keys] : curve.items()) {
                    ctx.field = "bones." + boneName + "." + channel;
                    if (channel == "rotation") {
                        std::vector<RotationKey> ks;
                        loadKeys<RotationKey, Quat>(keys, ks, ctx, [](Vec3 e) { return Quat::euler(e); });
                        for (auto& k : ks)
                            clip->addRotationKey(b, k.time, k.value), lastKey = std::max(lastKey, k.time);
                    } else if (channel == "position") {
                        std::vector<PositionKey> ks;
                        loadKeys<PositionKey, Vec3>(keys, ks, ctx, [](Vec3 p) { return p; });
                        for (auto& k : ks)
                            clip->addPositionKey(b, k.time, k.value), lastKey = std::max(lastKey, k.time);
                    } else {
                        ctx.error("unknown channel (rotation or position)");
                    }
                }
            }
        } else if (key == "events") {
            if (!v.is_array()) {
                ctx.error("expected a list of events");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                ctx.field = "events[" + std::to_string(i) + "]";
                const Json& e = v[i];
                if (!e.is_object()) {
                    ctx.error("expected an event object");
                    continue;
                }
                AnimationEvent ev;
                for (auto& [ek, ev_] : e.items()) {
                    ctx.field = "events[" + std::to_string(i) + "]." + ek;
                    if (ek == "time")
                        FieldCodec<float>::load(ev_, ev.time, ctx);
                    else if (ek == "function")
                        FieldCodec<std::string>::load(ev_, ev.functionName, ctx);
                    else if (ek == "int")
                        FieldCodec<int>::load(ev_, ev.intParameter, ctx);
                    else if (ek == "float")
                        FieldCodec<float>::load(ev_, ev.floatParameter, ctx);
                    else if (ek == "string")
                        FieldCodec<std::string>::load(ev_, ev.stringParameter, ctx);
                    else
                        ctx.error("unknown field");
                }
                clip->addEvent(ev);
            }
        } else {
            ctx.error("unknown field");
        }
    }
    ctx.field.clear();
    if (!hasLength) clip->length = lastKey > 0 ? lastKey : 1.0f;
    return clip;
}

} // namespace eng
