/*
 * Builds an AnimatorController, either piece by piece through the add functions or from JSON
 * through loadAsset(). Loading takes two passes: the reflection layer first reads the file into
 * plain records that still refer to states and parameters by name, then resolveLayer() turns those
 * names into indices and checks the rules between records. Parameters go in before layers, and a
 * layer's states before its transitions, because each step looks up what the earlier one added.
 * finish() comes last and derives the hashes, the per-state transition lists and the clip list.
 * Errors are gathered along the way, and a single one makes the load return null.
 */
#include "engine/anim/animator_controller.h"
#include "engine/content/reflection.h"
#include <algorithm>
#include <cstdint>
#include <optional>

namespace eng {

ENG_ASSET_KIND(AnimatorController);

// Gives the spelling of each value in content files. The specialisations stand ahead of the
// records because C++ wants a template specialised before the first use that would instantiate it.
template <> struct EnumNames<AnimatorParameterType> {
    static constexpr std::pair<const char*, AnimatorParameterType> values[] = {
        {"Float", AnimatorParameterType::Float},
        {"Int", AnimatorParameterType::Int},
        {"Bool", AnimatorParameterType::Bool},
        {"Trigger", AnimatorParameterType::Trigger}};
};
template <> struct EnumNames<AnimatorConditionMode> {
    static constexpr std::pair<const char*, AnimatorConditionMode> values[] = {
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
};
template <> struct EnumNames<AnimatorLayerBlending> {
    static constexpr std::pair<const char*, AnimatorLayerBlending> values[] = {
        {"Override", AnimatorLayerBlending::Override}, {"Additive", AnimatorLayerBlending::Additive}};
};

// A mask with every bone switched on, the starting point for layers that name no mask.
static BoneMask fullMask() {
    BoneMask m;
    m.fill(1);
    return m;
}

// Linear search by short name hash; the full path hash is not tried. The first match wins and -1
// means none. A state can be found only once its nameHash is set, which addState() does not do.
int AnimatorLayerDef::findState(int nameHash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == nameHash) return int(i);
    return -1;
}

// Returns the first match or -1. It works before finish() too, since addParameter() stores the
// hash at once.
int AnimatorController::findParameter(int nameHash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == nameHash) return int(i);
    return -1;
}

// Stores one default in all three forms, so the caller need not care about the type: 2.7 gives the
// float 2.7, the int 2 and the bool true. Returns the new parameter's index.
int AnimatorController::addParameter(const std::string& n, AnimatorParameterType type, float def) {
    AnimatorParameter p;
    p.name = n;
    p.nameHash = animatorStringToHash(n);
    p.type = type;
    p.defaultFloat = def;
    p.defaultInt = int(def);
    p.defaultBool = def != 0;
    parameters.push_back(p);
    return int(parameters.size()) - 1;
}

// The reference points into the layers vector, so the next addLayer() may invalidate it.
AnimatorLayerDef& AnimatorController::addLayer(const std::string& n) {
    AnimatorLayerDef l;
    l.name = n;
    l.mask = fullMask();
    layers.push_back(std::move(l));
    return layers.back();
}

// Returns the state's index within the layer. The name hashes stay unset until finish(), so code
// that needs findState() earlier must fill nameHash itself, as resolveLayer() does.
int AnimatorController::addState(AnimatorLayerDef& layer, const std::string& n,
                                 std::shared_ptr<const AnimationClip> clip, const std::string& tag) {
    AnimatorStateDef s;
    s.name = n;
    s.tag = tag;
    // Read before the move on the next line, which empties `clip`. A state without a clip does not
    // loop.
    s.loop = clip && clip->loop;
    s.clip = std::move(clip);
    layer.states.push_back(std::move(s));
    return int(layer.states.size()) - 1;
}

// `from` and `to` are state indices in this layer, and a negative `from` means any state. Neither
// is checked here. The reference holds only until the next transition is added to the same layer.
AnimatorTransition& AnimatorController::addTransition(AnimatorLayerDef& layer, int from, int to) {
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    layer.transitions.push_back(t);
    return layer.transitions.back();
}

