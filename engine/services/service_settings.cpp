/*
 * Keeps a table of named service settings and uses it to check JSON values and store them in a
 * ServiceSettings. Each entry pairs a dotted name with a function that validates a value and, if
 * given a target, writes it through a field accessor. check() and apply() share that function, so
 * they agree on what is valid. applyFile() checks a whole file before storing any of it, and a
 * static initialiser registers the same names with the input script, whose changes go to the
 * running engine.
 */
#include "engine/services/service_settings.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/services/services.h"
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace eng {
namespace {

using Json = ServiceSettings::Json;

// A refused value puts the reason in `error` and leaves the target untouched.
struct SettingRule {
    std::string name;
    // Checks the value and, when `into` is given, stores it there.
    std::function<bool(const Json&, ServiceSettings* into, std::string& error)> take;
};

// The accessor returns a reference into whichever ServiceSettings it is handed, so one rule serves
// every instance. Only JSON true and false pass; 0, 1 and the text "true" are refused.
SettingRule boolSetting(std::string name, std::function<bool&(ServiceSettings&)> field) {
    return {std::move(name), [field](const Json& v, ServiceSettings* s, std::string& error) {
                if (!v.is_boolean()) {
                    error = "expected true or false";
                    return false;
                }
                if (s) field(*s) = v.get<bool>();
                return true;
            }};
}

// Both bounds are inclusive. A nullable setting also takes null and stores it as -1; the nullable
// rules below have a minimum of 0, so no accepted number can be mistaken for null.
SettingRule numberSetting(std::string name, double min, double max, std::function<double&(ServiceSettings&)> field,
                bool nullable = false) {
    return {std::move(name), [=](const Json& v, ServiceSettings* s, std::string& error) {
                if (nullable && v.is_null()) {
                    if (s) field(*s) = -1;
                    return true;
                }
                // The finite test matters because NaN compares false with both bounds and would
                // otherwise pass.
                if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min ||
                    v.get<double>() > max) {
                    std::ostringstream os;
                    os << "expected a number from " << min << " to " << max << (nullable ? ", or null" : "");
                    error = os.str();
                    return false;
                }
                if (s) field(*s) = v.get<double>();
                return true;
            }};
}

// 2147483647 is accepted and 2147483648 is refused. So is 3.0, which the JSON library keeps as a
// floating-point number.
SettingRule intSetting(std::string name, std::function<int&(ServiceSettings&)> field) {
    return {std::move(name), [field](const Json& v, ServiceSettings* s, std::string& error) {
                if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
                    error = "expected a 32-bit whole number";
                    return false;
                }
                if (s) field(*s) = int(v.get<int64_t>());
                return true;
            }};
}

// Maps exact, case-sensitive text to an enumerator. The closure copies the pairs and the accessor
// because it outlives this call.
template <class E>
SettingRule enumSetting(std::string name, std::vector<std::pair<const char*, E>> values,
              std::function<E&(ServiceSettings&)> field) {
    return {std::move(name), [=](const Json& v, ServiceSettings* s, std::string& error) {
                if (v.is_string())
                    for (auto& [text, e] : values)
                        if (v.get<std::string>() == text) {
                            if (s) field(*s) = e;
                            return true;
                        }
                // Reached for a value that is not a string as well as for an unknown word. The
                // message lists the choices, as in: expected one of "unknown", "applies",
                // "doesNotApply".
                error = "expected one of";
                for (size_t i = 0; i < values.size(); ++i)
                    error += std::string(i ? ", \"" : " \"") + values[i].first + "\"";
                return false;
            }};
}

