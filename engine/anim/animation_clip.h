#pragma once
// A shared keyframed motion of the humanoid skeleton (content/clips/<name>.json):
//   {"frameRate": 30, "length": 1.0, "loop": true,
//    "bones": {"LeftUpperArm": {"rotation": [[0.0, [x, y, z]], [0.5, [x, y, z]], ...],
//                               "position": [[0.0, [x, y, z]], ...]}, ...},
//    "events": [{"time": 0.5, "function": "onStep", "int": 0, "float": 0, "string": ""}]}
// Key times are seconds. Rotations are Euler degrees and positions metres, both offsets from the
// avatar's rest pose (so one clip fits every body size). A bone without a curve is left to the
// layers below (or the rest pose). "length" defaults to the last key's time.
//
// Events belong to the clip: one added at run time fires in every animator that plays the clip.
#include "engine/anim/humanoid.h"
#include "engine/content/field_codecs.h"
#include "engine/math/quat.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A moment inside a clip. Delivered as Component::onAnimationEvent to the components of the
// object of every animator whose playhead passes `time`.
struct AnimationEvent {
    float time = 0; // seconds into the clip
    std::string functionName;
    Ref<Object> objectReferenceParameter;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

class AnimationClip {
public:
    static constexpr const char* kAssetFolder = "clips";
    static std::shared_ptr<AnimationClip> loadAsset(const Json& file, LoadContext& ctx);

    struct RotationKey {
        float time;
        Quat value;
    };
    struct PositionKey {
        float time;
        Vec3 value;
    };
    struct Curve {
        std::vector<RotationKey> rotation;
        std::vector<PositionKey> position;
    };

    std::string name; // the file name without its folder: what states and events look clips up by
    float length = 1; // seconds
    float frameRate = 30;
    bool loop = false;

    // Authoring from code (tests, tools). Keys must be added in time order.
    void addRotationKey(HumanBone bone, float time, Quat value);
    void addPositionKey(HumanBone bone, float time, Vec3 value);

    bool hasRotation(HumanBone b) const { return m_rotIndex[size_t(b)] >= 0; }
    bool hasPosition(HumanBone b) const { return m_posIndex[size_t(b)] >= 0; }
    // Samples at `time` seconds (already wrapped or clamped by the caller); false without a curve.
    bool sampleRotation(HumanBone b, float time, Quat& out) const;
    bool samplePosition(HumanBone b, float time, Vec3& out) const;
    // Wraps (looping) or clamps a playhead time into [0, length].
    float clipTime(float time) const;

    // Events are run-time additions to the shared asset, hence callable on a const clip: every
    // animator holding the clip sees them.
    void addEvent(const AnimationEvent& e) const;
    void clearEvents() const { m_events.clear(); }
    const std::vector<AnimationEvent>& events() const { return m_events; }

private:
    std::vector<Curve> m_curves;
    std::array<int, kHumanBoneCount> m_rotIndex = filled();
    std::array<int, kHumanBoneCount> m_posIndex = filled();
    mutable std::vector<AnimationEvent> m_events; // sorted by time
    static std::array<int, kHumanBoneCount> filled() {
        std::array<int, kHumanBoneCount> a;
        a.fill(-1);
        return a;
    }
    Curve& curveFor(HumanBone b, std::array<int, kHumanBoneCount>& index);
};

} // namespace eng
