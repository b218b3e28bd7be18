/*
 * Plays each level of a range once per seed, each attempt in its own headless player process, and
 * condenses the reports into one row per level. runBalance drives it: readLayouts first names the
 * layouts and what they hold, then start launches attempts while a waitpid loop reaps them, and
 * only after that does summarise read the report files. The vector of attempts is the shared
 * state: start fills in a pid, the loop turns it into `ran`, and summarise trusts a report only
 * where `ran` is set. The rows then go to balance.json, the chart and a table on stdout.
 */
#include "balance.h"
#include "balance_chart.h"
#include "player_options.h"
#include "store_tool.h"
#include "engine/content/content.h"
#include <nlohmann/json.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Passed to posix_spawn so that each child inherits this process's environment.
extern char** environ;

namespace {

// Parsing runs without exceptions, so malformed JSON comes back as a discarded value and gives
// false, just like a file that cannot be opened.
bool readJson(const fs::path& file, Json& out) {
    std::ifstream in(file);
    if (!in) return false;
    out = Json::parse(in, nullptr, false);
    return !out.is_discarded();
}

// The first value named `key` anywhere in `j`, depth first.
const Json* findKey(const Json& j, const std::string& key) {
    if (j.is_object()) {
        // An object's own key wins over one nested in an earlier member. The result points into
        // `j`, so it is valid only as long as that document is.
        if (auto it = j.find(key); it != j.end()) return &*it;
        for (const auto& [k, v] : j.items())
            if (const Json* f = findKey(v, key)) return f;
    } else if (j.is_array()) {
        for (const Json& v : j)
            if (const Json* f = findKey(v, key)) return f;
    }
    return nullptr;
}

// What a layout holds, as the names a designer reads under its bar, in teaching order.
struct Mechanic {
    const char* name;
    const char* componentType; // none: a component of any type
    const char* field = nullptr; // with a field: only when it is set in that component
};
// The position in this table is the index into collectMechanics' `found`, and so also the order of
// the names in every row.
constexpr Mechanic kMechanics[] = {
    {"enemies", "Enemy"},
    {"bots", "Bot"},
    {"carried", "InactiveThrowObject"},
    {"breakable", "PartThrowObject"},
    {"duel", "ThrowObject", "reflectFromWalls"},
    {"waves", "LevelObject", "wavesConfig"},
    {"trees", "Tree"},
    {"cannons", "TowerCannon"},
    {"shields", "ShieldObject"},
    {"grow", "GrowHeroTrigger"},
    {"super", "SuperMode"},
    {"aim", "LevelObject", "useAimMode"},
    {"giants", nullptr, "isGiant"},
    {"fatality", "FatalityICE"},
    {"rolls", "LevelObject", "useRolls"},
};

// Whether a field counts as switched on: false, null and empty arrays or objects do not. Any
// number or string does, even 0.
bool isSet(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_array() || v.is_object()) return !v.empty();
    return !v.is_null();
}

// Marks in `found` what an object and its children hold. Flags are only ever set, so a mechanic
// that occurs many times is still listed once.
void collectMechanics(const Json& obj, std::vector<bool>& found) {
    for (const Json& c : obj.value("components", Json::array())) {
        const std::string type = c.value("type", "");
        // No stop at the first match: one LevelObject with wavesConfig and useRolls both set marks
        // "waves" and "rolls".
        for (size_t i = 0; i < std::size(kMechanics); ++i) {
            const Mechanic& m = kMechanics[i];
            if (m.componentType && type != m.componentType) continue;
            if (!m.field || (c.contains(m.field) && isSet(c[m.field]))) found[i] = true;
        }
    }
    for (const Json& child : obj.value("children", Json::array()))
        collectMechanics(child, found);
}

// Its index in the list is the layout number less one; summarise relies on that.
struct Layout {
    std::string name;
    std::vector<std::string> mechanics;
};

