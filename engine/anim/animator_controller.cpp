#include "engine/anim/animator_controller.h"
#include "engine/content/reflection.h"
#include <algorithm>

namespace eng {

ENG_ASSET_KIND(AnimatorController);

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

static BoneMask fullMask() {
    BoneMask m;
    m.fill(1);
    return m;
}

int AnimatorLayerDef::findState(int nameHash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == nameHash) return int(i);
    return -1;
}

int AnimatorController::findParameter(int nameHash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == nameHash) return int(i);
    return -1;
}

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

AnimatorLayerDef& AnimatorController::addLayer(const std::string& n) {
    AnimatorLayerDef l;
    l.name = n;
    l.mask = fullMask();
    layers.push_back(std::move(l));
    return layers.back();
}

int AnimatorController::addState(AnimatorLayerDef& layer, const std::string& n,
                                 std::shared_ptr<const AnimationClip> clip, const std::string& tag) {
    AnimatorStateDef s;
    s.name = n;
    s.tag = tag;
    s.loop = clip && clip->loop;
    s.clip = std::move(clip);
    layer.states.push_back(std::move(s));
    return int(layer.states.size()) - 1;
}

AnimatorTransition& AnimatorController::addTransition(AnimatorLayerDef& layer, int from, int to) {
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    layer.transitions.push_back(t);
    return layer.transitions.back();
}

void AnimatorController::finish() {
    for (auto& p : parameters)
        p.nameHash = animatorStringToHash(p.name);
    clips.clear();
    for (auto& l : layers) {
        l.anyStateTransitions.clear();
        for (auto& s : l.states) {
            s.nameHash = animatorStringToHash(s.name);
            s.fullPathHash = animatorStringToHash(l.name + "." + s.name);
            s.tagHash = animatorStringToHash(s.tag);
            s.transitions.clear();
            if (s.clip && std::find(clips.begin(), clips.end(), s.clip) == clips.end())
                clips.push_back(s.clip);
        }
        for (size_t i = 0; i < l.transitions.size(); ++i) {
            int from = l.transitions[i].from;
            if (from < 0)
                l.anyStateTransitions.push_back(int(i));
            else
                l.states[size_t(from)].transitions.push_back(int(i));
        }
    }
}

static bool loadMask(const Json& v, BoneMask& mask, LoadContext& ctx) {
    mask.fill(0);
    auto set = [&](std::initializer_list<HumanBone> bones) {
        for (HumanBone b : bones)
            mask[size_t(b)] = 1;
    };
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s == "UpperBody")
            set({HumanBone::Spine, HumanBone::Chest, HumanBone::Neck, HumanBone::Head,
                 HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand,
                 HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand});
        else if (s == "LowerBody")
            set({HumanBone::Hips, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot,
                 HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot});
        else {
            ctx.error("expected \"UpperBody\", \"LowerBody\" or a list of bone names");
            return false;
        }
        return true;
    }
    if (!v.is_array()) {
        ctx.error("expected \"UpperBody\", \"LowerBody\" or a list of bone names");
        return false;
    }
    for (const Json& b : v) {
        HumanBone bone;
        if (!b.is_string() || !humanBoneFromName(b.get<std::string>(), bone)) {
            ctx.error("unknown bone " + b.dump());
            return false;
        }
        mask[size_t(bone)] = 1;
    }
    return true;
}

namespace {
// Reads one object's keys with a per-key handler; unknown keys are errors.
template <class F> void eachKey(const Json& obj, LoadContext& ctx, const std::string& base, F&& f) {
    for (auto& [key, v] : obj.items()) {
        ctx.field = base + "." + key;
        if (!f(key, v)) ctx.error("unknown field");
    }
}
} // namespace