// Must run after the last change to names, states or transitions. It clears each derived list
// before filling it, so it can be called again after further edits. Every non-negative `from` has
// to be a valid state index, because it is used directly as a subscript.
void AnimatorController::finish() {
    for (auto& p : parameters)
        p.nameHash = animatorStringToHash(p.name);
    clips.clear();
    for (auto& l : layers) {
        l.anyStateTransitions.clear();
        for (auto& s : l.states) {
            s.nameHash = animatorStringToHash(s.name);
            // For example, layer "Base Layer" and state "Idle" hash as "Base Layer.Idle".
            s.fullPathHash = animatorStringToHash(l.name + "." + s.name);
            s.tagHash = animatorStringToHash(s.tag);
            s.transitions.clear();
            // Clips are compared by pointer, so one clip shared by several states is listed once,
            // in order of first use.
            if (s.clip && std::find(clips.begin(), clips.end(), s.clip) == clips.end())
                clips.push_back(s.clip);
        }
        // The lists hold indices into l.transitions rather than pointers, and keep the order in
        // which the transitions were added.
        for (size_t i = 0; i < l.transitions.size(); ++i) {
            int from = l.transitions[i].from;
            if (from < 0)
                l.anyStateTransitions.push_back(int(i));
            else
                l.states[size_t(from)].transitions.push_back(int(i));
        }
    }
}