// Built on first use, so the static initialiser below can already call it, and not changed
// afterwards, so the pointers findSettingRule() returns stay valid. The order of the push_back
// calls is the order names() reports.
const std::vector<SettingRule>& settingRules() {
    static const std::vector<SettingRule> list = [] {
        constexpr double kLong = 86400; // seconds; anything longer is a typo
        std::vector<SettingRule> v;
        v.push_back(enumSetting<ConsentDialogState>(
            "ads.consent",
            {{"unknown", ConsentDialogState::Unknown},
             {"applies", ConsentDialogState::Applies},
             {"doesNotApply", ConsentDialogState::DoesNotApply}},
            [](ServiceSettings& s) -> ConsentDialogState& { return s.ads.consent; }));
        v.push_back(numberSetting("ads.initLatency", 0, kLong,
                               [](ServiceSettings& s) -> double& { return s.ads.initLatency; }));
        using KindField = AdKindBehaviour& (*)(ServiceSettings&);
        // Lambdas without captures convert to plain function pointers, so one table can hold an
        // accessor for each kind of advert.
        const std::pair<const char*, KindField> kinds[] = {
            {"interstitial", [](ServiceSettings& s) -> AdKindBehaviour& { return s.ads.interstitial; }},
            {"rewarded", [](ServiceSettings& s) -> AdKindBehaviour& { return s.ads.rewarded; }},
            {"banner", [](ServiceSettings& s) -> AdKindBehaviour& { return s.ads.banner; }},
        };
        for (auto [kind, of] : kinds) {
            std::string p = std::string("ads.") + kind + ".";
            // `of` is copied into each closure because the table is local to this initialiser and
            // gone by the time a rule runs. For "rewarded" this rule is named ads.rewarded.fill.
            v.push_back(boolSetting(p + "fill", [of = of](ServiceSettings& s) -> bool& { return of(s).fill; }));
            v.push_back(numberSetting(p + "loadLatency", 0, kLong,
                                   [of = of](ServiceSettings& s) -> double& { return of(s).loadLatency; }));
            // A probability: at 0 the rate causes no failure, and at 1 each load that gets that
            // far fails without a random draw.
            v.push_back(numberSetting(p + "loadFailureRate", 0, 1,
                                   [of = of](ServiceSettings& s) -> double& { return of(s).loadFailureRate; }));
            v.push_back(intSetting(p + "loadFailureCode",
                                [of = of](ServiceSettings& s) -> int& { return of(s).loadFailureCode; }));
        }
        // At 0 a banner is not reloaded, since loadBanner() schedules another round only for a
        // positive period.
        v.push_back(numberSetting("ads.banner.refresh", 0, kLong,
                               [](ServiceSettings& s) -> double& { return s.ads.bannerRefresh; }));
        // Leaves out the banner, which does not go through show() and so has no use for display
        // failures, a duration or a click time.
        for (auto [kind, of] : {kinds[0], kinds[1]}) {
            std::string p = std::string("ads.") + kind + ".";
            v.push_back(boolSetting(p + "displayFailure",
                                 [of = of](ServiceSettings& s) -> bool& { return of(s).displayFailure; }));
            v.push_back(intSetting(p + "displayFailureCode",
                                [of = of](ServiceSettings& s) -> int& { return of(s).displayFailureCode; }));
            v.push_back(numberSetting(p + "duration", 0.05, kLong,
                                   [of = of](ServiceSettings& s) -> double& { return of(s).duration; }));
            // A negative value means no click, as show() schedules one only from 0 upwards. A
            // click time past the advert's end is accepted here but has no effect there.
            v.push_back(numberSetting(p + "clickAt", -1, kLong,
                                   [of = of](ServiceSettings& s) -> double& { return of(s).clickAt; }));
        }
        v.push_back(
            boolSetting("ads.rewarded.watch", [](ServiceSettings& s) -> bool& { return s.ads.rewardedWatch; }));
        // Takes the place of the duration when ads.rewarded.watch is false.
        v.push_back(numberSetting("ads.rewarded.closeAfter", 0, kLong,
                               [](ServiceSettings& s) -> double& { return s.ads.rewardedCloseAfter; }));
        v.push_back(enumSetting<NetworkReachability>(
            "app.reachability",
            {{"none", NetworkReachability::NotReachable},
             {"carrier", NetworkReachability::ReachableViaCarrierDataNetwork},
             {"localArea", NetworkReachability::ReachableViaLocalAreaNetwork}},
            [](ServiceSettings& s) -> NetworkReachability& { return s.app.reachability; }));
        // The final argument allows null here, as it does for the height and the dpi below.
        v.push_back(numberSetting(
            "app.screenWidth", 0, 1e5, [](ServiceSettings& s) -> double& { return s.app.screenWidth; },
            true));
        v.push_back(numberSetting(
            "app.screenHeight", 0, 1e5, [](ServiceSettings& s) -> double& { return s.app.screenHeight; },
            true));
        v.push_back(numberSetting(
            "app.dpi", 0, 1e4, [](ServiceSettings& s) -> double& { return s.app.dpi; }, true));
        v.push_back(boolSetting("app.isPhone", [](ServiceSettings& s) -> bool& { return s.app.isPhone; }));
        return v;
    }();
    return list;
}

