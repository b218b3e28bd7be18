// Cost of saving a typical change set (ten keys) to the on-disk store. The game saves on every
// progress change from the main thread, so the tail matters: the counters report the median, the
// 99th percentile and the worst save over the run, and the log's size at the end.
// A save over 1 ms on a loaded machine is mostly the scheduler's: over_1ms_blocked counts those
// during which the saving thread itself waited (a voluntary context switch: the disk or a lock).
// Checkpoints run on the store's own thread, so no save pays for one. Saves back to back, as here,
// commit while every checkpoint runs, so the log is never wholly folded in and never restarts from
// its beginning: it grows by a page or two a save (wal_MiB). The game saves a few times a level,
// after the checkpoint of the level's start has finished: BM_StoreSaveAfterCheckpoint saves so,
// every tenth save after a finished checkpoint. Such a save starts the log over, and SQLite syncs
// the log's new header inside it.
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

// Saves of ten keys, every `checkpointEvery`th (0: none) after a checkpoint given time to finish.
static void saveTenKeys(benchmark::State& state, int checkpointEvery) {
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
            if (checkpointEvery > 0 && n % checkpointEvery == 0) {
                state.PauseTiming();
                store.checkpoint();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
        std::error_code walError;
        state.counters["wal_MiB"] = double(fs::file_size(tmpl + "/store.sqlite-wal", walError)) / (1 << 20);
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
static void BM_StoreSaveTenKeys(benchmark::State& state) { saveTenKeys(state, 0); }
static void BM_StoreSaveAfterCheckpoint(benchmark::State& state) { saveTenKeys(state, 10); }
BENCHMARK(BM_StoreSaveTenKeys)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_StoreSaveAfterCheckpoint)->Unit(benchmark::kMicrosecond)->Iterations(2000);