namespace {

// What a controller file says, as the reflection layer reads it. Names of states and parameters
// stay names here; the second pass below resolves them once every one of them is known. A record
// rejected for its shape keeps its required names empty and is left out (its error is reported).

// "default": true/false for bools, a number for the others.
struct ParameterDefault {
    // A JSON number fills `number` and `integer`, a boolean fills only `flag`; whatever is not
    // filled stays zero or false.
    float number = 0;
    int integer = 0;
    bool flag = false;
};

// "mask": "UpperBody", "LowerBody" or a list of bone names; every bone when left out or null.
struct LayerMask {
    BoneMask bones = fullMask();
};

struct ParameterRecord {
    std::optional<std::string> name;
    // Defaults in these records are taken from a default-constructed runtime struct, so a changed
    // default there carries over to content that leaves the field out.
    AnimatorParameterType type = AnimatorParameter{}.type;
    ParameterDefault defaultValue;
    static constexpr const char* kExpected = "expected {\"name\", \"type\", \"default\"}";
    static constexpr const char* kListOf = "parameters";
    static void reflect(Reflector<ParameterRecord>& r) {
        r.field("name", &ParameterRecord::name).required()
            .field("type", &ParameterRecord::type)
            .field("default", &ParameterRecord::defaultValue);
    }
};

struct StateRecord {
    std::optional<std::string> name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = AnimatorStateDef{}.speed;
    // Optional, so a state without a speed parameter can be told from one that names a parameter
    // which does not exist.
    std::optional<std::string> speedParameter;
    std::string tag;
    std::optional<bool> loop; // the clip's when left out
    static constexpr const char* kExpected = "expected a state object with a \"name\"";
    static constexpr const char* kListOf = "states";
    static void reflect(Reflector<StateRecord>& r) {
        r.field("name", &StateRecord::name).required()
            .field("clip", &StateRecord::clip)
            .field("speed", &StateRecord::speed)
            .field("speedParameter", &StateRecord::speedParameter)
            .field("tag", &StateRecord::tag)
            .field("loop", &StateRecord::loop);
    }
};

struct ConditionRecord {
    std::optional<std::string> parameter;
    AnimatorConditionMode mode = AnimatorCondition{}.mode;
    float threshold = AnimatorCondition{}.threshold;
    static constexpr const char* kExpected = "expected a condition with a \"parameter\"";
    static constexpr const char* kListOf = "conditions";
    static void reflect(Reflector<ConditionRecord>& r) {
        r.field("parameter", &ConditionRecord::parameter).required()
            .field("mode", &ConditionRecord::mode)
            .field("threshold", &ConditionRecord::threshold);
    }
};

struct TransitionRecord {
    std::optional<std::string> from, to; // "Any" as `from`: from every state
    float duration = AnimatorTransition{}.duration;
    bool fixedDuration = AnimatorTransition{}.fixedDuration;
    std::optional<float> exitTime; // none: the transition waits only for its conditions
    float offset = AnimatorTransition{}.offset;
    bool canTransitionToSelf = AnimatorTransition{}.canTransitionToSelf;
    std::vector<ConditionRecord> conditions;
    static constexpr const char* kExpected = "expected a transition with \"from\" and \"to\"";
    static constexpr const char* kListOf = "transitions";
    static void reflect(Reflector<TransitionRecord>& r) {
        r.field("from", &TransitionRecord::from).required()
            .field("to", &TransitionRecord::to).required()
            .field("duration", &TransitionRecord::duration)
            .field("fixedDuration", &TransitionRecord::fixedDuration)
            .field("exitTime", &TransitionRecord::exitTime)
            .field("offset", &TransitionRecord::offset)
            .field("canTransitionToSelf", &TransitionRecord::canTransitionToSelf)
            .field("conditions", &TransitionRecord::conditions);
    }
};

struct LayerRecord {
    std::optional<std::string> name;
    float weight = AnimatorLayerDef{}.weight;
    AnimatorLayerBlending blending = AnimatorLayerDef{}.blending;
    LayerMask mask;
    std::optional<std::string> defaultState; // the first state when left out
    std::vector<StateRecord> states;
    std::vector<TransitionRecord> transitions;
    static constexpr const char* kExpected = "expected a layer object with a \"name\"";
    static constexpr const char* kListOf = "layers";
    static void reflect(Reflector<LayerRecord>& r) {
        r.field("name", &LayerRecord::name).required()
            .field("weight", &LayerRecord::weight)
            .field("blending", &LayerRecord::blending)
            .field("mask", &LayerRecord::mask)
            .field("defaultState", &LayerRecord::defaultState)
            .field("states", &LayerRecord::states)
            .field("transitions", &LayerRecord::transitions);
    }
};

struct ControllerRecord {
    std::vector<ParameterRecord> parameters;
    std::vector<LayerRecord> layers;
    static void reflect(Reflector<ControllerRecord>& r) {
        r.field("parameters", &ControllerRecord::parameters).field("layers", &ControllerRecord::layers);
    }
};

// Builds the path shown in error messages: list "layers[0].states" with index 3 gives
// "layers[0].states[3]".
std::string indexed(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

} // namespace

// The parameter's type is a separate field that this codec cannot see, so it accepts both forms
// and loadAsset() picks the parts that apply.
template <> struct FieldCodec<ParameterDefault> : PlainCopy<ParameterDefault> {
    static void load(const Json& v, ParameterDefault& out, LoadContext& ctx) {
        if (v.is_boolean())
            out.flag = v.get<bool>();
        else if (v.is_number()) {
            // The float and the int are read separately so that a large integer does not pass
            // through float rounding. The clamp comes before the cast because converting an
            // out-of-range double to int is undefined; 3.9 becomes 3 and -3.9 becomes -3.
            FieldCodec<float>::load(v, out.number, ctx);
            // Exact for an integer; any other number is cut to an int.
            if (!jsonInt(v, out.integer))
                out.integer = int(std::clamp(v.get<double>(), double(INT32_MIN), double(INT32_MAX)));
        }
        else
            ctx.error("expected a number or true/false");
    }
};

template <> struct FieldCodec<LayerMask> : PlainCopy<LayerMask> {
    static void load(const Json& v, LayerMask& out, LoadContext& ctx) {
        const char* expected = "expected \"UpperBody\", \"LowerBody\" or a list of bone names";
        // Leaves the full mask that LayerMask starts with.
        if (v.is_null()) return;
        BoneMask& mask = out.bones;
        // The mask starts full, so it must be emptied before the named bones are switched on. An
        // empty list therefore gives a mask with no bones.
        mask.fill(0);
        auto set = [&](std::initializer_list<HumanBone> bones) {
            for (HumanBone b : bones)
                mask[size_t(b)] = 1;
        };
        if (v.is_string()) {
            // The match is exact, including case. The two sets share no bone: the hips belong to
            // the lower body, and the upper body starts at the spine.
            std::string s = v.get<std::string>();
            if (s == "UpperBody")
                set({HumanBone::Spine, HumanBone::Chest, HumanBone::Neck, HumanBone::Head,
                     HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand,
                     HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand});
            else if (s == "LowerBody")
                set({HumanBone::Hips, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot,
                     HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot});
            else
                ctx.error(expected);
            return;
        }
        if (!v.is_array()) return ctx.error(expected);
        // The first unknown entry ends the reading with an error. Naming a bone twice does no
        // harm.
        for (const Json& b : v) {
            HumanBone bone;
            if (!b.is_string() || !humanBoneFromName(b.get<std::string>(), bone))
                return ctx.error("unknown bone " + b.dump());
            mask[size_t(bone)] = 1;
        }
    }
};

// The second pass: names to indices, and the rules between records.
static void resolveLayer(AnimatorController& c, const LayerRecord& l, const std::string& base,
                         LoadContext& ctx) {
    // Needs a named layer record and all parameters already in `c`. The reference stays valid
    // throughout because no other layer is added here.
    AnimatorLayerDef& layer = c.addLayer(*l.name);
    layer.weight = l.weight;
    layer.blending = l.blending;
    layer.mask = l.mask.bones;
    for (size_t si = 0; si < l.states.size(); ++si) {
        const StateRecord& s = l.states[si];
        // A nameless record was reported when it was read. `si` counts records in the file, not
        // accepted states, so later errors still point at the right entry: if states[1] is
        // skipped, states[2] becomes state 1 but is reported as states[2].
        if (!s.name) continue;
        ctx.field = indexed(base + ".states", si);
        // A duplicate is reported but still added, so the rest of the file is checked in the same
        // run; the load fails at the end anyway.
        if (layer.findState(animatorStringToHash(*s.name)) >= 0)
            ctx.error("a state of this name exists already in the layer");
        AnimatorStateDef& st = layer.states[size_t(c.addState(layer, *s.name, s.clip, s.tag))];
        // Set now because the duplicate check and the transitions below use findState() long
        // before finish() runs.
        st.nameHash = animatorStringToHash(*s.name);
        st.speed = s.speed;
        // addState() has already copied the clip's setting, so only an explicit value overrides
        // it; `false` stops a looping clip from looping.
        if (s.loop) st.loop = *s.loop;
        if (s.speedParameter) {
            ctx.field += ".speedParameter";
            const std::string& pn = *s.speedParameter;
            st.speedParameter = c.findParameter(animatorStringToHash(pn));
            if (st.speedParameter < 0)
                ctx.error("no parameter '" + pn + "'");
            else if (c.parameters[size_t(st.speedParameter)].type != AnimatorParameterType::Float)
                ctx.error("'" + pn + "' is not a Float parameter");
        }
    }
    // A state's index, -1 for "Any" where allowed, -2 (after the error) for none of this layer.
    auto stateIndex = [&](const std::string& n, bool allowAny) -> int {
        // Tested before the lookup, so as a source the word always means every state, even if a
        // state has that name.
        if (allowAny && n == "Any") return -1;
        int s = layer.findState(animatorStringToHash(n));
        if (s < 0) ctx.error("no state '" + n + "' in layer '" + layer.name + "'");
        // findState() returns -1 for a missing state, which as a source would read as "Any"; -2
        // keeps the two apart.
        return s < 0 ? -2 : s;
    };
    if (l.defaultState) {
        ctx.field = base + ".defaultState";
        int s = stateIndex(*l.defaultState, false);
        if (s >= 0) layer.defaultState = s;
    }
    for (size_t ti = 0; ti < l.transitions.size(); ++ti) {
        const TransitionRecord& t = l.transitions[ti];
        if (!t.from || !t.to) continue;
        // Kept apart from ctx.field, which is overwritten for each part of the transition.
        const std::string tbase = indexed(base + ".transitions", ti);
        ctx.field = tbase + ".from";
        int from = stateIndex(*t.from, true);
        ctx.field = tbase + ".to";
        int to = stateIndex(*t.to, false);
        // Checked only after both ends are looked up, so two wrong names give two errors.
        if (from < -1 || to < 0) continue;
        AnimatorTransition& tr = c.addTransition(layer, from, to);
        tr.duration = t.duration;
        tr.fixedDuration = t.fixedDuration;
        // An exit time of 0 still counts as one; only leaving the field out turns it off.
        tr.hasExitTime = t.exitTime.has_value();
        tr.exitTime = t.exitTime.value_or(tr.exitTime);
        tr.offset = t.offset;
        tr.canTransitionToSelf = t.canTransitionToSelf;
        for (size_t ci = 0; ci < t.conditions.size(); ++ci) {
            const ConditionRecord& cr = t.conditions[ci];
            if (!cr.parameter) continue;
            ctx.field = indexed(tbase + ".conditions", ci);
            AnimatorCondition cond;
            cond.parameter = c.findParameter(animatorStringToHash(*cr.parameter));
            cond.mode = cr.mode;
            cond.threshold = cr.threshold;
            if (cond.parameter < 0) {
                ctx.error("no parameter '" + *cr.parameter + "'");
                // Without a valid index, the type lookup below would read outside the parameter
                // list.
                continue;
            }
            ctx.field += ".mode";
            auto type = c.parameters[size_t(cond.parameter)].type;
            // Bool and Trigger take only If and IfNot, Float only Greater and Less, Int those two
            // plus Equals and NotEqual. A Bool with Greater fails the first test (true against
            // false); a Float with Equals passes it but fails the second.
            bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            bool modeBool =
                cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
            bool modeEq =
                cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual;
            if (boolish != modeBool || (modeEq && type != AnimatorParameterType::Int))
                ctx.error("mode does not fit the parameter's type");
            tr.conditions.push_back(cond);
        }
        // Counts the conditions that were kept, so a transition whose only condition names an
        // unknown parameter is reported here as well.
        if (!tr.hasExitTime && tr.conditions.empty()) {
            ctx.field = tbase;
            ctx.error("a transition needs conditions or an exit time");
        }
        // Zero is allowed.
        if (tr.duration < 0) {
            ctx.field = tbase + ".duration";
            ctx.error("must not be negative");
        }
    }
    // Looks at accepted states, so a list made up of nameless records counts as empty.
    if (layer.states.empty()) {
        ctx.field = base + ".states";
        ctx.error("a layer needs at least one state");
    }
}

std::shared_ptr<AnimatorController> AnimatorController::loadAsset(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a controller object");
        return nullptr;
    }
    // The error list may already hold entries from before this call; comparing sizes makes only
    // new ones fail this controller.
    size_t errorsBefore = ctx.errors->size();
    ControllerRecord d;
    loadFields(recordFields<ControllerRecord>(), &d, j, ctx);
    auto c = std::make_shared<AnimatorController>();
    c->name = ctx.file;
    // Parameters come before layers because speed parameters and conditions are resolved against
    // them.
    for (size_t i = 0; i < d.parameters.size(); ++i) {
        const ParameterRecord& p = d.parameters[i];
        if (!p.name) continue;
        ctx.field = indexed("parameters", i);
        if (c->findParameter(animatorStringToHash(*p.name)) >= 0)
            ctx.error("a parameter of this name exists already");
        AnimatorParameter& par =
            c->parameters[size_t(c->addParameter(*p.name, p.type, p.defaultValue.number))];
        // Replaces the values addParameter() derived from the float. 16777217, for instance, would
        // come back from a float as 16777216, while `integer` keeps it exact.
        par.defaultInt = p.defaultValue.integer;
        // Only a Bool can start true; a Trigger starts unset whatever the file says.
        par.defaultBool = p.type == AnimatorParameterType::Bool && p.defaultValue.flag;
    }
    // Missing or empty (a value that is no list has been reported by its reader).
    if (d.layers.empty() && (!j.contains("layers") || j["layers"].is_array())) {
        ctx.field = "layers";
        ctx.error("expected a non-empty list of layers");
    }
    for (size_t i = 0; i < d.layers.size(); ++i)
        if (d.layers[i].name) resolveLayer(*c, d.layers[i], indexed("layers", i), ctx);
    ctx.field.clear();
    // Returning before finish() also keeps controllers with unresolved names from reaching its
    // unchecked indexing.
    if (ctx.errors->size() != errorsBefore) return nullptr;
    c->finish();
    return c;
}

} // namespace eng
