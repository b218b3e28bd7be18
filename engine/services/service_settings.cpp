/*
 * Ties each dotted setting name to a member of the settings record and loads JSON values into it,
 * singly or a whole file at a time. Both ways work on a copy and assign it back only when no error
 * was added, so a refused value or file leaves the current settings untouched. The field list
 * built in reflect also drives the script registration, which runs during static initialisation,
 * so a name added there reaches files and scripts together.
 */
#include "engine/services/service_settings.h"
#include "engine/core/json_text.h"
#include "engine/core/schema.h"
#include "engine/input/input_script.h"
#include "engine/services/services.h"
#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {

// These strings are the spellings that settings files and scripts use, so renaming one breaks the
// files that hold it.
template <> struct EnumNames<ConsentDialogState> {
    static constexpr std::pair<const char*, ConsentDialogState> values[] = {
        {"unknown", ConsentDialogState::Unknown},
        {"applies", ConsentDialogState::Applies},
        {"doesNotApply", ConsentDialogState::DoesNotApply}};
};
template <> struct EnumNames<NetworkReachability> {
    static constexpr std::pair<const char*, NetworkReachability> values[] = {
        {"none", NetworkReachability::NotReachable},
        {"carrier", NetworkReachability::ReachableViaCarrierDataNetwork},
        {"localArea", NetworkReachability::ReachableViaLocalAreaNetwork}};
};

void ServiceSettings::reflect(Reflector<ServiceSettings>& r) {
    constexpr double kLong = 86400; // seconds; anything longer is a typo
    using S = ServiceSettings;
    using A = AdBehaviour;
    using K = AdKindBehaviour;
    r.field("ads.consent", &S::ads, &A::consent);
    r.field("ads.initLatency", &S::ads, &A::initLatency).range(0, kLong);
    // Order matters: the second loop below takes entries 0 and 1 as the fullscreen kinds, so
    // banner has to stay last.
    const std::pair<const char*, K A::*> kinds[] = {
        {"interstitial", &A::interstitial}, {"rewarded", &A::rewarded}, {"banner", &A::banner}};
    for (auto [kind, of] : kinds) {
        // For "rewarded" the prefix is "ads.rewarded.", so the first field is "ads.rewarded.fill",
        // reached through S::ads, then A::rewarded, then K::fill.
        std::string p = std::string("ads.") + kind + ".";
        r.field((p + "fill").c_str(), &S::ads, of, &K::fill);
        r.field((p + "loadLatency").c_str(), &S::ads, of, &K::loadLatency).range(0, kLong);
        r.field((p + "loadFailureRate").c_str(), &S::ads, of, &K::loadFailureRate).range(0, 1);
        r.field((p + "loadFailureCode").c_str(), &S::ads, of, &K::loadFailureCode);
    }
    r.field("ads.banner.refresh", &S::ads, &A::bannerRefresh).range(0, kLong);
    // Banners get none of these fields, so "ads.banner.duration" ends as an unknown setting.
    for (auto [kind, of] : {kinds[0], kinds[1]}) {
        std::string p = std::string("ads.") + kind + ".";
        r.field((p + "displayFailure").c_str(), &S::ads, of, &K::displayFailure);
        r.field((p + "displayFailureCode").c_str(), &S::ads, of, &K::displayFailureCode);
        r.field((p + "duration").c_str(), &S::ads, of, &K::duration).range(0.05, kLong);
        // The lower bound of -1 admits the default, which means the advert is never clicked.
        r.field((p + "clickAt").c_str(), &S::ads, of, &K::clickAt).range(-1, kLong);
    }
    r.field("ads.rewarded.watch", &S::ads, &A::rewardedWatch);
    r.field("ads.rewarded.closeAfter", &S::ads, &A::rewardedCloseAfter).range(0, kLong);
    r.field("app.reachability", &S::app, &AppBehaviour::reachability);
    r.field("app.screenWidth", &S::app, &AppBehaviour::screenWidth).range(0, 1e5);
    r.field("app.screenHeight", &S::app, &AppBehaviour::screenHeight).range(0, 1e5);
    r.field("app.dpi", &S::app, &AppBehaviour::dpi).range(0, 1e4);
    r.field("app.isPhone", &S::app, &AppBehaviour::isPhone);
}

namespace {

// The script's "set" action reaches whichever engine is running when the action comes due.
[[maybe_unused]] const bool s_registered = [] {
    // The local name ends with each pass, so both lambdas capture their own copy of it.
    for (const FieldInfo& f : recordFields<ServiceSettings>()) {
        std::string name = f.name;
        InputScript::registerSetting(name, {[name](const Json& v, std::string& error) {
                                                return ServiceSettings::check(name, v, error);
                                            },
                                            [name](const Json& v) {
                                                // Looked up when the action runs, not when it is
                                                // registered; with no live services the value is
                                                // dropped.
                                                if (Services* s = Services::live()) s->applySetting(name, v);
                                            }});
    }
    return true;
}();

} // namespace

bool ServiceSettings::check(const std::string& name, const Json& value, std::string& error) {
    // Tries the value on a temporary record of defaults, so it needs no running engine and changes
    // nothing that lasts.
    return ServiceSettings().apply(name, value, error);
}

bool ServiceSettings::apply(const std::string& name, const Json& value, std::string& error) {
    const FieldInfo* f = findField(recordFields<ServiceSettings>(), name);
    if (!f) {
        error = "unknown setting";
        return false;
    }
    ServiceSettings changed = *this;
    std::vector<std::string> errors;
    {
        LoadContext ctx;
        ctx.errors = &errors;
        f->load(&changed, value, ctx);
        // The refusal is asked for only after a load without errors, since a failed load may not
        // have left a meaningful value to judge.
        if (errors.empty()) {
            if (std::string why = f->refusal(&changed); !why.empty()) ctx.error(why);
        }
    }
    if (!errors.empty()) {
        // The caller has room for one reason, so the first error stands for them all.
        error = errors.front();
        return false;
    }
    *this = changed;
    return true;
}

bool ServiceSettings::applyFile(const std::string& path, const std::string& shownName,
                                std::vector<std::string>& errors) {
    std::error_code ec;
    // With an error code exists() does not throw, and a path that cannot be queried counts as
    // missing.
    if (!std::filesystem::exists(path, ec)) return true;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    Json j;
    std::string why;
    // The stream test catches a file that exists but cannot be opened; valid JSON of another
    // shape, such as an array, is refused too.
    if (!in || !parseJsonText(ss.str(), j, why) || !j.is_object()) {
        errors.push_back(shownName + ": expected a JSON object of service setting names and values");
        return false;
    }
    // The list may already hold errors from an earlier file, so only growth counts. With 2 errors
    // on entry, a good file leaves 2 and is applied; one bad field makes it 3 and the whole file
    // is dropped.
    size_t before = errors.size();
    ServiceSettings changed = *this;
    {
        LoadContext ctx;
        ctx.file = shownName;
        ctx.errors = &errors;
        loadFields(recordFields<ServiceSettings>(), &changed, j, ctx);
    }
    if (errors.size() != before) return false;
    *this = changed;
    return true;
}

} // namespace eng
