/*
 * Plays the state machine of an AnimatorController on a humanoid rig: parameters and play or
 * cross-fade calls choose states, playheads advance, and the blended result is written to the bone
 * transforms. AnimationSystem holds the animator while it is enabled. Each update() advances every
 * layer, tries transitions, poses the rig and then delivers the clip events that were passed.
 * m_params and m_layers run parallel to the controller's own lists, so entry points call
 * ensureInitialised() before indexing them. Playhead times are normalized to the state's length
 * and are not wrapped, so 2.25 means a quarter into the third loop.
 */
#include "engine/anim/animator.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/skinned_mesh_renderer.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include <algorithm>
#include <cmath>

namespace eng {

// Early: fighters look up bones and bodies of the rig in their own awake().
ENG_COMPONENT(Animator, -1000);

void Animator::reflect(ComponentReflector& r) {
    r.field("controller", &Animator::controller)
        .field("avatar", &Animator::avatar)
        .field("speed", &Animator::speed)
        .field("cullingMode", &Animator::cullingMode);
}

void Animator::afterLoad(LoadContext&) {
    if (avatar) buildRig();
}

// Creates bones only when findBones() does not find them, so an existing rig is kept. Clearing
// m_bonesBound makes the next ensureInitialised() or getBoneTransform() look the bones up again.
void Animator::buildRig() {
    if (!avatar) return;
    SceneObject* found[kHumanBoneCount];
    if (!Avatar::findBones(*object(), found)) avatar->build(*object());
    m_bonesBound = false;
}

void Animator::awake() { ensureInitialised(); }

// m_registered records that a system really took this animator, so onDisable() removes it only if
// it was added.
void Animator::onEnable() {
    if (auto* sys = AnimationSystem::current()) {
        sys->add(this);
        m_registered = true;
    }
}

void Animator::onDisable() {
    if (m_registered)
        if (auto* sys = AnimationSystem::current()) sys->remove(this);
    m_registered = false;
}

// The bound flag is set even if some bones are missing. Those slots become null and are not
// searched for again until buildRig() clears the flag or rebind() is called directly.
void Animator::rebind() {
    m_bonesBound = true;
    SceneObject* found[kHumanBoneCount] = {};
    Avatar::findBones(*object(), found);
    for (int b = 0; b < kHumanBoneCount; ++b)
        m_bones[b].reset(found[b]);
}

bool Animator::isHuman() const { return avatar != nullptr; }

Transform* Animator::getBoneTransform(HumanBone bone) {
    if (!m_bonesBound) rebind();
    SceneObject* o = m_bones[int(bone)].get();
    return o ? &o->transform() : nullptr;
}

// The controller field can be assigned directly at any time: the mismatch with m_boundController
// is noticed here on next use, and all playback and parameter values start over. With an unchanged
// controller this costs two comparisons, which is why even the const getters call it.
void Animator::ensureInitialised() {
    if (controller != m_boundController) resetToDefaults();
    if (!m_bonesBound && object()) rebind();
}

// Values are pushed in the controller's order because parameters, conditions and layers are
// addressed by index. A null controller leaves both lists empty, so layer range checks fail and
// the parameter lookups stop at -1.
void Animator::resetToDefaults() {
    m_boundController = controller;
    m_layers.clear();
    m_params.clear();
    if (!controller) return;
    for (const AnimatorParameter& p : controller->parameters) {
        ParamValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        m_params.push_back(v);
    }
    for (size_t i = 0; i < controller->layers.size(); ++i) {
        Layer l;
        l.current.state = controller->layers[i].defaultState;
        // The base layer has full weight whatever the controller says; applyPose() and
        // setLayerWeight() keep to the same rule.
        l.weight = i == 0 ? 1.0f : controller->layers[i].weight;
        m_layers.push_back(l);
    }
}

// ---- parameters ----

void Animator::warnOnce(int hash, const std::string& message) const {
    // One warning per hash for each animator, whatever the message: a state and a parameter
    // sharing a name also share the single warning.
    if (std::find(m_warned.begin(), m_warned.end(), hash) != m_warned.end()) return;
    m_warned.push_back(hash);
    log::warning("animator on '%s' (%s): %s", object() ? name().c_str() : "?",
                 controller ? controller->name.c_str() : "no controller", message.c_str());
}

static std::string shown(std::string_view name, int hash) {
    return name.empty() ? "hash " + std::to_string(hash) : "'" + std::string(name) + "'";
}

// Returns an index valid for both controller->parameters and m_params, or -1 after a warning when
// the name is unknown or the type differs. Callers must test for -1 before indexing.
int Animator::paramIndex(int id, std::string_view n, AnimatorParameterType type) const {
    const_cast<Animator*>(this)->ensureInitialised();
    int index = controller ? controller->findParameter(id) : -1;
    if (index < 0) {
        warnOnce(id, "no parameter " + shown(n, id));
        return -1;
    }
    AnimatorParameterType t = controller->parameters[size_t(index)].type;
    // Triggers read like bools.
    if (t != type && !(type == AnimatorParameterType::Bool && t == AnimatorParameterType::Trigger)) {
        warnOnce(id, "parameter " + shown(n, id) + " has another type");
        return -1;
    }
    return index;
}

// Only the member for the given type is written. Triggers are stored in the same flag as bools,
// which is what lets conditionsMet() test both alike.
void Animator::setParam(int id, std::string_view n, AnimatorParameterType type, bool b, float f, int i) {
    int k = paramIndex(id, n, type);
    if (k < 0) return;
    ParamValue& v = m_params[size_t(k)];
    if (type == AnimatorParameterType::Float)
        v.f = f;
    else if (type == AnimatorParameterType::Int)
        v.i = i;
    else
        v.b = b;
}

Animator::ParamValue Animator::getParam(int id, std::string_view n, AnimatorParameterType type) const {
    int k = paramIndex(id, n, type);
    return k < 0 ? ParamValue{} : m_params[size_t(k)];
}

bool Animator::hasParameter(std::string_view n) const {
    return controller && controller->findParameter(stringToHash(n)) >= 0;
}

// ---- layers and states ----

const AnimatorStateDef& Animator::stateDef(int layer, int state) const {
    return controller->layers[size_t(layer)].states[size_t(state)];
}

bool Animator::hasState(int layer, int stateHash) const {
    if (!controller || layer < 0 || layer >= int(controller->layers.size())) return false;
    return controller->layers[size_t(layer)].findState(stateHash) >= 0;
}

// A negative layer means the first layer, counting from the base, that has the state. The result
// is -1, with a warning if a controller is set, when nothing matches.
int Animator::resolveLayer(int stateHash, std::string_view n, int layer, const char* what) const {
    if (!controller) return -1;
    int found = -1;
    if (layer < 0) {
        for (size_t i = 0; i < controller->layers.size() && found < 0; ++i)
            if (controller->layers[i].findState(stateHash) >= 0) found = int(i);
    } else if (hasState(layer, stateHash)) {
        found = layer;
    }
    if (found < 0)
        warnOnce(stateHash,
                 std::string(what) + ": no state " + shown(n, stateHash) +
                     (layer < 0 ? std::string(" on any layer") : " on layer " + std::to_string(layer)));
    return found;
}

void Animator::playImpl(int stateHash, std::string_view n, int layer, float normalizedTime) {
    ensureInitialised();
    int li = resolveLayer(stateHash, n, layer, "play");
    if (li < 0) return;
    Layer& L = m_layers[size_t(li)];
    int s = controller->layers[size_t(li)].findState(stateHash);
    // Without an explicit time, a state already playing alone is left running. In other cases it
    // starts from 0, whereas an explicit time restarts even the current state.
    if (normalizedTime == kKeepTime) {
        if (!L.inTransition && L.current.state == s) return;
        normalizedTime = 0;
    }
    // The third value marks the playback as fresh, so a first step forward also collects an event
    // lying exactly at the start time. Any running fade is dropped.
    L.current = {s, normalizedTime, true};
    L.next = {};
    L.inTransition = false;
}

// Starts a fade from the current state, with the duration in seconds when fixed and otherwise as a
// fraction of the source state's length. Fading to the state that is already current is allowed
// and runs a second playback of it beside the first.
void Animator::crossFadeImpl(int stateHash, std::string_view n, float duration, bool fixed, int layer,
                             float offset) {
    ensureInitialised();
    int li = resolveLayer(stateHash, n, layer, fixed ? "crossFadeInFixedTime" : "crossFade");
    if (li < 0) return;
    Layer& L = m_layers[size_t(li)];
    int s = controller->layers[size_t(li)].findState(stateHash);
    if (offset == kKeepTime) offset = 0;
    // A layer holds only two playbacks, so a third state has to replace one of them. For a 0.4 s
    // fade, at 0.2 s elapsed the incoming state becomes the source; at 0.1 s the outgoing one
    // stays.
    if (L.inTransition) {
        if (L.next.state == s) return; // already fading there
        // Keep the state that shows more as the source of the new fade.
        if (L.fadeDuration <= 0 || L.fadeElapsed / L.fadeDuration >= 0.5f) L.current = L.next;
        L.next = {};
        L.inTransition = false;
    }
    // Measured after the source may have been swapped above: 0.25 of a 2 s source state gives 0.5
    // s. A zero result cuts straight to the new state.
    float seconds = fixed ? duration : duration * stateDef(li, L.current.state).length();
    if (seconds <= 0) {
        L.current = {s, offset, true};
        return;
    }
    L.next = {s, offset, true};
    L.inTransition = true;
    L.fadeElapsed = 0;
    L.fadeDuration = seconds;
}

// Returns a reference, so the out-of-range case needs a static empty string to refer to.
const std::string& Animator::getLayerName(int layer) const {
    static const std::string none;
    if (!controller || layer < 0 || layer >= int(controller->layers.size())) return none;
    return controller->layers[size_t(layer)].name;
}

int Animator::getLayerIndex(std::string_view n) const {
    if (!controller) return -1;
    for (size_t i = 0; i < controller->layers.size(); ++i)
        if (controller->layers[i].name == n) return int(i);
    return -1;
}

float Animator::getLayerWeight(int layer) const {
    const_cast<Animator*>(this)->ensureInitialised();
    return layer >= 0 && layer < layerCount() ? m_layers[size_t(layer)].weight : 0.0f;
}

// Layer 0 and unknown layers are ignored without a warning; other weights are held to 0..1.
void Animator::setLayerWeight(int layer, float w) {
    ensureInitialised();
    if (layer > 0 && layer < layerCount()) m_layers[size_t(layer)].weight = clamp01(w);
}

// A playback without a state (negative index) yields a default info, since there is no definition
// to read.
AnimatorStateInfo Animator::infoFor(int layer, const Playback& p) const {
    AnimatorStateInfo info;
    if (p.state < 0) return info;
    const AnimatorStateDef& s = stateDef(layer, p.state);
    info.shortNameHash = s.nameHash;
    info.fullPathHash = s.fullPathHash;
    info.tagHash = s.tagHash;
    info.normalizedTime = p.time;
    info.length = s.length();
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameter >= 0 ? m_params[size_t(s.speedParameter)].f : 1.0f;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::getCurrentAnimatorStateInfo(int layer) const {
    const_cast<Animator*>(this)->ensureInitialised();
    if (!ENG_CHECK(layer >= 0 && layer < layerCount(),
                   "animator layer out of range: check layerCount() first"))
        return {};
    return infoFor(layer, m_layers[size_t(layer)].current);
}

AnimatorStateInfo Animator::getNextAnimatorStateInfo(int layer) const {
    const_cast<Animator*>(this)->ensureInitialised();
    if (!ENG_CHECK(layer >= 0 && layer < layerCount(),
                   "animator layer out of range: check layerCount() first"))
        return {};
    const Layer& L = m_layers[size_t(layer)];
    // Outside a fade there is no next state, so the info comes back empty.
    return L.inTransition ? infoFor(layer, L.next) : AnimatorStateInfo{};
}

bool Animator::isInTransition(int layer) const {
    const_cast<Animator*>(this)->ensureInitialised();
    return layer >= 0 && layer < layerCount() && m_layers[size_t(layer)].inTransition;
}

AnimatorTransitionInfo Animator::getAnimatorTransitionInfo(int layer) const {
    // isInTransition() is false for an out-of-range layer too, so it also guards the index below.
    if (!isInTransition(layer)) return {};
    const Layer& L = m_layers[size_t(layer)];
    return {L.fadeDuration > 0 ? clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f, L.fadeDuration};
}

const std::vector<std::shared_ptr<const AnimationClip>>& Animator::animationClips() const {
    static const std::vector<std::shared_ptr<const AnimationClip>> none;
    return controller ? controller->clips : none;
}

// ---- stepping ----

float Animator::stateSpeed(const AnimatorStateDef& s) const {
    return s.speed * (s.speedParameter >= 0 ? m_params[size_t(s.speedParameter)].f : 1.0f);
}

// Queues the events between two unwrapped times in seconds. The window excludes prev and includes
// now, so an event at 0.5 fires once when one frame ends at 0.5 and the next begins there. Only a
// fresh playback includes its start.
void Animator::collectEvents(const AnimatorStateDef& s, float prev, float now, bool inclusive) {
    const auto& events = s.clip->events();
    const float len = s.clip->length;
    auto passes = [&](float t) { return (inclusive ? t >= prev : t > prev) && t <= now; };
    if (!s.loop) {
        // A playhead that does not loop keeps growing past the end. Clamping now to the clip
        // length lets an event at the very end fire once, and later frames find nothing.
        if (prev > len) return;
        now = std::min(now, len);
        for (const AnimationEvent& e : events)
            if (passes(e.time)) m_pending.push_back({&*s.clip, size_t(&e - events.data())});
        return;
    }
    // One pass per loop the playhead went through (a long frame may cover several).
    long first = long(std::floor(prev / len)), last = long(std::floor(now / len));
    // With a 1 s clip going from 0.9 to 2.1, passes 0 to 2 are checked and an event at 0.5 fires
    // once, at 1.5. A huge step is limited to its last nine passes; events of earlier ones are
    // dropped.
    first = std::max(first, last - 8);
    for (long k = first; k <= last; ++k)
        for (const AnimationEvent& e : events)
            if (passes(float(k) * len + e.time)) m_pending.push_back({&*s.clip, size_t(&e - events.data())});
}

// Moves a playhead by normalized time: 0.1 s at speed 2 in a 0.5 s state adds 0.4. Events are
// collected only when moving forward, so a negative speed plays backwards without firing any.
void Animator::advance(int layerIndex, Playback& p, float dt) {
    const AnimatorStateDef& s = stateDef(layerIndex, p.state);
    float len = s.length();
    float d = dt * stateSpeed(s) / len;
    float prev = p.time;
    p.time += d;
    if (d > 0 && s.clip && !s.clip->events().empty()) collectEvents(s, prev * len, p.time * len, p.fresh);
    p.fresh = false;
}

// All conditions must hold, so an empty list counts as met; update() relies on this for
// transitions that have only an exit time.
bool Animator::conditionsMet(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const ParamValue& v = m_params[size_t(c.parameter)];
        bool isInt = controller->parameters[size_t(c.parameter)].type == AnimatorParameterType::Int;
        // Greater and Less work on float and int parameters through this one number. Equals and
        // NotEqual read the int value and drop the threshold's fraction.
        float num = isInt ? float(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If:
            ok = v.b;
            break;
        case AnimatorConditionMode::IfNot:
            ok = !v.b;
            break;
        case AnimatorConditionMode::Greater:
            ok = num > c.threshold;
            break;
        case AnimatorConditionMode::Less:
            ok = num < c.threshold;
            break;
        case AnimatorConditionMode::Equals:
            ok = v.i == int(c.threshold);
            break;
        case AnimatorConditionMode::NotEqual:
            ok = v.i != int(c.threshold);
            break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::exitTimePassed(const AnimatorTransition& t, float prev, float now, bool) const {
    if (now <= prev) return false;
    // An exit time of 1 or more is one point on the unwrapped playhead: 2.5 is crossed once,
    // halfway through the third loop.
    if (t.exitTime >= 1) return prev < t.exitTime && t.exitTime <= now;
    // Below 1 the exit point comes round on every loop.
    float k = std::floor(now - t.exitTime);
    // The latest exit point at or before now. For exit time 0.75 and a step from 1.7 to 1.8, k is
    // 1 and the point is 1.75, which is after 1.7, so it was passed.
    float at = k + t.exitTime;
    return at > prev && at >= 0;
}

// Triggers are used up here, when a transition that names them starts, and not when they are
// tested. Until then a trigger stays set, including through a running fade.
void Animator::startTransition(int li, const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (controller->parameters[size_t(c.parameter)].type == AnimatorParameterType::Trigger)
            m_params[size_t(c.parameter)].b = false;
    Layer& L = m_layers[size_t(li)];
    float seconds = t.fixedDuration ? t.duration : t.duration * stateDef(li, L.current.state).length();
    if (seconds <= 0) {
        L.current = {t.to, t.offset, true};
        return;
    }
    L.next = {t.to, t.offset, true};
    L.inTransition = true;
    L.fadeElapsed = 0;
    L.fadeDuration = seconds;
}

void Animator::update(float dt) {
    ensureInitialised();
    if (!controller) return;
    // Returning before the layers advance freezes the playheads, so no events or transitions
    // happen while hidden. The other culling modes keep time running and at most skip the pose.
    if (cullingMode == AnimatorCullingMode::CullCompletely && !isVisible()) return;
    const float sdt = dt * speed;
    for (int li = 0; li < layerCount(); ++li) {
        Layer& L = m_layers[size_t(li)];
        const AnimatorLayerDef& def = controller->layers[size_t(li)];
        // Taken before advance() moves the playhead, because exit times are judged on the interval
        // from prev to the new time.
        const float prev = L.current.time;
        const bool wasFresh = L.current.fresh;
        advance(li, L.current, sdt);
        if (L.inTransition) {
            advance(li, L.next, sdt);
            L.fadeElapsed += sdt;
            // The incoming state takes over with the time it has already played, so the motion
            // does not restart at the end of the fade.
            if (L.fadeElapsed >= L.fadeDuration) {
                L.current = L.next;
                L.next = {};
                L.inTransition = false;
            }
            // No transition is looked for while fading, nor in the frame where the fade ends; the
            // new current state gets its first chance on the next update.
            continue;
        }
        // Starts the first transition in list order that qualifies, so order is priority. Layers
        // share m_params and run from the base up, so a trigger consumed by a lower layer is
        // already cleared when a higher one tests it.
        auto tryStart = [&](const std::vector<int>& list, bool anyState) {
            for (int ti : list) {
                const AnimatorTransition& t = def.transitions[size_t(ti)];
                if (anyState && t.to == L.current.state && !t.canTransitionToSelf) continue;
                if (t.hasExitTime && !exitTimePassed(t, prev, L.current.time, wasFresh)) continue;
                if (!t.hasExitTime && t.conditions.empty()) continue; // would fire every frame
                if (!conditionsMet(t)) continue;
                startTransition(li, t);
                return true;
            }
            return false;
        };
        // Transitions from any state take precedence, and a layer starts at most one per update.
        if (!tryStart(def.anyStateTransitions, true))
            tryStart(def.states[size_t(L.current.state)].transitions, false);
    }
    if (cullingMode == AnimatorCullingMode::AlwaysAnimate || isVisible()) applyPose();
    // Kept last: callbacks see this frame's pose, and one that destroys the animator leaves
    // nothing here to touch it afterwards.
    dispatchEvents();
}

// Folds the layers from the base up into one offset per bone, then applies it to the rest pose.
// Each layer mixes its current and next clips first, and that result is blended over, or added to,
// what lies below.
void Animator::applyPose() {
    ensureInitialised();
    if (!controller || !avatar) return;
    Quat rot[kHumanBoneCount];
    Vec3 pos[kHumanBoneCount];
    for (int li = 0; li < layerCount(); ++li) {
        const Layer& L = m_layers[size_t(li)];
        const AnimatorLayerDef& def = controller->layers[size_t(li)];
        const float w = li == 0 ? 1.0f : L.weight;
        if (w <= 0) continue;
        const AnimatorStateDef& cs = stateDef(li, L.current.state);
        const AnimationClip* cc = cs.clip.get();
        const AnimatorStateDef* ns = L.inTransition ? &stateDef(li, L.next.state) : nullptr;
        const AnimationClip* nc = ns ? ns->clip.get() : nullptr;
        if (!cc && !nc) continue;
        auto clipTime = [](const AnimatorStateDef& s, float normalized) {
            float t = normalized * s.clip->length;
            return s.loop ? repeat(t, s.clip->length) : clamp(t, 0.0f, s.clip->length);
        };
        const float tc = cc ? clipTime(cs, L.current.time) : 0;
        const float tn = nc ? clipTime(*ns, L.next.time) : 0;
        const float f = ns ? (L.fadeDuration > 0 ? clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f) : 0.0f;
        const bool additive = def.blending == AnimatorLayerBlending::Additive;
        for (int b = 0; b < kHumanBoneCount; ++b) {
            // Mask and weight multiply, so either at zero leaves this bone to the layers below.
            const float m = def.mask[size_t(b)] * w;
            if (m <= 0) continue;
            const HumanBone bone = HumanBone(b);
            Quat qc, qn;
            bool hc = cc && cc->sampleRotation(bone, tc, qc);
            bool hn = nc && nc->sampleRotation(bone, tn, qn);
            if (hc || hn) {
                Quat v = hc && hn ? Quat::slerp(qc, qn, f) : (hc ? qc : qn);
                // When only one of the two clips moves the bone, the layer's hold on it follows
                // the fade. A quarter into a fade, a bone found only in the outgoing clip has
                // cover 0.75; with m at 0.8 it blends at 0.6, and the lower layers show through
                // for the rest.
                float cover = hc && hn ? 1.0f : (hc ? 1.0f - f : f);
                float k = m * cover;
                // Additive layers turn the bone further by a share k of the clip's rotation;
                // override layers move the result towards the clip's rotation.
                if (additive)
                    rot[b] = rot[b] * Quat::slerp(Quat::identity(), v, k);
                else
                    rot[b] = k >= 1 ? v : Quat::slerp(rot[b], v, k);
            }
            Vec3 pc, pn;
            hc = cc && cc->samplePosition(bone, tc, pc);
            hn = nc && nc->samplePosition(bone, tn, pn);
            if (hc || hn) {
                Vec3 v = hc && hn ? Vec3::lerp(pc, pn, f) : (hc ? pc : pn);
                float k = m * (hc && hn ? 1.0f : (hc ? 1.0f - f : f));
                // Positions follow the same cover rule. Adding scales the offset by k, while
                // overriding interpolates from the lower layers' offset.
                pos[b] = additive ? pos[b] + v * k : Vec3::lerp(pos[b], v, k);
            }
        }
    }
    // Clip positions are authored for the 1.8 m body.
    const float bodyScale = avatar->height / 1.8f;
    // Every bound bone is written, even one without a curve, which returns to rest. For a 0.9 m
    // avatar the scale is 0.5, so a 0.1 m clip offset moves the bone 0.05 m.
    for (int b = 0; b < kHumanBoneCount; ++b) {
        SceneObject* o = m_bones[b].get();
        if (!o) continue;
        const AvatarBone& rest = avatar->bones[size_t(b)];
        o->transform().setLocalPose(rest.restPosition + pos[b] * bodyScale, rest.restRotation * rot[b]);
    }
}

// Delivers the queued events to every active component on the object. From the first callback on
// it works only with locals, because the animator itself may be gone.
void Animator::dispatchEvents() {
    if (m_pending.empty()) return;
    // Copies: a callback may add events to the clip or destroy this animator.
    std::vector<AnimationEvent> events;
    events.reserve(m_pending.size());
    for (const PendingEvent& p : m_pending)
        events.push_back(p.clip->events()[p.index]);
    // Emptied before any callback runs, so an update started from inside one cannot deliver the
    // same events twice.
    m_pending.clear();
    Ref<SceneObject> self(object());
    for (const AnimationEvent& e : events) {
        // Tested before each event, since an earlier callback may have destroyed the object.
        if (!self) return;
        // A fresh list of references per event: callbacks may add or remove components while it is
        // walked. A component added during an event receives the next one, not this one.
        std::vector<Ref<Component>> targets;
        for (auto& c : self->components())
            targets.emplace_back(c.get());
        for (Ref<Component>& t : targets)
            if (Component* c = t.get(); c && c->isActiveAndEnabled()) c->onAnimationEvent(e);
    }
}

// Tests a sphere around the renderer's bounds against the camera's view. Whenever there is nothing
// to judge by (no skinned renderer, or no camera) the answer is visible, so animation is not lost
// by mistake.
bool Animator::isVisible() const {
    if (cullingMode == AnimatorCullingMode::AlwaysAnimate) return true;
    auto* smr = getComponent<SkinnedMeshRenderer>();
    if (!smr || smr->updateWhenOffscreen) return true;
    AnimationSystem* sys = AnimationSystem::current();
    // During a step the system's camera, found once at its start, serves all animators; without a
    // system the main camera is looked up.
    Camera* cam = sys ? sys->frameCamera() : Camera::main();
    if (!cam) return true;
    Bounds b = smr->bounds();
    // The length of the half-size vector reaches the corners of the box, so the sphere encloses it
    // at any orientation.
    float r = b.extents.length();
    const Transform& ct = cam->transform();
    Vec3 d = b.center - ct.position();
    float z = Vec3::dot(d, ct.forward());
    if (z + r < cam->nearClip || z - r > cam->farClip) return false;
    float aspect = liveScreen().aspect();
    float tv = std::tan(cam->fieldOfView * 0.5f * kDeg2Rad), th = tv * aspect;
    // Absolute values fold left onto right and down onto up, so one plane test covers two sides.
    float x = std::fabs(Vec3::dot(d, ct.right())), y = std::fabs(Vec3::dot(d, ct.up()));
    // Distance to the slanted side plane, positive outside. With a 90 degree field of view tv is
    // 1, so for the vertical test below a centre at y 3 and depth 1 lies 2 / 1.41, about 1.41,
    // outside; a radius of 1 is culled and a radius of 2 is kept.
    if ((x - z * th) / std::sqrt(1 + th * th) > r) return false;
    if ((y - z * tv) / std::sqrt(1 + tv * tv) > r) return false;
    return true;
}

} // namespace eng
