#pragma once
// Callbacks at moments of a fighter's animations: at a time or frame of a named clip, and when an
// animator layer leaves a named state. Clip events belong to the shared clip, so they fire in every
// animator that plays it; the handler on each animator's object keeps only its own.
#include "engine/anim/animator.h"
#include "engine/scene/component.h"
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tb {

using AnimationCallback = std::function<void()>;

class AnimationEventsHandler : public eng::Component {
public:
    // The function name the clip events created here carry.
    static constexpr const char* kEventFunction = "OnAnimEvent";

    std::vector<AnimationCallback> callBacks;
    eng::Ref<eng::Animator> animator;
    std::vector<std::unordered_map<int, AnimationCallback>> endCallbacks; // per layer: state hash -> callback
    std::map<int, int> wasStates; // layer -> short-name hash seen last frame

    static bool AddEventAtFrame(eng::Animator* animator, const std::string& stateName, int frame,
                                AnimationCallback cb);
    static bool AddEventAtTime(eng::Animator* animator, const std::string& stateName, float time,
                               AnimationCallback cb);
    // Layer -1: every layer the handler knows.
    static void AddEventAtStateExit(eng::Animator* animator, const std::string& stateName, int layer,
                                    AnimationCallback cb);

    void Init(eng::Animator* animator);
    int AddCallback(AnimationCallback cb);
    void OnAnimEvent(const eng::AnimationEvent& event);

    void onAnimationEvent(const eng::AnimationEvent& event) override;
    void update() override;

private:
    static AnimationEventsHandler* getOrAdd(eng::Animator* animator);
};

struct AnimationHelper {
    static bool AddEventAtFrame(eng::Animator* animator, const std::string& stateName, int frame,
                                AnimationCallback cb) {
        return AnimationEventsHandler::AddEventAtFrame(animator, stateName, frame, std::move(cb));
    }
    static bool AddEventAtTime(eng::Animator* animator, const std::string& stateName, float time,
                               AnimationCallback cb) {
        return AnimationEventsHandler::AddEventAtTime(animator, stateName, time, std::move(cb));
    }
    static void AddEventAtStateExit(eng::Animator* animator, const std::string& stateName, int layer,
                                    AnimationCallback cb) {
        AnimationEventsHandler::AddEventAtStateExit(animator, stateName, layer, std::move(cb));
    }
    static void AddEventAtStateExit(eng::Animator* animator, const std::string& stateName,
                                    AnimationCallback cb) {
        AnimationEventsHandler::AddEventAtStateExit(animator, stateName, -1, std::move(cb));
    }
};

} // namespace tb
