#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/loop/engine.h"
#include "engine/services/sqlite_store.h"
#include "temp_dir.h"
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Typed reads, defaults and deletes must behave the same in the stand-in and in the real store.
void checkTypedSemantics(KeyValueStore& s) {
    // The defaults passed to the reads below differ from the stored values, so a read that wrongly
    // fell back would show.
    s.setInt("i", -7);
    s.setFloat("f", 0.1f);
    s.setString("s", "héllo");
    s.setString("empty", "");
    EXPECT_EQ(s.getInt("i", 5), -7);
    EXPECT_EQ(s.getFloat("f", 5), 0.1f);
    EXPECT_EQ(s.getString("s", "d"), "héllo");
    // An empty string is a stored value, distinct from a missing key: the read gives "" and not
    // the default.
    EXPECT_TRUE(s.hasKey("empty"));
    EXPECT_EQ(s.getString("empty", "d"), "");
    // Another type's read, or a missing key, gives the default.
    EXPECT_EQ(s.getFloat("i", 2.5f), 2.5f);
    EXPECT_EQ(s.getString("i", "d"), "d");
    EXPECT_EQ(s.getInt("f", 3), 3);
    EXPECT_EQ(s.getInt("s", 4), 4);
    EXPECT_EQ(s.getInt("missing", 9), 9);
    EXPECT_FALSE(s.hasKey("missing"));
    // A key changes type when written with another.
    s.setString("i", "now text");
    // The text replaced the integer -7 under this key, so reading it as an integer now gives the
    // default.
    EXPECT_EQ(s.getInt("i", 1), 1);
    EXPECT_EQ(s.getString("i"), "now text");
    s.deleteKey("s");
    EXPECT_FALSE(s.hasKey("s"));
    s.deleteAll();
    EXPECT_TRUE(s.entries().empty());
    EXPECT_EQ(s.getFloat("f", -1), -1);
}

std::unique_ptr<SqliteKeyValueStore>
openStore(const std::string& path,
          SqliteKeyValueStore::OpenResult expect = SqliteKeyValueStore::OpenResult::Opened) {
    // The expectation is not fatal, so the store is handed back even when the outcome differs; the
    // caller's own checks then fail as well.
    auto s = std::make_unique<SqliteKeyValueStore>();
    std::string error;
    EXPECT_EQ(s->open(path, SqliteKeyValueStore::OpenMode::Game, error), expect) << error;
    return s;
}

