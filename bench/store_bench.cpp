// Cost of saving a typical change set (ten keys) to the on-disk store. The game saves on every
// progress change from the main thread, so the tail matters: the counters report the median, the
// 99th percentile and the worst save over the run, and the log's size at the end.
// A save over 1 ms on a loaded machine is mostly the scheduler's: over_1ms_blocked counts those
// during which the saving thread itself waited (a voluntary context switch: the disk or a lock).
// The store's own thread folds the log into the database once the saves pause, and starts it over
// once it is long, so no save syncs the disk. BM_StoreSaveTenKeys saves back to back: the log is
// never folded in while they run and grows by a page a save (wal_MiB), and once they stop it is
// folded in and cut back (wal_quiet_MiB). The game saves in bursts seconds apart:
// BM_StoreSaveAfterPause/<ms> makes every tenth save after a pause of that many milliseconds, in
// which the log is folded in, and once it is long (every 1,000 saves or so) started over: a save
// that comes while it starts over waits for its sync, which 20 ms leaves little room for.
#include "engine/services/sqlite_store.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// Saves of ten keys, every `pauseEvery`th (0: none) after a pause of `pauseMs`.
static void saveTenKeys(benchmark::State& state, int pauseEvery, int pauseMs) {
    std::string tmpl = (fs::temp_directory_path() / "tb-store-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("cannot make a temporary directory");
        return;
    }
    std::vector<double> micros;
    int blockedSlow = 0;
    auto voluntarySwitches = [] {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return u.ru_nvcsw;
    };
    {
        eng::SqliteKeyValueStore store;
        std::string error;
        if (store.open(tmpl + "/store.sqlite", eng::SqliteKeyValueStore::OpenMode::Game, error) !=
            eng::SqliteKeyValueStore::OpenResult::Opened) {
            state.SkipWithError(error.c_str());
            return;
        }
        // A realistic store: the game's progress, shop and screen keys.
        for (int i = 0; i < 120; ++i)
            store.setInt("shop_item_" + std::to_string(i), i);
        store.save();
        const std::string keys[10] = {"Level",          "NumDiamonds",      "SessionIdx",
                                      "NumLevelsStart", "CurNumRevives",    "LastUsedLevelsDatas",
                                      "WinFSScore",     "TragetFSScoreIDx", "ItemProgress",
                                      "ShopLastItem"};
        int n = 0;
        for (auto _ : state) {
            ++n;
            if (pauseEvery > 0 && n % pauseEvery == 0) {
                state.PauseTiming();
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                state.ResumeTiming();
            }
            for (int k = 0; k < 7; ++k)
                store.setInt(keys[k], n * 10 + k);
            store.setFloat(keys[7], float(n) * 0.25f);
            store.setString(keys[8], "item" + std::to_string(n % 40));
            store.setString(keys[9], "0,3,1," + std::to_string(n % 5));
            long switches = voluntarySwitches();
            auto t0 = std::chrono::steady_clock::now();
            bool ok = store.save();
            auto t1 = std::chrono::steady_clock::now();
            if (!ok) {
                state.SkipWithError("save failed");
                break;
            }
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            if (micros.back() > 1000 && voluntarySwitches() != switches) ++blockedSlow;
        }
        const std::string wal = tmpl + "/store.sqlite-wal";
        std::error_code walError;
        auto walMiB = [&] { return double(fs::file_size(wal, walError)) / (1 << 20); };
        state.counters["wal_MiB"] = walMiB();
        // The store folds the log in and cuts it back on its own thread, after a pause: a long log
        // takes its syncs' time.
        for (int wait = 0; wait < 1000 && walMiB() > 4; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state.counters["wal_quiet_MiB"] = walMiB();
    }
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    auto pct = [&](double p) {
        return micros[std::min(micros.size() - 1, size_t(p * double(micros.size())))];
    };
    state.counters["p50_us"] = pct(0.50);
    state.counters["p99_us"] = pct(0.99);
    state.counters["max_us"] = micros.back();
    state.counters["saves"] = double(micros.size());
    state.counters["over_1ms"] =
        double(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0));
    state.counters["over_1ms_blocked"] = blockedSlow;
}
static void BM_StoreSaveTenKeys(benchmark::State& state) { saveTenKeys(state, 0, 0); }
static void BM_StoreSaveAfterPause(benchmark::State& state) { saveTenKeys(state, 10, int(state.range(0))); }
BENCHMARK(BM_StoreSaveTenKeys)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_StoreSaveAfterPause)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond)->Iterations(2000);