// The match is exact and case-sensitive. An unknown name gives null, which check() and apply()
// turn into an error.
const SettingRule* findSettingRule(const std::string& name) {
    for (const SettingRule& s : settingRules())
        if (s.name == name) return &s;
    return nullptr;
}

// The script's "set" action reaches whichever engine is running when the action comes due.
[[maybe_unused]] const bool s_registered = [] {
    for (const SettingRule& rule : settingRules()) {
        std::string name = rule.name;
        // Checking needs no engine, so a script's value can be refused before one is running. The
        // name is captured by copy because the loop variable is gone when these functions are
        // called.
        InputScript::registerSetting(name, {[name](const Json& v, std::string& error) {
                                                return ServiceSettings::check(name, v, error);
                                            },
                                            [name](const Json& v) {
                                                // With no engine running the action does nothing.
                                                if (Services* s = Services::live()) s->applySetting(name, v);
                                            }});
    }
    return true;
}();

} // namespace

std::vector<std::string> ServiceSettings::names() {
    std::vector<std::string> out;
    for (const SettingRule& s : settingRules())
        out.push_back(s.name);
    return out;
}

bool ServiceSettings::known(const std::string& name) { return findSettingRule(name) != nullptr; }

// Passing a null target runs the rule's test without storing anything, so no ServiceSettings
// object is needed.
bool ServiceSettings::check(const std::string& name, const Json& value, std::string& error) {
    const SettingRule* s = findSettingRule(name);
    if (!s) {
        error = "unknown setting";
        return false;
    }
    return s->take(value, nullptr, error);
}

// On failure this object keeps its previous value for the setting.
bool ServiceSettings::apply(const std::string& name, const Json& value, std::string& error) {
    const SettingRule* s = findSettingRule(name);
    if (!s) {
        error = "unknown setting";
        return false;
    }
    return s->take(value, this, error);
}

// Applies a file completely or not at all. If one of three settings is out of range, one error is
// added and the other two are not applied either. A missing file counts as success and leaves the
// current values standing.
bool ServiceSettings::applyFile(const std::string& path, const std::string& shownName,
                                std::vector<std::string>& errors) {
    std::error_code ec;
    // This overload reports trouble through `ec` and does not throw; a path that cannot be
    // examined is treated as missing.
    if (!std::filesystem::exists(path, ec)) return true;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    Json j;
    std::string why;
    if (!in || !parseJsonText(ss.str(), j, why) || !j.is_object()) {
        errors.push_back(shownName + ": expected a JSON object of service setting names and values");
        return false;
    }
    // `errors` may already hold entries from the caller, so failure is judged by growth and not by
    // whether the list is empty.
    size_t before = errors.size();
    // Carries on after a refusal, so one run reports each bad setting in the file.
    for (auto& [name, value] : j.items()) {
        std::string why;
        if (!check(name, value, why)) errors.push_back(shownName + ": \"" + name + "\": " + why);
    }
    if (errors.size() != before) return false;
    // Each value has just passed the same rule, so the result and `why` are not looked at.
    for (auto& [name, value] : j.items()) {
        std::string why;
        apply(name, value, why);
    }
    return true;
}

} // namespace eng