std::shared_ptr<AnimatorController> AnimatorController::loadAsset(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a controller object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->name = ctx.file;
    size_t errorsBefore = ctx.errors->size();
    for (auto& [key, v] : j.items()) {
        ctx.field = key;
        if (key != "parameters" && key != "layers") ctx.error("unknown field");
    }
    if (j.contains("parameters")) {
        const Json& ps = j["parameters"];
        if (!ps.is_array()) {
            ctx.field = "parameters";
            ctx.error("expected a list of parameters");
        } else {
            for (size_t i = 0; i < ps.size(); ++i) {
                std::string base = "parameters[" + std::to_string(i) + "]";
                ctx.field = base;
                const Json& p = ps[i];
                if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
                    ctx.error("expected {\"name\", \"type\", \"default\"}");
                    continue;
                }
                AnimatorParameter par;
                par.name = p["name"].get<std::string>();
                if (c->findParameter(animatorStringToHash(par.name)) >= 0)
                    ctx.error("a parameter of this name exists already");
                eachKey(p, ctx, base, [&](const std::string& k, const Json& val) {
                    if (k == "name") return true;
                    if (k == "type")
                        FieldCodec<AnimatorParameterType>::load(val, par.type, ctx);
                    else if (k == "default") {
                        if (val.is_boolean())
                            par.defaultBool = val.get<bool>();
                        else if (val.is_number())
                            par.defaultFloat = val.get<float>(), par.defaultInt = val.get<int>();
                        else
                            ctx.error("expected a number or true/false");
                    } else
                        return false;
                    return true;
                });
                if (par.type != AnimatorParameterType::Bool) par.defaultBool = false;
                par.nameHash = animatorStringToHash(par.name);
                c->parameters.push_back(par);
            }
        }
    }
    const Json* layers = j.contains("layers") ? &j["layers"] : nullptr;
    if (!layers || !layers->is_array() || layers->empty()) {
        ctx.field = "layers";
        ctx.error("expected a non-empty list of layers");
        return nullptr;
    }
    for (size_t li = 0; li < layers->size(); ++li) {
        std::string lbase = "layers[" + std::to_string(li) + "]";
        ctx.field = lbase;
        const Json& l = (*layers)[li];
        if (!l.is_object() || !l.contains("name") || !l["name"].is_string()) {
            ctx.error("expected a layer object with a \"name\"");
            continue;
        }
        AnimatorLayerDef& layer = c->addLayer(l["name"].get<std::string>());
        // States first: transitions and the default state refer to them by name.
        if (l.contains("states") && l["states"].is_array()) {
            const Json& ss = l["states"];
            for (size_t si = 0; si < ss.size(); ++si) {
                std::string sbase = lbase + ".states[" + std::to_string(si) + "]";
                ctx.field = sbase;
                const Json& s = ss[si];
                if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
                    ctx.error("expected a state object with a \"name\"");
                    continue;
                }
                std::string sname = s["name"].get<std::string>();
                if (layer.findState(animatorStringToHash(sname)) >= 0)
                    ctx.error("a state of this name exists already in the layer");
                int idx = c->addState(layer, sname, nullptr);
                AnimatorStateDef& st = layer.states[size_t(idx)];
                st.nameHash = animatorStringToHash(sname);
                bool loopSet = false;
                eachKey(s, ctx, sbase, [&](const std::string& k, const Json& val) {
                    if (k == "name") return true;
                    if (k == "clip") {
                        FieldCodec<std::shared_ptr<const AnimationClip>>::load(val, st.clip, ctx);
                    } else if (k == "speed")
                        FieldCodec<float>::load(val, st.speed, ctx);
                    else if (k == "tag")
                        FieldCodec<std::string>::load(val, st.tag, ctx);
                    else if (k == "loop") {
                        FieldCodec<bool>::load(val, st.loop, ctx);
                        loopSet = true;
                    } else if (k == "speedParameter") {
                        std::string pn;
                        FieldCodec<std::string>::load(val, pn, ctx);
                        st.speedParameter = c->findParameter(animatorStringToHash(pn));
                        if (st.speedParameter < 0)
                            ctx.error("no parameter '" + pn + "'");
                        else if (c->parameters[size_t(st.speedParameter)].type !=
                                 AnimatorParameterType::Float)
                            ctx.error("'" + pn + "' is not a Float parameter");
                    } else
                        return false;
                    return true;
                });
                if (!loopSet) st.loop = st.clip && st.clip->loop;
            }
        }
        auto stateIndex = [&](const Json& val, bool allowAny) -> int {
            if (!val.is_string()) {
                ctx.error("expected a state name");
                return -2;
            }
            std::string n = val.get<std::string>();
            if (allowAny && n == "Any") return -1;
            int s = layer.findState(animatorStringToHash(n));
            if (s < 0) ctx.error("no state '" + n + "' in layer '" + layer.name + "'");
            return s < 0 ? -2 : s;
        };
        eachKey(l, ctx, lbase, [&](const std::string& k, const Json& val) {
            if (k == "name") return true;
            if (k == "states") {
                if (!val.is_array()) ctx.error("expected a list of states");
            } else if (k == "weight")
                FieldCodec<float>::load(val, layer.weight, ctx);
            else if (k == "blending")
                FieldCodec<AnimatorLayerBlending>::load(val, layer.blending, ctx);
            else if (k == "mask") {
                if (!val.is_null()) loadMask(val, layer.mask, ctx);
            } else if (k == "defaultState") {
                int s = stateIndex(val, false);
                if (s >= 0) layer.defaultState = s;
            } else if (k == "transitions") {
                if (!val.is_array()) {
                    ctx.error("expected a list of transitions");
                    return true;
                }
                for (size_t ti = 0; ti < val.size(); ++ti) {
                    std::string tbase = lbase + ".transitions[" + std::to_string(ti) + "]";
                    ctx.field = tbase;
                    const Json& t = val[ti];
                    if (!t.is_object() || !t.contains("from") || !t.contains("to")) {
                        ctx.error("expected a transition with \"from\" and \"to\"");
                        continue;
                    }
                    ctx.field = tbase + ".from";
                    int from = stateIndex(t["from"], true);
                    ctx.field = tbase + ".to";
                    int to = stateIndex(t["to"], false);
                    if (from < -1 || to < 0) continue;
                    AnimatorTransition& tr = c->addTransition(layer, from, to);
                    eachKey(t, ctx, tbase, [&](const std::string& tk, const Json& tv) {
                        if (tk == "from" || tk == "to") return true;
                        if (tk == "duration")
                            FieldCodec<float>::load(tv, tr.duration, ctx);
                        else if (tk == "fixedDuration")
                            FieldCodec<bool>::load(tv, tr.fixedDuration, ctx);
                        else if (tk == "offset")
                            FieldCodec<float>::load(tv, tr.offset, ctx);
                        else if (tk == "canTransitionToSelf")
                            FieldCodec<bool>::load(tv, tr.canTransitionToSelf, ctx);
                        else if (tk == "exitTime") {
                            if (!tv.is_null()) {
                                FieldCodec<float>::load(tv, tr.exitTime, ctx);
                                tr.hasExitTime = true;
                            }
                        } else if (tk == "conditions") {
                            if (!tv.is_array()) {
                                ctx.error("expected a list of conditions");
                                return true;
                            }
                            for (size_t ci = 0; ci < tv.size(); ++ci) {
                                std::string cbase = tbase + ".conditions[" + std::to_string(ci) + "]";
                                ctx.field = cbase;
                                const Json& cj = tv[ci];
                                if (!cj.is_object() || !cj.contains("parameter") ||
                                    !cj["parameter"].is_string()) {
                                    ctx.error("expected a condition with a \"parameter\"");
                                    continue;
                                }
                                AnimatorCondition cond;
                                std::string pn = cj["parameter"].get<std::string>();
                                cond.parameter = c->findParameter(animatorStringToHash(pn));
                                if (cond.parameter < 0) ctx.error("no parameter '" + pn + "'");
                                eachKey(cj, ctx, cbase, [&](const std::string& ck, const Json& cv) {
                                    if (ck == "parameter") return true;
                                    if (ck == "mode")
                                        FieldCodec<AnimatorConditionMode>::load(cv, cond.mode, ctx);
                                    else if (ck == "threshold")
                                        FieldCodec<float>::load(cv, cond.threshold, ctx);
                                    else
                                        return false;
                                    return true;
                                });
                                if (cond.parameter < 0) continue;
                                ctx.field = cbase + ".mode";
                                auto type = c->parameters[size_t(cond.parameter)].type;
                                bool boolish = type == AnimatorParameterType::Bool ||
                                               type == AnimatorParameterType::Trigger;
                                bool modeBool = cond.mode == AnimatorConditionMode::If ||
                                                cond.mode == AnimatorConditionMode::IfNot;
                                bool modeEq = cond.mode == AnimatorConditionMode::Equals ||
                                              cond.mode == AnimatorConditionMode::NotEqual;
                                if (boolish != modeBool || (modeEq && type != AnimatorParameterType::Int))
                                    ctx.error("mode does not fit the parameter's type");
                                tr.conditions.push_back(cond);
                            }
                        } else
                            return false;
                        return true;
                    });
                    if (!tr.hasExitTime && tr.conditions.empty()) {
                        ctx.field = tbase;
                        ctx.error("a transition needs conditions or an exit time");
                    }
                    if (tr.duration < 0) {
                        ctx.field = tbase + ".duration";
                        ctx.error("must not be negative");
                    }
                }
            } else
                return false;
            return true;
        });
        if (layer.states.empty()) {
            ctx.field = lbase + ".states";
            ctx.error("a layer needs at least one state");
        }
    }
    ctx.field.clear();
    if (ctx.errors->size() != errorsBefore) return nullptr;
    c->finish();
    return c;
}

} // namespace eng