// The settings object's layouts in order, with what each holds.
bool readLayouts(const fs::path& content, std::vector<Layout>& out, std::string& why) {
    // The level scene as the game composes it (it extends a hand-written base).
    Json scene;
    eng::Content loaded(content.string());
    std::vector<std::string> errors;
    if (!loaded.load(errors) || !loaded.sceneDocument("Level", scene, errors)) {
        why = errors.empty() ? "scenes/Level.json cannot be read" : errors.front();
        return false;
    }
    // Points into `scene`, which therefore has to live until the loop over the list is done.
    const Json* list = findKey(scene, "levelsTemplates");
    if (!list || !list->is_array() || list->empty()) {
        why = "scenes/Level.json names no levelsTemplates";
        return false;
    }
    // Templates by name. The generated folder is read second, so its template replaces one of the
    // same name from the hand-kept folder.
    std::map<std::string, Json> templates;
    // With an error code, a folder that does not exist yields an empty iteration instead of an
    // exception.
    std::error_code ec;
    for (const fs::path folder : {content / "templates", content / "generated" / "templates"})
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            Json file;
            if (entry.path().extension() != ".json" || !readJson(entry.path(), file)) continue;
            for (const Json& t : file.value("templates", Json::array()))
                if (t.contains("name") && t["name"].is_string()) templates[t["name"].get<std::string>()] = t;
        }
    for (const Json& ref : *list) {
        Layout l;
        l.name = ref.is_string() ? ref.get<std::string>() : "";
        // References may carry a leading '@' that the template's own name lacks: "@Duel1" is
        // looked up as "Duel1".
        if (!l.name.empty() && l.name.front() == '@') l.name.erase(0, 1);
        auto it = templates.find(l.name);
        if (it == templates.end()) {
            why = "layout '" + l.name + "' is in no template file";
            return false;
        }
        std::vector<bool> found(std::size(kMechanics), false);
        collectMechanics(it->second, found);
        for (size_t i = 0; i < found.size(); ++i)
            if (found[i]) l.mechanics.push_back(kMechanics[i].name);
        out.push_back(std::move(l));
    }
    return true;
}

// One level played on one seed. `pid` is -1 except while the child runs, and `ran` stays false for
// an attempt that never started.
struct Attempt {
    int level = 0;
    int seed = 0;
    fs::path dir;
    pid_t pid = -1;
    bool ran = false; // the child exited normally with status 0
};

