#pragma once
// A state machine asset shared by every animator that uses it (content/controllers/<name>.json):
//   {"parameters": [{"name": "IsFrowardMove", "type": "Bool", "default": false}, ...],
//    "layers": [{"name": "Base Layer", "weight": 1, "blending": "Override", "mask": "UpperBody",
//                "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "Idle", "speed": 1, "speedParameter": "Mul",
//                            "tag": "IdleTag", "loop": true}, ...],
//                "transitions": [{"from": "Idle", "to": "RunAnim", "duration": 0.15, "fixedDuration": false,
//                                 "exitTime": 0.9, "offset": 0,
//                                 "conditions": [{"parameter": "IsFrowardMove", "mode": "If"}]}, ...]}]}
// Parameter types: Bool, Int, Float, Trigger. Condition modes: If / IfNot (bools and triggers),
// Greater / Less (ints and floats), Equals / NotEqual (ints), each with "threshold".
// "from": "Any" is an any-state transition; they are checked before the current state's own,
// each list in authored order. A state without "clip" plays nothing: on an upper layer it lets the
// layers below show through. "loop" defaults to the clip's. "duration" is a fraction of the
// source state's length unless "fixedDuration" (then seconds). Without "exitTime" a transition
// waits only for its conditions; with it, it fires when the playhead passes that normalised time
// (every loop when below 1). "mask" is "UpperBody", "LowerBody" or a list of bone names.
#include "engine/anim/animation_clip.h"
#include "engine/anim/humanoid.h"
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The animator's string hash, used for state, tag, parameter and full-path names: 32-bit FNV-1a
// over the UTF-8 bytes (offset basis 2166136261, prime 16777619), read as a signed int. Stable
// across runs and machines, so saved or authored hashes stay valid.
constexpr int animatorStringToHash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= uint8_t(c);
        h *= 16777619u;
    }
    return int(h);
}

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
enum class AnimatorLayerBlending { Override, Additive };

struct AnimatorParameter {
    std::string name;
    int nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int parameter = -1; // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1; // state index in its layer; -1 for any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    float duration = 0.25f;
    bool fixedDuration = false;
    bool hasExitTime = false;
    float exitTime = 1;
    float offset = 0;                 // normalised start time in the destination
    bool canTransitionToSelf = false; // any-state transitions only
};

struct AnimatorStateDef {
    std::string name;
    int nameHash = 0;
    int fullPathHash = 0; // hash of "<layer name>.<state name>"
    std::string tag;
    int tagHash = 0;
    std::shared_ptr<const AnimationClip> clip; // null: an empty state
    float speed = 1;
    int speedParameter = -1; // float parameter multiplying the speed, or -1
    bool loop = false;
    std::vector<int> transitions; // indices into the layer's transitions, authored order
    float length() const { return clip ? clip->length : 1.0f; }
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1;
    AnimatorLayerBlending blending = AnimatorLayerBlending::Override;
    BoneMask mask;
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;
    int findState(int nameHash) const;
};

class AnimatorController {
public:
    static constexpr const char* kAssetFolder = "controllers";
    static std::shared_ptr<AnimatorController> loadAsset(const Json& file, LoadContext& ctx);

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayerDef> layers;
    // Every clip its states use, each once, in order of first use.
    std::vector<std::shared_ptr<const AnimationClip>> clips;

    int findParameter(int nameHash) const;
    // Building from code (tests, tools); returns the index. Call finish() when done.
    int addParameter(const std::string& name, AnimatorParameterType type, float defaultValue = 0);
    AnimatorLayerDef& addLayer(const std::string& name);
    int addState(AnimatorLayerDef& layer, const std::string& name, std::shared_ptr<const AnimationClip> clip,
                 const std::string& tag = "");
    AnimatorTransition& addTransition(AnimatorLayerDef& layer, int from, int to);
    void finish(); // hashes, transition lists and the clip list
};

} // namespace eng