// A second connection to the file, as another process (a second game, a hand-run sqlite3) would be.
struct RawConnection {
    sqlite3* db = nullptr;
    explicit RawConnection(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    // Closing rolls back a transaction still open, and the tests below rely on that to drop
    // uncommitted rows and locks.
    ~RawConnection() { sqlite3_close(db); }
    // Runs several statements separated by semicolons and returns the first failure's code, or
    // SQLITE_OK.
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// A healthy store of a few values, closed again.
void writeHealthyStore(const std::string& path) {
    auto s = openStore(path);
    s->setInt("Level", 12);
    s->setString("Name", "ann");
    ASSERT_TRUE(s->save());
}

// The default file system of SQLite, seen through a wrapper for as long as it lives: counts the disk
// syncs made on the thread that made the wrapper and on every other one, and opens one chosen file
// read-only, as a read-only disk would.
class WatchedFileSystem {
public:
    explicit WatchedFileSystem(std::string readOnlyPath = {}) : m_readOnly(std::move(readOnlyPath)) {
        s_self = this;
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "watched";
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.pNext = nullptr;
        m_vfs.xOpen = &open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~WatchedFileSystem() {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_real, 1);
        s_self = nullptr;
    }
    int syncsHere() const { return m_syncsHere; }
    int syncsElsewhere() const { return m_syncsElsewhere; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static const sqlite3_io_methods* M(sqlite3_file* f) { return real(f)->pMethods; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        WatchedFileSystem& self = *s_self;
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        if (name && self.m_readOnly == name)
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        int rc = self.m_real->xOpen(self.m_real, name, file->real, flags, outFlags);
        if (!file->real->pMethods) {
            f->pMethods = nullptr;
            return rc;
        }
        std::call_once(self.m_methodsOnce, [&] { self.wrapMethods(*file->real->pMethods); });
        f->pMethods = &self.m_methods;
        return rc;
    }

    void wrapMethods(const sqlite3_io_methods& r) {
        m_methods = r;
        m_methods.xClose = [](sqlite3_file* f) { return M(f)->xClose(real(f)); };
        m_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return M(f)->xRead(real(f), b, n, o);
        };
        m_methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return M(f)->xWrite(real(f), b, n, o);
        };
        m_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
            return M(f)->xTruncate(real(f), n);
        };
        m_methods.xSync = [](sqlite3_file* f, int flags) {
            WatchedFileSystem& self = *s_self;
            ++(std::this_thread::get_id() == self.m_owner ? self.m_syncsHere : self.m_syncsElsewhere);
            return M(f)->xSync(real(f), flags);
        };
        m_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
            return M(f)->xFileSize(real(f), n);
        };
        m_methods.xLock = [](sqlite3_file* f, int l) { return M(f)->xLock(real(f), l); };
        m_methods.xUnlock = [](sqlite3_file* f, int l) { return M(f)->xUnlock(real(f), l); };
        m_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return M(f)->xCheckReservedLock(real(f), out);
        };
        m_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return M(f)->xFileControl(real(f), op, arg);
        };
        m_methods.xSectorSize = [](sqlite3_file* f) { return M(f)->xSectorSize(real(f)); };
        m_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return M(f)->xDeviceCharacteristics(real(f));
        };
        m_methods.xShmMap = [](sqlite3_file* f, int i, int size, int extend, void volatile** out) {
            return M(f)->xShmMap(real(f), i, size, extend, out);
        };
        m_methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return M(f)->xShmLock(real(f), offset, n, flags);
        };
        m_methods.xShmBarrier = [](sqlite3_file* f) { M(f)->xShmBarrier(real(f)); };
        m_methods.xShmUnmap = [](sqlite3_file* f, int del) { return M(f)->xShmUnmap(real(f), del); };
        m_methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
            return M(f)->xFetch(real(f), o, n, out);
        };
        m_methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return M(f)->xUnfetch(real(f), o, p);
        };
    }

    inline static WatchedFileSystem* s_self = nullptr;
    std::string m_readOnly;
    std::thread::id m_owner = std::this_thread::get_id();
    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
    std::once_flag m_methodsOnce;
    sqlite3_io_methods m_methods{};
    std::atomic<int> m_syncsHere{0}, m_syncsElsewhere{0};
};

