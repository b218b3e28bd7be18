#pragma once
// Plays an AnimatorController on a humanoid rig: parameters, layers of states with cross-fades,
// clip events, and the pose written into the avatar's bones.
//
// Semantics the game relies on:
//   - play() switches the layer at once; crossFade() starts a fade, and the current state stays
//     the source until the fade ends (the destination is the "next" state meanwhile).
//   - A crossFade() during a fade keeps whichever of the two states weighs more as the source.
//   - Layer -1 in play()/crossFade() means the first layer that has the state.
//   - Time: each state advances by dt x speed x state speed x its speed parameter; fades run on
//     dt x speed. The engine steps every enabled animator once per frame on game time (after the
//     tweens); update(dt) steps one by hand.
//   - Clip events fire once each time a playhead passes them, for the current state and, during a
//     fade, the next one, after the frame's state changes; they go to onAnimationEvent of every
//     enabled component on the animator's object.
//   - Hashes are animatorStringToHash(): short name "Idle", full path "Base Layer.Idle", tag.
#include "engine/anim/animator_controller.h"
#include "engine/anim/avatar.h"
#include "engine/content/reflection.h"
#include "engine/scene/component.h"
#include <limits>
#include <string_view>
#include <vector>

namespace eng {

class Transform;

struct AnimatorStateInfo {
    int shortNameHash = 0;
    int fullPathHash = 0;
    int tagHash = 0;
    float normalizedTime = 0; // whole part: loops done
    float length = 0;         // seconds of the state's clip
    float speed = 1;
    float speedMultiplier = 1;
    bool loop = false;
    bool isName(std::string_view name) const {
        int h = animatorStringToHash(name);
        return h == shortNameHash || h == fullPathHash;
    }
    bool isTag(std::string_view tag) const { return animatorStringToHash(tag) == tagHash; }
};

struct AnimatorTransitionInfo {
    float normalizedTime = 0; // progress of the fade, 0..1
    float duration = 0;       // seconds
};

enum class AnimatorCullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };
template <> struct EnumNames<AnimatorCullingMode> {
    static constexpr std::pair<const char*, AnimatorCullingMode> values[] = {
        {"AlwaysAnimate", AnimatorCullingMode::AlwaysAnimate},
        {"CullUpdateTransforms", AnimatorCullingMode::CullUpdateTransforms},
        {"CullCompletely", AnimatorCullingMode::CullCompletely}};
};

class Animator : public Component {
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };

public:
    // "From the start, unless the state is already playing" for play()'s normalizedTime.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    std::shared_ptr<const AnimatorController> controller;
    // The rig: given in content, the bones are built under this object when it loads.
    std::shared_ptr<const Avatar> avatar;
    float speed = 1;
    // Off-screen animators (by their skinned renderer's bounds and the main camera) skip the
    // pose (CullUpdateTransforms) or the whole step (CullCompletely).
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;

    static int stringToHash(std::string_view s) { return animatorStringToHash(s); }
    static void reflect(ComponentReflector& r);
    void afterLoad(LoadContext& ctx);

    // Parameters, by name or by hash. An unknown name or a wrong type logs a warning once.
    void setBool(std::string_view name, bool v) {
        setParam(stringToHash(name), name, AnimatorParameterType::Bool, v, 0, 0);
    }
    void setBool(int id, bool v) { setParam(id, {}, AnimatorParameterType::Bool, v, 0, 0); }
    bool getBool(std::string_view name) const {
        return getParam(stringToHash(name), name, AnimatorParameterType::Bool).b;
    }
    bool getBool(int id) const { return getParam(id, {}, AnimatorParameterType::Bool).b; }
    void setFloat(std::string_view name, float v) {
        setParam(stringToHash(name), name, AnimatorParameterType::Float, false, v, 0);
    }
    void setFloat(int id, float v) { setParam(id, {}, AnimatorParameterType::Float, false, v, 0); }
    float getFloat(std::string_view name) const {
        return getParam(stringToHash(name), name, AnimatorParameterType::Float).f;
    }
    float getFloat(int id) const { return getParam(id, {}, AnimatorParameterType::Float).f; }
    void setInteger(std::string_view name, int v) {
        setParam(stringToHash(name), name, AnimatorParameterType::Int, false, 0, v);
    }
    void setInteger(int id, int v) { setParam(id, {}, AnimatorParameterType::Int, false, 0, v); }
    int getInteger(std::string_view name) const {
        return getParam(stringToHash(name), name, AnimatorParameterType::Int).i;
    }
    int getInteger(int id) const { return getParam(id, {}, AnimatorParameterType::Int).i; }
    void setTrigger(std::string_view name) {
        setParam(stringToHash(name), name, AnimatorParameterType::Trigger, true, 0, 0);
    }
    void setTrigger(int id) { setParam(id, {}, AnimatorParameterType::Trigger, true, 0, 0); }
    void resetTrigger(std::string_view name) {
        setParam(stringToHash(name), name, AnimatorParameterType::Trigger, false, 0, 0);
    }
    void resetTrigger(int id) { setParam(id, {}, AnimatorParameterType::Trigger, false, 0, 0); }
    bool hasParameter(std::string_view name) const;

    void play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime) {
        playImpl(stringToHash(state), state, layer, normalizedTime);
    }
    void play(int stateHash, int layer = -1, float normalizedTime = kKeepTime) {
        playImpl(stateHash, {}, layer, normalizedTime);
    }
    void crossFade(std::string_view state, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = 0) {
        crossFadeImpl(stringToHash(state), state, normalizedDuration, false, layer, normalizedTimeOffset);
    }
    void crossFadeInFixedTime(std::string_view state, float seconds, int layer = -1,
                              float normalizedTimeOffset = 0) {
        crossFadeImpl(stringToHash(state), state, seconds, true, layer, normalizedTimeOffset);
    }
    bool hasState(int layer, int stateHash) const;

    // Steps by dt seconds (times `speed`) now: transitions, clip events, the pose.
    using Component::update;
    void update(float dt);
    // Writes the pose of the current time without advancing it.
    void applyPose();

    int layerCount() const { return controller ? int(controller->layers.size()) : 0; }
    const std::string& getLayerName(int layer) const;
    int getLayerIndex(std::string_view name) const;
    float getLayerWeight(int layer) const;
    void setLayerWeight(int layer, float w);
    AnimatorStateInfo getCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo getNextAnimatorStateInfo(int layer) const; // all zero when not in a fade
    bool isInTransition(int layer) const;
    AnimatorTransitionInfo getAnimatorTransitionInfo(int layer) const;
    // Every clip of the controller (each once).
    const std::vector<std::shared_ptr<const AnimationClip>>& animationClips() const;

    // Humanoid bones of the rig under this object; null when the avatar lacks one.
    bool isHuman() const;
    Transform* getBoneTransform(HumanBone bone);
    // Finds the bones again (after the rig was rebuilt or moved).
    void rebind();
    // Builds the avatar's rig under this object now, when it is not there yet.
    void buildRig();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    struct Playback {
        int state = -1;
        float time = 0;    // normalised
        bool fresh = true; // entered since the last step: events at the entry time fire too
    };
    struct Layer {
        Playback current, next;
        bool inTransition = false;
        float fadeElapsed = 0, fadeDuration = 0; // seconds
        float weight = 1;
    };
    struct PendingEvent {
        const AnimationClip* clip;
        size_t index;
    };

    void ensureInitialised();
    void resetToDefaults();
    int resolveLayer(int stateHash, std::string_view name, int layer, const char* what) const;
    void playImpl(int stateHash, std::string_view name, int layer, float normalizedTime);
    void crossFadeImpl(int stateHash, std::string_view name, float duration, bool fixed, int layer,
                       float offset);
    const AnimatorStateDef& stateDef(int layer, int state) const;
    float stateSpeed(const AnimatorStateDef& s) const;
    void advance(int layerIndex, Playback& p, float dt);
    bool conditionsMet(const AnimatorTransition& t) const;
    bool exitTimePassed(const AnimatorTransition& t, float prev, float now, bool fresh) const;
    void startTransition(int layerIndex, const AnimatorTransition& t);
    void collectEvents(const AnimatorStateDef& s, float prevT, float nowT, bool inclusive);
    void dispatchEvents();
    bool isVisible() const;
    int paramIndex(int id, std::string_view name, AnimatorParameterType type) const;
    void setParam(int id, std::string_view name, AnimatorParameterType type, bool b, float f, int i);
    ParamValue getParam(int id, std::string_view name, AnimatorParameterType type) const;
    void warnOnce(int hash, const std::string& message) const;
    AnimatorStateInfo infoFor(int layer, const Playback& p) const;

    std::shared_ptr<const AnimatorController> m_boundController;
    std::vector<Layer> m_layers;
    std::vector<ParamValue> m_params;
    std::vector<PendingEvent> m_pending;
    mutable std::vector<int> m_warned; // hashes already warned about
    Ref<SceneObject> m_bones[kHumanBoneCount];
    bool m_bonesBound = false;
    bool m_registered = false;
};

} // namespace eng
