/*
 * Lets game code run callbacks at a moment of an animation clip or when an animator layer leaves a
 * state. For timed events the static functions store the callback in the animator's handler and
 * put an event on the shared clip that carries the callback's index and the animator. When the
 * clip fires, the handler compares that animator with its own and runs the callback by index.
 * State exits need no clip event: update compares each layer's state hash with the one it stored
 * before.
 */
#include "game/characters/animation_events.h"
#include "engine/content/reflection.h"
#include "engine/scene/scene_object.h"

namespace tb {

ENG_COMPONENT(AnimationEventsHandler, 0);

namespace {

// Callers pass a state name, which is compared with clip names, so a timed event needs a clip
// named like its state. The first match wins.
const eng::AnimationClip* findClip(eng::Animator* animator, const std::string& name) {
    if (!animator || !animator->controller) return nullptr;
    for (const auto& c : animator->controller->clips)
        if (c && c->name == name) return c.get();
    return nullptr;
}

// Events of animators that are gone would pile up on the shared clip across scene loads.
void dropDeadEvents(const eng::AnimationClip& clip) {
    std::vector<eng::AnimationEvent> keep;
    bool dropped = false;
    for (const auto& e : clip.events()) {
        // Both tests are needed: events with another function name stay on the clip even if they
        // refer to no object.
        if (e.functionName == AnimationEventsHandler::kEventFunction && !e.objectReferenceParameter) {
            dropped = true;
            continue;
        }
        keep.push_back(e);
    }
    if (!dropped) return;
    clip.clearEvents();
    for (const auto& e : keep)
        clip.addEvent(e);
}

} // namespace

AnimationEventsHandler* AnimationEventsHandler::getOrAdd(eng::Animator* animator) {
    auto* h = animator->getComponent<AnimationEventsHandler>();
    if (!h) {
        h = animator->object()->addComponent<AnimationEventsHandler>();
        // Init runs only for a new handler, because it empties the exit callbacks that earlier
        // registrations left.
        h->Init(animator);
    }
    return h;
}

void AnimationEventsHandler::Init(eng::Animator* a) {
    animator = a;
    wasStates.clear();
    endCallbacks.clear();
    for (int l = 0; l < a->layerCount(); ++l) {
        // Storing the current state now keeps the first update from taking it for a change.
        wasStates[l] = a->getCurrentAnimatorStateInfo(l).shortNameHash;
        endCallbacks.emplace_back();
    }
}

int AnimationEventsHandler::AddCallback(AnimationCallback cb) {
    callBacks.push_back(std::move(cb));
    // The index goes into a clip event, so entries must not be removed or reordered while such
    // events exist.
    return int(callBacks.size()) - 1;
}

bool AnimationEventsHandler::AddEventAtFrame(eng::Animator* animator, const std::string& stateName, int frame,
                                             AnimationCallback cb) {
    const eng::AnimationClip* clip = findClip(animator, stateName);
    if (!clip) return false;
    // Frame 22 of a clip with 30 frames per second becomes about 0.733 seconds.
    return AddEventAtTime(animator, stateName, float(frame) / clip->frameRate, std::move(cb));
}

bool AnimationEventsHandler::AddEventAtTime(eng::Animator* animator, const std::string& stateName, float time,
                                            AnimationCallback cb) {
    const eng::AnimationClip* clip = findClip(animator, stateName);
    if (!clip) return false;
    AnimationEventsHandler* h = getOrAdd(animator);
    eng::AnimationEvent e;
    e.time = time;
    e.functionName = kEventFunction;
    e.objectReferenceParameter = eng::Ref<eng::Object>(animator);
    e.intParameter = h->AddCallback(std::move(cb));
    dropDeadEvents(*clip);
    clip->addEvent(e);
    return true;
}

void AnimationEventsHandler::AddEventAtStateExit(eng::Animator* animator, const std::string& stateName,
                                                 int layer, AnimationCallback cb) {
    if (!animator) return;
    AnimationEventsHandler* h = getOrAdd(animator);
    const int hash = eng::Animator::stringToHash(stateName);
    if (layer == -1) {
        for (auto& m : h->endCallbacks)
            m[hash] = cb;
        return;
    }
    while (int(h->endCallbacks.size()) <= layer)
        h->endCallbacks.emplace_back();
    // Each layer holds one callback per state, so registering the same state again replaces the
    // earlier one.
    h->endCallbacks[size_t(layer)][hash] = std::move(cb);
}

void AnimationEventsHandler::OnAnimEvent(const eng::AnimationEvent& event) {
    if (event.objectReferenceParameter.get() != static_cast<eng::Object*>(animator.get())) return;
    const int i = event.intParameter;
    if (i < 0 || i >= int(callBacks.size())) return;
    // A copy: the callback may register further callbacks.
    AnimationCallback cb = callBacks[size_t(i)];
    if (cb) cb();
}

void AnimationEventsHandler::onAnimationEvent(const eng::AnimationEvent& event) {
    if (event.functionName == kEventFunction) OnAnimEvent(event);
}

void AnimationEventsHandler::update() {
    eng::Animator* a = animator.get();
    if (!a) return;
    for (int l = 0; l < a->layerCount(); ++l) {
        const int now = a->getCurrentAnimatorStateInfo(l).shortNameHash;
        auto was = wasStates.find(l);
        // A layer without a stored state is only recorded; its first exit can be noticed from the
        // next update on.
        if (was == wasStates.end()) {
            wasStates[l] = now;
            continue;
        }
        if (now == was->second) continue;
        const int previous = was->second;
        was->second = now;
        if (size_t(l) < endCallbacks.size()) {
            auto it = endCallbacks[size_t(l)].find(previous);
            if (it != endCallbacks[size_t(l)].end() && it->second) {
                // Copied because the callback may register exits itself and so change the map that
                // holds it.
                AnimationCallback cb = it->second;
                cb();
            }
        }
    }
}

} // namespace tb