// The error lines logged since the last reset that contain `text`.
long errorsWith(const std::string& text) {
    return std::count_if(eng::log::errors().begin(), eng::log::errors().end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to make two listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(KeyValueStore, TypedReadsAndDefaultsMatchInMemoryAndOnDisk) {
    MemoryKeyValueStore memory;
    checkTypedSemantics(memory);
    TempDir dir;
    auto disk = openStore(dir / "store.sqlite");
    checkTypedSemantics(*disk);
}

TEST(KeyValueStore, SavedValuesSurviveReopeningExactly) {
    TempDir dir;
    const std::string path = dir / "store.sqlite";
    // Values that a detour through text or double could spoil: a fraction with no exact binary
    // form, negative zero, a subnormal, the largest float and infinity. The last literal, 2^24 +
    // 1, already rounds to 16777216 as a float.
    const float awkward[] = {0.1f, -0.0f, 1e-38f, 3.4028235e38f, INFINITY, 16777217.0f};
    {
        auto s = openStore(path);
        s->setInt("min", INT32_MIN);
        s->setInt("max", INT32_MAX);
        for (size_t i = 0; i < std::size(awkward); ++i)
            s->setFloat("f" + std::to_string(i), awkward[i]);
        // The length is given because a plain literal would stop at the zero byte and store just
        // "a".
        s->setString("nul", std::string("a\0b", 3));
        s->setString("gone", "x");
        ASSERT_TRUE(s->save());
        // The key is already in the file from the first save, so the second save has to remove a
        // row as well as add one.
        s->deleteKey("gone");
        s->setInt("unsaved", 1);
        ASSERT_TRUE(s->save());
        s->setInt("never saved", 1); // dropped: no save before the store goes
    }
    auto s = openStore(path);
    EXPECT_EQ(s->getInt("min"), INT32_MIN);
    EXPECT_EQ(s->getInt("max"), INT32_MAX);
    for (size_t i = 0; i < std::size(awkward); ++i) {
        float back = s->getFloat("f" + std::to_string(i), 42);
        // Compares bits because -0.0 == 0.0 holds and would hide a lost sign. A missing key would
        // come back as 42.
        EXPECT_EQ(std::memcmp(&back, &awkward[i], sizeof back), 0) << awkward[i];
    }
    EXPECT_EQ(s->getString("nul"), std::string("a\0b", 3));
    EXPECT_FALSE(s->hasKey("gone"));
    EXPECT_TRUE(s->hasKey("unsaved"));
    EXPECT_FALSE(s->hasKey("never saved"));
}

TEST(KeyValueStore, DeleteAllThenSetSavesOnlyTheNewKeys) {
    TempDir dir;
    const std::string path = dir / "store.sqlite";
    {
        auto s = openStore(path);
        for (int i = 0; i < 5; ++i)
            s->setInt("old" + std::to_string(i), i);
        ASSERT_TRUE(s->save());
        // The five old rows are on disk by now, so the next save must clear them there too, not
        // just in memory.
        s->deleteAll();
        s->setString("new", "v");
        s->deleteKey("old1"); // a delete after the wipe must not bring anything back
        ASSERT_TRUE(s->save());
    }
    auto s = openStore(path);
    ASSERT_EQ(s->entries().size(), 1u);
    EXPECT_EQ(s->getString("new"), "v");
}

TEST(KeyValueStore, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        void (*damage)(const std::string& path);
    };
    const Case cases[] = {
        {"not a database", [](const std::string& p) { writeText(p, "this is not a store, just text\n"); }},
        {"truncated", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        // Inside the last page: SQLite's integrity check passes and reads the missing byte as zero.
        {"cut by one byte", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 1); }},
        {"header overwritten",
         [](const std::string& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(100);
             f << std::string(4096, '\x5a');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "store.sqlite";
        {
            auto s = openStore(path);
            // Enough rows for several pages, so truncation cuts real data.
            for (int i = 0; i < 400; ++i)
                s->setString("key" + std::to_string(i), std::string(50, char('a' + i % 26)));
            ASSERT_TRUE(s->save());
        }
        c.damage(path);
        std::string damaged = readText(path);

        auto s = openStore(path, SqliteKeyValueStore::OpenResult::Recovered);
        EXPECT_TRUE(s->entries().empty());
        ASSERT_FALSE(s->movedAsideTo().empty());
        EXPECT_EQ(s->movedAsideTo().rfind(path + ".corrupt-", 0), 0u) << s->movedAsideTo();
        EXPECT_EQ(readText(s->movedAsideTo()), damaged);
        // The fresh store works and is what the next launch finds.
        s->setInt("Level", 3);
        ASSERT_TRUE(s->save());
        s.reset();
        EXPECT_EQ(openStore(path)->getInt("Level"), 3);
    }
}

TEST(KeyValueStore, UnavailableStoreIsNeverMovedAsideOrChanged) {
    struct Case {
        const char* name;
        // Makes the healthy store unavailable; what it returns keeps it so until destroyed.
        std::shared_ptr<void> (*block)(const std::string& path);
    };
    const Case cases[] = {
        {"locked by another connection",
         [](const std::string& p) {
             // The uncommitted 13 must never become visible. In SQLite's write-ahead mode BEGIN
             // EXCLUSIVE alone still admits readers; the exclusive locking mode is what shuts them
             // out.
             auto other = std::make_shared<RawConnection>(p);
             EXPECT_EQ(other->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                   "INSERT OR REPLACE INTO kv VALUES('Level', 0, 13);"),
                       SQLITE_OK);
             return std::shared_ptr<void>(other);
         }},
        {"log path is a directory",
         [](const std::string& p) {
             // SQLite cannot use a directory as its log file. Nothing needs holding, so the
             // pointer is empty, and the directory stays until the test removes it.
             fs::create_directory(p + "-wal");
             return std::shared_ptr<void>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "store.sqlite";
        writeHealthyStore(path);
        const std::string before = readText(path);
        {
            // The block comes before the listing, so files that the other connection creates
            // belong to the baseline and are not blamed on the store.
            auto hold = c.block(path);
            const auto files = filesIn(dir.path);
            SqliteKeyValueStore s;
            std::string error;
            // A short wait of 100 keeps the locked case from slowing the test.
            EXPECT_EQ(s.open(path, SqliteKeyValueStore::OpenMode::Game, error, 100),
                      SqliteKeyValueStore::OpenResult::Failed);
            EXPECT_NE(error.find(path), std::string::npos) << error;
            EXPECT_FALSE(s.isOpen());
            EXPECT_TRUE(s.movedAsideTo().empty());
            EXPECT_EQ(filesIn(dir.path), files);
            EXPECT_EQ(readText(path), before);
        }
        // Clears the directory of the second case; removing a path that does not exist is no
        // error.
        fs::remove_all(path + "-wal");
        auto s = openStore(path);
        // 12 and not 13: the other connection closed without a commit, so its row was rolled back.
        EXPECT_EQ(s->getInt("Level"), 12);
        EXPECT_EQ(s->getString("Name"), "ann");
    }
}

TEST(KeyValueStore, LockReleasedWithinTheWaitOpensTheStore) {
    TempDir dir;
    const std::string path = dir / "store.sqlite";
    writeHealthyStore(path);
    auto other = std::make_unique<RawConnection>(path);
    // The DELETE matches no row, so the connection takes its locks without changing data.
    ASSERT_EQ(other->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM kv WHERE 0;"), SQLITE_OK);
    std::thread release([&] {
        // The lock is held for 150 ms, well within the wait of 10000 given to open, so opening has
        // to retry instead of failing at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        other->exec("COMMIT");
        // In exclusive locking mode a commit does not give up the lock; closing the connection
        // does.
        other.reset();
    });
    SqliteKeyValueStore s;
    std::string error;
    EXPECT_EQ(s.open(path, SqliteKeyValueStore::OpenMode::Game, error, 10000),
              SqliteKeyValueStore::OpenResult::Opened)
        << error;
    // The thread uses locals by reference and must be joined before they go; destroying a thread
    // that is still joinable ends the process.
    release.join();
    EXPECT_EQ(s.getInt("Level"), 12);
}

TEST(KeyValueStore, RowsTheStoreNeverWritesAreSkippedAndTheRestKept) {
    TempDir dir;
    const std::string path = dir / "store.sqlite";
    writeHealthyStore(path);
    {
        RawConnection raw(path);
        // Four rows break the store's format: an unused type code, 2^40 where a 32-bit integer
        // belongs, text under the integer code 0 and a blob under the string code 2. Coins is
        // valid and comes last, so loading must carry on past the bad ones.
        ASSERT_EQ(raw.exec("INSERT INTO kv VALUES('unknown type', 7, 1);"
                           "INSERT INTO kv VALUES('too big', 0, 1099511627776);"
                           "INSERT INTO kv VALUES('text as int', 0, 'x');"
                           "INSERT INTO kv VALUES('blob as string', 2, x'00ff');"
                           "INSERT INTO kv VALUES('Coins', 0, 250);"),
                  SQLITE_OK);
    }
    // Clears errors logged by earlier tests, so the count of four below belongs to this open
    // alone.
    eng::log::resetCounters();
    auto s = openStore(path);
    EXPECT_EQ(s->getInt("Level"), 12);
    EXPECT_EQ(s->getInt("Coins"), 250);
    // Level, Name and Coins; skipped rows do not count as entries.
    EXPECT_EQ(s->entries().size(), 3u);
    ASSERT_EQ(eng::log::errors().size(), 4u);
    for (const char* key : {"unknown type", "too big", "text as int", "blob as string"})
        EXPECT_TRUE(std::any_of(eng::log::errors().begin(), eng::log::errors().end(),
                                [&](const std::string& line) { return line.find(key) != std::string::npos; }))
            << key;
    EXPECT_TRUE(s->movedAsideTo().empty());
    // The skipped rows stay in the file until the game writes those keys.
    s->setInt("too big", 1);
    // The save replaces the skipped row under the same key, so 2^40 gives way to 1.
    ASSERT_TRUE(s->save());
    s.reset();
    EXPECT_EQ(openStore(path)->getInt("too big"), 1);
}

TEST(KeyValueStore, EngineKeepsProgressInMemoryWhenTheStoreIsLocked) {
    TempDir dir;
    const std::string path = dir / "store.sqlite";
    writeHealthyStore(path);
    const std::string before = readText(path);
    RawConnection other(path);
    ASSERT_EQ(other.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM kv WHERE 0;"), SQLITE_OK);
    eng::log::resetCounters();
    EngineConfig cfg;
    cfg.dataDir = dir.path;
    {
        Engine engine(cfg);
        // The engine could not open the file, so this store lives in memory. Its save still
        // returns true, and the game goes on without a special case.
        store().setInt("Level", 40);
        EXPECT_TRUE(store().save());
        EXPECT_EQ(store().getInt("Level"), 40);
    }
    ASSERT_FALSE(eng::log::errors().empty());
    EXPECT_NE(eng::log::errors().back().find("in memory"), std::string::npos) << eng::log::errors().back();
    // Checked after the engine is gone and while the lock is still held, so writes at exit are
    // covered too.
    EXPECT_EQ(readText(path), before);
    for (const std::string& name : filesIn(dir.path))
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
}

// What `iter` the database file alone holds (its log left out), -1 for none: a copy of the file,
// so that no connection of the test's own reads the log.
static int iterInTheDatabaseFile(const TempDir& dir, const std::string& path) {
    fs::copy_file(path, dir / "copy.sqlite", fs::copy_options::overwrite_existing);
    RawConnection copy(dir / "copy.sqlite");
    sqlite3_stmt* q = nullptr;
    int iter = -1;
    if (sqlite3_prepare_v2(copy.db, "SELECT value FROM kv WHERE key = 'iter'", -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
        iter = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    return iter;
}

TEST(KeyValueStore, SavesNeverSyncTheDiskAndTheLogIsFoldedInAndKeptShort) {
    // Saves back to back, in bursts each after the store's thread folded the log in (a save then
    // finds the log wholly folded in, which SQLite starts over from its beginning and whose new
    // header it syncs in that commit unless another connection reads the log), and in bursts that
    // come while it folds.
    struct Case {
        const char* name;
        int bursts, savesPerBurst;
        bool waitForTheFold; // else a pause of 12 ms, just past the store's wait for quiet
    };
    const Case cases[] = {
        {"back to back", 1, 3000, false},
        {"bursts after the log was folded in", 30, 50, true},
        {"bursts while the log is folded in", 60, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "store.sqlite";
        WatchedFileSystem files;
        const int last = c.bursts * c.savesPerBurst - 1;
        {
            auto s = openStore(path);
            const int before = files.syncsHere();
            for (int i = 0; i <= last; ++i) {
                for (int k = 0; k < 10; ++k)
                    s->setString("key" + std::to_string(k), std::string(200, char('a' + (i + k) % 26)));
                s->setInt("iter", i);
                ASSERT_TRUE(s->save());
                if ((i + 1) % c.savesPerBurst != 0 || i == last) continue;
                if (!c.waitForTheFold) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(12));
                    continue;
                }
                // A fold syncs twice (the log, then the database); the log is wholly folded in just after.
                const int synced = files.syncsElsewhere();
                for (int wait = 0; wait < 2000 && files.syncsElsewhere() < synced + 2; ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_EQ(files.syncsHere(), before) << "a save synced the disk";
            // Once the saves stop, the database file alone comes to hold the last one, and the log,
            // more than 1,000 pages long by then, starts over in a file cut back to 4 MiB.
            int folded = -1;
            auto walBytes = [&] { return fs::file_size(path + "-wal"); };
            for (int wait = 0; wait < 1000 && (folded != last || walBytes() > (4u << 20)); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                folded = iterInTheDatabaseFile(dir, path);
            }
            EXPECT_EQ(folded, last) << "the log was not folded into the database";
            EXPECT_LE(walBytes(), 4u << 20) << "the log was not started over and cut back";
        }
        EXPECT_FALSE(fs::exists(path + "-wal")) << "the last connection folds the log in and removes it";
        EXPECT_EQ(openStore(path)->getInt("iter"), last);
    }
}

TEST(KeyValueStore, ReadOnlyStoreLogsOneLineAndKeepsProgressInMemory) {
    TempDir dir;
    const std::string path = dir / "store.sqlite";
    writeHealthyStore(path);
    const std::string before = readText(path);
    WatchedFileSystem files(path);
    eng::log::resetCounters();
    EngineConfig cfg;
    cfg.dataDir = dir.path;
    {
        Engine engine(cfg);
        EXPECT_EQ(store().getInt("Level"), 12); // what the file holds still loads
        for (int i = 0; i < 20; ++i) {
            store().setInt("Level", 13 + i);
            EXPECT_FALSE(store().save());
            engine.frame(0.5);
        }
        EXPECT_EQ(store().getInt("Level"), 32);
        EXPECT_EQ(eng::log::errors().size(), 1u);
        EXPECT_EQ(errorsWith(path + ": save failed"), 1);
    }
    EXPECT_EQ(errorsWith("could not be written and are lost"), 1);
    EXPECT_EQ(readText(path), before);
}

TEST(KeyValueStore, SaveUnderAnotherProgramsLockWaitsInMemoryAndIsRetried) {
    TempDir dir;
    const std::string path = dir / "store.sqlite";
    writeHealthyStore(path);
    eng::log::resetCounters();
    EngineConfig cfg;
    cfg.dataDir = dir.path;
    Engine engine(cfg);
    store().getInt("Level"); // opens the store
    // Another program's write transaction, held across many frames.
    auto other = std::make_unique<RawConnection>(path);
    ASSERT_EQ(other->exec("BEGIN EXCLUSIVE; DELETE FROM kv WHERE 0;"), SQLITE_OK);
    for (int i = 0; i < 20; ++i) {
        store().setInt("Level", 13 + i);
        EXPECT_FALSE(store().save());
        engine.frame(0.5);
    }
    EXPECT_EQ(eng::log::errors().size(), 1u);
    EXPECT_EQ(errorsWith("locked"), 1) << (eng::log::errors().empty() ? "" : eng::log::errors()[0]);
    other->exec("COMMIT");
    other.reset();
    // No save by the game: the waiting one goes through at the end of a frame.
    for (int i = 0; i < 3; ++i)
        engine.frame(0.5);
    RawConnection reader(path);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader.db, "SELECT value FROM kv WHERE key = 'Level'", -1, &q, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 32);
    sqlite3_finalize(q);
    EXPECT_EQ(eng::log::errors().size(), 1u);
}

// The child's writes: iteration i leaves a state that depends on i and on earlier iterations (keys
// written only sometimes, a wipe every seventh save), so a torn save would show.
static void writeIteration(KeyValueStore& s, int i) {
    // For i = 7 the wipe drops every5 left from 5, then iter is 7, k0 to k7 are 70 to 77, f is
    // 3.5, s is seven x's and "7", and odd is 7. At i = 8 odd is deleted again.
    if (i % 7 == 0) s.deleteAll();
    s.setInt("iter", i);
    for (int k = 0; k < 8; ++k)
        s.setInt("k" + std::to_string(k), i * 10 + k);
    s.setFloat("f", float(i) * 0.5f);
    s.setString("s", std::string(size_t(i % 300), 'x') + std::to_string(i));
    if (i % 2)
        s.setInt("odd", i);
    else
        s.deleteKey("odd");
    if (i % 5 == 0) s.setInt("every5", i);
}

TEST(KeyValueStore, KilledWriterAlwaysLeavesTheStateOfACompletedSave) {
    // Killed while saving back to back, and while the store's thread folds the log in and starts it
    // over: the writer saves past the log's start-over length, then in bursts with pauses.
    struct Case {
        const char* name;
        int rounds;
        int backToBack; // saves of a round before its bursts begin; -1: no bursts
        int killWithinUs;
    };
    const Case cases[] = {
        {"saving back to back", 40, -1, 15000},
        {"folding the log in and starting it over", 12, 1100, 150000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "store.sqlite";
        MemoryKeyValueStore model; // the state after `modelIter` saves
        int modelIter = 0;
        Random rng(20240607);
        int lastSeen = 0;
        for (int round = 0; round < c.rounds; ++round) {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(fds[0]);
                SqliteKeyValueStore s;
                std::string error;
                if (s.open(path, SqliteKeyValueStore::OpenMode::Tool, error) !=
                    SqliteKeyValueStore::OpenResult::Opened)
                    _exit(3);
                const int first = s.getInt("iter") + 1;
                for (int i = first;; ++i) {
                    writeIteration(s, i);
                    if (!s.save()) _exit(4);
                    // Told only after the save returned: the parent may see one save fewer than happened.
                    if (write(fds[1], &i, sizeof i) != sizeof i) _exit(5);
                    // Bursts of five, each after a pause in which the store's thread works on the log.
                    if (c.backToBack >= 0 && i - first >= c.backToBack && i % 5 == 0) usleep(12000);
                }
            }
            close(fds[1]);
            // The kill comes at a random moment after the writer's first save of this round (and
            // after its saves back to back), so a loaded machine cannot turn rounds into kills before
            // the loop began.
            int reported = lastSeen, n = 0;
            while (read(fds[0], &n, sizeof n) == sizeof n) {
                reported = n;
                if (n > lastSeen + c.backToBack) break;
            }
            usleep(useconds_t(rng.range(0, c.killWithinUs)));
            kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status))
                << "the writer stopped by itself with status " << WEXITSTATUS(status);
            while (read(fds[0], &n, sizeof n) == sizeof n)
                reported = n;
            close(fds[0]);
            ASSERT_GT(reported, lastSeen) << "the writer never completed a save";

            auto s = openStore(path); // Opened: it passed its integrity check without recovery
            int iter = s->getInt("iter");
            ASSERT_GE(iter, reported) << "a completed save was lost";
            ASSERT_LE(iter, reported + 1) << "the store is ahead of what the writer could have saved";
            while (modelIter < iter)
                writeIteration(model, ++modelIter);
            ASSERT_EQ(s->entries(), model.entries())
                << "the file holds no completed save's state at iteration " << iter;
            lastSeen = iter;
        }
        for (auto& e : fs::directory_iterator(dir.path))
            EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    }
}

TEST(KeyValueStore, EngineWithDataDirSavesAtCleanExitAndReportsContents) {
    TempDir dir;
    EngineConfig cfg;
    cfg.dataDir = dir.path;
    {
        Engine engine(cfg);
        store().setInt("Level", 4);
        store().setFloat("Volume", 0.1f);
        store().setString("GDPRSET", "OK");
        nlohmann::ordered_json report;
        for (auto& [name, write] : engine.reportSections())
            if (name == "store") write(report);
        // Keys come out sorted, not in the order written. The float prints as 0.1 and not as its
        // longer double expansion.
        EXPECT_EQ(report.dump(), R"({"GDPRSET":"OK","Level":4,"Volume":0.1})");
    } // no save() by the game: the exit keeps it
    EXPECT_TRUE(fs::exists(dir / "store.sqlite"));
    // The first engine has been destroyed by now, so these values can come from the file alone.
    Engine engine(cfg);
    EXPECT_EQ(store().getInt("Level"), 4);
    EXPECT_EQ(store().getString("GDPRSET"), "OK");
}

TEST(KeyValueStore, EngineWithoutDataDirWritesNothing) {
    TempDir dir;
    fs::path before = fs::current_path();
    // Working inside the empty directory makes a file written to a relative path show up in the
    // final check.
    fs::current_path(dir.path);
    {
        Engine engine(EngineConfig{});
        store().setInt("Level", 2);
        EXPECT_TRUE(store().save());
        eventAnalytics().reportEvent("e", EventParams().add("a", 1));
        eventAnalytics().flush();
        for (int i = 0; i < 3; ++i)
            engine.frame(1.0 / 60);
    }
    // Restored after the engine is destroyed, so writes at exit are caught, and before the
    // temporary directory goes away.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(dir.path));
}