// Starts one attempt: a fresh data directory saved at its level, then the autoplayer on it for one level.
bool start(Attempt& a, const BalanceOptions& o, const std::string& self) {
    std::error_code ec;
    // Saved data or a report left by an earlier run in the same folder must not mix into this
    // attempt.
    fs::remove_all(a.dir, ec);
    // The report beside the data directory: no output may be one of its files.
    const fs::path data = a.dir / "data";
    fs::create_directories(data, ec);
    if (ec || runStoreTool(data.string(), {"set", "Level", "int", std::to_string(a.level)}) != 0) return false;
    // The content directory is passed explicitly because the child's argv[0] is `self`, not the
    // name this process was started with, from which main derives the default.
    std::vector<std::string> args = {self,
                                     "--headless",
                                     "--autoplay",
                                     "--levels",
                                     "1",
                                     "--seed",
                                     std::to_string(a.seed),
                                     "--content",
                                     o.contentDir,
                                     "--data-dir",
                                     data.string(),
                                     "--report",
                                     (a.dir / "report.json").string()};
    // posix_spawn wants a null-terminated array of mutable char pointers. They point into the
    // strings of `args`, which must not change before the spawn.
    std::vector<char*> argv;
    for (std::string& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (a.dir / "output.txt").string();
    // The order matters: stdout is opened on the file first, then stderr is made a copy of it. The
    // other way round, stderr would stay on the terminal and break up the progress line.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // posix_spawn returns the error number itself, with 0 for success, and does not search PATH
    // for `self`.
    const int rc = posix_spawn(&a.pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

double percentile90(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank.
    size_t rank = size_t(std::ceil(0.9 * double(v.size())));
    // Ranks count from 1. Ten values give rank 9, so index 8, the second largest; five give 4.5,
    // rounded up to rank 5, the largest.
    return v[std::max<size_t>(rank, 1) - 1];
}

// Sums up the attempts of one level from their reports. An attempt whose process failed, whose
// report is missing, or whose level did not end with a win or a loss is unfinished.
BalanceRow summarise(int level, const std::vector<Attempt>& attempts, const std::vector<Layout>& layouts) {
    BalanceRow row;
    row.level = level;
    std::vector<double> times;
    double throws = 0, catches = 0;
    int counted = 0;
    for (const Attempt& a : attempts) {
        if (a.level != level) continue;
        Json report;
        const Json* entry = nullptr;
        // Exit status 0 alone does not prove a decided level: the player also returns 0 after it
        // stops a stuck one.
        if (a.ran && readJson(a.dir / "report.json", report) && report.contains("levels"))
            for (const Json& e : report["levels"])
                if (e.value("level", 0) == level) {
                    entry = &e;
                    break;
                }
        if (!entry) {
            ++row.unfinished;
            continue;
        }
        row.layout = entry->value("layout", 0);
        const Json& result = (*entry)["result"];
        const std::string r = result.is_string() ? result.get<std::string>() : "";
        if (r == "win" || r == "lose") {
            // Only decided attempts add a time, so a level cut off at the limit does not distort
            // the mean or the percentile.
            ++(r == "win" ? row.wins : row.losses);
            times.push_back((*entry)["end"].get<double>() - entry->value("start", 0.0));
        } else {
            ++row.unfinished;
        }
        // Throws and catches count for every attempt with an entry, decided or not, hence the
        // separate divisor `counted`. With 8 decided attempts, 1 undecided and 1 crashed, times
        // are averaged over 8 and throws over 9.
        throws += entry->value("throws", 0);
        catches += entry->value("catches", 0);
        ++counted;
    }
    // Layout numbers start at 1. A 0, meaning no attempt reported one, or a number past the list
    // leaves the name and mechanics empty.
    if (row.layout >= 1 && row.layout <= int(layouts.size())) {
        row.layoutName = layouts[size_t(row.layout - 1)].name;
        row.mechanics = layouts[size_t(row.layout - 1)].mechanics;
    }
    if (!times.empty()) {
        double sum = 0;
        for (double t : times)
            sum += t;
        row.meanTime = sum / double(times.size());
        row.p90Time = percentile90(times);
    }
    if (counted > 0) {
        row.meanThrows = throws / counted;
        row.meanCatches = catches / counted;
    }
    return row;
}

Json rowJson(const BalanceRow& r) {
    Json j;
    j["level"] = r.level;
    j["layout"] = r.layout;
    j["layoutName"] = r.layoutName;
    j["mechanics"] = r.mechanics;
    j["wins"] = r.wins;
    j["losses"] = r.losses;
    j["unfinished"] = r.unfinished;
    // Unfinished attempts weigh on the win rate: 6 wins, 2 losses and 2 unfinished give 0.6, not
    // 0.75.
    const int n = r.wins + r.losses + r.unfinished;
    j["winRate"] = n > 0 ? double(r.wins) / n : 0.0;
    j["meanTimeToEnd"] = r.meanTime;
    j["p90TimeToEnd"] = r.p90Time;
    j["meanThrows"] = r.meanThrows;
    j["meanCatches"] = r.meanCatches;
    return j;
}

} // namespace

// Takes the options by value because the zeros that stand for defaults are replaced here.
int runBalance(BalanceOptions o, const std::string& self) {
    std::vector<Layout> layouts;
    std::string why;
    if (!readLayouts(o.contentDir, layouts, why)) {
        std::fprintf(stderr, "tossbrawl balance: content %s: %s\n", o.contentDir.c_str(), why.c_str());
        return 2;
    }
    if (o.lastLevel == 0) o.lastLevel = int(layouts.size());
    if (o.firstLevel > o.lastLevel) {
        std::fprintf(stderr, "tossbrawl balance: --levels %d-%d is an empty range\n", o.firstLevel, o.lastLevel);
        return 2;
    }
    // hardware_concurrency may return 0 when the count is unknown. At least one job is needed, or
    // the loop below would never start a child.
    if (o.jobs == 0) o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    std::error_code ec;
    const fs::path out = o.outDir;
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out)) {
        std::fprintf(stderr, "tossbrawl balance: --out %s: cannot be created\n", o.outDir.c_str());
        return 2;
    }

    // The list is complete before the first start, so references into it stay valid. Level 3 on
    // seed 2 runs in runs/level3_seed2.
    std::vector<Attempt> attempts;
    for (int level = o.firstLevel; level <= o.lastLevel; ++level)
        for (int seed = 1; seed <= o.seeds; ++seed)
            attempts.push_back({level, seed, out / "runs" / ("level" + std::to_string(level) + "_seed" +
                                                             std::to_string(seed))});

    // At most `jobs` children at once; each finished one makes room for the next.
    size_t next = 0, done = 0;
    // Between steps `next` equals `done` plus `running`: a started attempt raises `running`, one
    // that fails to start goes straight to `done`.
    int running = 0, failed = 0;
    auto progress = [&] {
        std::fprintf(stderr, "\rtossbrawl balance: %zu/%zu attempts done, %d running, %d failed  ", done,
                     attempts.size(), running, failed);
        std::fflush(stderr);
    };
    while (done < attempts.size()) {
        while (running < o.jobs && next < attempts.size()) {
            Attempt& a = attempts[next++];
            if (start(a, o, self)) {
                ++running;
            } else {
                ++done;
                ++failed;
            }
        }
        progress();
        // Nothing runs only when the remaining starts all failed. Then `done` has reached the
        // total and the loop ends, without waiting for a child that does not exist.
        if (running == 0) continue;
        int status = 0;
        // Blocks until any child ends, so a slow attempt does not hold up the slots of faster
        // ones.
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        for (Attempt& a : attempts)
            if (a.pid == pid) {
                // A child killed by a signal has not exited normally, so it counts as failed too.
                a.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                if (!a.ran) ++failed;
                // The system may give the same pid to a later child; a stale one here would make
                // the search stop at the wrong attempt.
                a.pid = -1;
                --running;
                ++done;
                break;
            }
    }
    progress();
    std::fprintf(stderr, "\n");

    std::vector<BalanceRow> rows;
    Json levels = Json::array();
    for (int level = o.firstLevel; level <= o.lastLevel; ++level) {
        rows.push_back(summarise(level, attempts, layouts));
        levels.push_back(rowJson(rows.back()));
    }
    Json doc;
    doc["firstLevel"] = o.firstLevel;
    doc["lastLevel"] = o.lastLevel;
    doc["seeds"] = o.seeds;
    doc["levels"] = std::move(levels);
    // Failed means that a process could not start or did not exit with 0. Lost or undecided levels
    // leave the status at 0.
    int status = failed > 0 ? 1 : 0;
    if (failed > 0)
        std::fprintf(stderr, "tossbrawl balance: %d attempt(s) failed (see %s/runs/*/output.txt)\n", failed,
                     o.outDir.c_str());
    {
        std::ofstream f(out / "balance.json");
        f << doc.dump(2) << "\n";
        if (!f) {
            std::fprintf(stderr, "tossbrawl balance: %s/balance.json cannot be written\n", o.outDir.c_str());
            status = 1;
        }
    }
    // A failed output only changes the status, so the table is still printed.
    if (!writeBalanceChart(rows, o.seeds, (out / "balance.png").string(), why)) {
        std::fprintf(stderr, "tossbrawl balance: %s/balance.png: %s\n", o.outDir.c_str(), why.c_str());
        status = 1;
    }
    // The column widths here must match those of the row format below.
    std::printf("%-6s %-10s %5s %6s %10s %6s %6s %7s %7s  %s\n", "level", "layout", "wins", "losses",
                "unfinished", "mean s", "p90 s", "throws", "catches", "mechanics");
    for (const BalanceRow& r : rows) {
        std::string mech;
        for (const std::string& m : r.mechanics)
            mech += (mech.empty() ? "" : ", ") + m;
        std::printf("%-6d %-10s %5d %6d %10d %6.1f %6.1f %7.1f %7.1f  %s\n", r.level, r.layoutName.c_str(), r.wins,
                    r.losses, r.unfinished, r.meanTime, r.p90Time, r.meanThrows, r.meanCatches, mech.c_str());
    }
    return status;
}
