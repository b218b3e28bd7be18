// SQLite backend of the saved progress.
//
// Durability: the file is in WAL mode with synchronous=NORMAL. A commit appends its pages to the
// write-ahead log and returns without an fsync; the log is synced only when it is checkpointed into
// the database. Every commit is still atomic: a reader (the next launch) replays only whole
// transactions from the log, so a killed process or a crashed game always leaves the state of some
// completed save, and because the log's writes are already in the OS page cache once the commit
// returns, a killed process loses nothing. What synchronous=NORMAL gives up is the last few saves on
// a power cut or kernel crash before the next checkpoint: the file then rolls back to an earlier
// completed save, never to a half-written one. That is the right trade for progress saved on every
// change: a full sync per commit costs milliseconds (far more on phones), which would stall frames.
//
// No save syncs the disk. SQLite syncs in two places here: a checkpoint (the log, then the
// database), and the first commit after the log starts over from its beginning (the log's new
// header, so that a power cut cannot leave the old header in front of newer frames, whose old
// transactions would then be replayed over the database). Both run on a thread of the store's own,
// with connections of its own, once the saves have paused for kQuiet (the game saves in bursts
// within a frame, seconds apart):
// - after every burst it folds the log into the database with a passive checkpoint, which takes no
//   lock a save needs;
// - a second connection of the thread always holds a read transaction open. SQLite starts the log
//   over only when no other connection reads from it, so the commits of the game's saves only ever
//   append to it;
// - once the log holds kLogFrames, all folded in, the thread starts it over itself with a commit of
//   its own, rewriting one page as it was. A save that comes meanwhile waits for it (a disk sync);
//   the pause before makes that rare. The file is then cut back to kLogLimit and the log goes round
//   in it without growing.
// Saves that never pause grow the log until they do. Only that thread checkpoints and starts the
// log over, one after the other, so no checkpoint runs while a commit starts the log over: SQLite
// before 3.51.3 could then lose frames (its WAL-reset bug).
#include "engine/services/sqlite_store.h"
#include "engine/core/log.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <filesystem>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace fs = std::filesystem;

namespace eng {

using Clock = std::chrono::steady_clock;

// How long the saves pause before the log is folded in: longer than a burst of saves takes.
constexpr auto kQuiet = std::chrono::milliseconds(10);
// A log this long (in frames: pages with their headers), all folded in, starts over; SQLite's own
// checkpoint length.
constexpr int kLogFrames = 1000;
// The length the log's file is cut back to when it starts over: 1,000 frames of the store's 4 KiB
// pages fit, so a log going round in it never makes it grow.
constexpr int kLogLimit = 4 << 20;

// Runs one statement that returns no rows or whose rows do not matter.
static bool runSql(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Commits the database's first page written again as it is: the smallest commit there is. A log
// wholly folded in and read by no other connection starts over at it, its new header synced here.
static void commitUnchanged(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    bool ok = runSql(db, "BEGIN IMMEDIATE");
    int version = 0;
    if (ok && (ok = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
                    sqlite3_step(s) == SQLITE_ROW))
        version = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    if (ok) ok = runSql(db, ("PRAGMA user_version = " + std::to_string(version)).c_str()) && runSql(db, "COMMIT");
    if (!sqlite3_get_autocommit(db)) runSql(db, "ROLLBACK");
}

// The thread that folds the log into the database and starts it over, with two connections of its
// own to the file: one that checkpoints and commits, one that holds a read transaction open.
class Checkpointer {
public:
    Checkpointer(sqlite3* writer, sqlite3* reader) : m_db(writer), m_reader(reader) {
        // Checkpoints are this thread's alone, and a log that starts over is cut back to kLogLimit.
        // Its commits, which change nothing, need no sync of their own.
        sqlite3_wal_autocheckpoint(m_db, 0);
        runSql(m_db, ("PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit = " + std::to_string(kLogLimit)).c_str());
        // A log that is empty (the last run closed the store) starts here, at the opening, not in
        // the first save; one left by a crash gets a frame more.
        commitUnchanged(m_db);
        pin();
        m_thread = std::thread([this] { loop(); });
    }
    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
        sqlite3_close_v2(m_reader);
        // The last connection to close checkpoints the log into the database and removes it.
        sqlite3_close_v2(m_db);
    }
    // Held by each save for its transaction, and by the log's start-over.
    std::mutex& writing() { return m_writing; }
    // The game connection's commit hook: a save committed. Only the first save after a fold takes
    // the thread's lock, for an instant, so that the wake-up cannot come between the thread's look at
    // m_pending and its wait: a save that found the lock held would wait for the thread's turn.
    static int committed(void* self, sqlite3*, const char*, int) {
        auto& c = *static_cast<Checkpointer*>(self);
        c.m_lastCommit = Clock::now();
        if (!c.m_pending.exchange(true)) {
            { std::lock_guard<std::mutex> lock(c.m_mutex); }
            c.m_wake.notify_one();
        }
        return SQLITE_OK;
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            if (m_stop) return;
            const Clock::time_point quietFrom = m_lastCommit.load() + kQuiet;
            if (Clock::now() < quietFrom) {
                m_wake.wait_until(lock, quietFrom);
                continue;
            }
            m_pending = false;
            lock.unlock();
            fold();
            lock.lock();
        }
    }

    // Passive: copies what it can without waiting for any connection; a busy file is folded in after
    // the next burst of saves.
    bool checkpoint(int& frames, int& folded) {
        return sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &folded) == SQLITE_OK;
    }
    void fold() {
        int frames = -1, folded = -1;
        if (!checkpoint(frames, folded)) return;
        // The read held open stops the checkpoint at the frame where that read began, before the
        // saves since: the read moves to the log's end and the checkpoint goes on. Meanwhile the
        // saves' frames are not folded in, so no save can start the log over while no read is held.
        if (folded < frames) {
            unpin();
            pin();
            if (!checkpoint(frames, folded)) return;
        }
        if (frames >= kLogFrames && folded == frames) startOver();
    }
    // A save that has begun ends first; one that comes meanwhile waits.
    void startOver() {
        std::lock_guard<std::mutex> lock(m_writing);
        unpin();
        commitUnchanged(m_db);
        pin();
    }
    void pin() { runSql(m_reader, "BEGIN; PRAGMA schema_version"); }
    void unpin() {
        if (!sqlite3_get_autocommit(m_reader)) runSql(m_reader, "COMMIT");
    }

    sqlite3* m_db;
    sqlite3* m_reader;
    std::mutex m_writing;
    std::mutex m_mutex; // guards m_stop and the wait for m_pending
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_pending{false}; // saves committed since the last fold
    std::atomic<Clock::time_point> m_lastCommit{};
    std::thread m_thread;
};

struct SqliteKeyValueStore::Db {
    sqlite3* db = nullptr;
    std::unique_ptr<Checkpointer> checkpointer;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ~Db() {
        for (sqlite3_stmt* s : {begin, commit, rollback, upsert, remove, removeAll})
            sqlite3_finalize(s);
        // The last connection checkpoints the log into the database and removes it: the
        // checkpointer's, which closes after this one.
        if (db) sqlite3_close_v2(db);
    }
    // Starts the checkpointer on connections of its own; without them the game connection
    // checkpoints by itself as SQLite does by default. So it does where SQLite is built without
    // threads (the browser build, whose file lives in memory and whose syncs cost nothing).
    void startCheckpointer(const std::string& path) {
        if (!sqlite3_threadsafe()) return;
        sqlite3* writer = nullptr;
        sqlite3* reader = nullptr;
        if (sqlite3_open_v2(path.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(writer);
            sqlite3_close_v2(reader);
            return;
        }
        checkpointer = std::make_unique<Checkpointer>(writer, reader);
        sqlite3_wal_hook(db, &Checkpointer::committed, checkpointer.get());
    }
    std::string message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
    bool exec(const char* sql, std::string& error) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
        error = msg ? msg : message();
        sqlite3_free(msg);
        return false;
    }
    bool prepare(const char* sql, sqlite3_stmt** out, std::string& error) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK)
            return true;
        error = message();
        return false;
    }
    // Runs a statement that returns no rows and resets it for its next use.
    bool step(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    }
};

SqliteKeyValueStore::SqliteKeyValueStore() = default;
SqliteKeyValueStore::~SqliteKeyValueStore() = default;

bool SqliteKeyValueStore::isOpen() const { return m_db != nullptr; }

static std::string utcStamp() {
    std::time_t t = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", std::gmtime(&t));
    return buf;
}

// How an opened file turned out. Only a file SQLite itself calls damaged may be moved aside: a store
// that is busy (another game on the same data directory) or that the disk refuses (a log path taken by
// a directory, a full or read-only disk) holds healthy progress that a later run can still read.
enum class Health { Healthy, Damaged, Unavailable };

static Health healthOf(sqlite3* db) {
    int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? Health::Damaged : Health::Unavailable;
}

static const char* sqliteTypeName(int type) {
    switch (type) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "a blob";
    default: return "null";
    }
}

// One saved row as a value; false with the reason when the row is not one the store writes.
static bool rowValue(sqlite3_stmt* s, KeyValueStore::Value& out, std::string& why) {
    int type = sqlite3_column_int(s, 1);
    int stored = sqlite3_column_type(s, 2);
    if (type == int(KeyValueStore::Type::Int) && stored == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(s, 2);
        if (v < INT32_MIN || v > INT32_MAX) {
            why = "int " + std::to_string(v) + " out of range";
            return false;
        }
        out = int32_t(v);
    } else if (type == int(KeyValueStore::Type::Float) &&
               (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
        out = float(sqlite3_column_double(s, 2));
    } else if (type == int(KeyValueStore::Type::String) && stored == SQLITE_TEXT) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        out = std::string(t ? t : "", size_t(sqlite3_column_bytes(s, 2)));
    } else {
        why = "type " + std::to_string(type) + " holding " + sqliteTypeName(stored);
        return false;
    }
    return true;
}

// Checks and loads an opened file; with the reason when it is not a store that can be used. A row the
// store would never write (an unknown type, an int out of range) is skipped and logged: one bad row
// must not cost the rest of the progress.
static Health checkAndLoad(sqlite3* db, const std::string& path,
                           std::map<std::string, KeyValueStore::Value>& out, std::string& error) {
    sqlite3_stmt* s = nullptr;
    auto fail = [&](Health health, const std::string& why) {
        error = why;
        sqlite3_finalize(s);
        return health;
    };
    auto failed = [&] { return fail(healthOf(db), sqlite3_errmsg(db)); };
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK) return failed();
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) return failed();
    const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (!verdict || std::string(verdict) != "ok")
        return fail(Health::Damaged, std::string("integrity check: ") + (verdict ? verdict : "no verdict"));
    sqlite3_finalize(s);
    s = nullptr;

    // A cut file passes the integrity check when the cut stays inside the last page, whose missing
    // bytes SQLite reads as zeros: the values there would load changed without a word.
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) != SQLITE_OK) return failed();
    if (sqlite3_step(s) != SQLITE_ROW) return failed();
    const sqlite3_int64 pageSize = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    s = nullptr;
    std::error_code ec;
    const auto size = std::uintmax_t(fs::file_size(path, ec));
    if (!ec && pageSize > 0 && size % std::uintmax_t(pageSize) != 0)
        return fail(Health::Damaged, "its size, " + std::to_string(size) + " bytes, is not a whole number of " +
                                         std::to_string(pageSize) + "-byte pages");

    char* msg = nullptr;
    const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                        "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL,"
                        " type INTEGER NOT NULL, value) WITHOUT ROWID;";
    if (sqlite3_exec(db, setup, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string why = msg ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        return fail(healthOf(db), why);
    }

    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &s, nullptr) != SQLITE_OK)
        return failed();
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key = k ? std::string(k, size_t(sqlite3_column_bytes(s, 0))) : std::string();
        KeyValueStore::Value value;
        std::string why;
        if (rowValue(s, value, why))
            out[key] = std::move(value);
        else
            log::error("store: %s: key '%s' skipped: %s", path.c_str(), key.c_str(), why.c_str());
    }
    if (rc != SQLITE_DONE) return failed();
    sqlite3_finalize(s);
    return Health::Healthy;
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::open(const std::string& path, OpenMode mode,
                                                          std::string& error, int busyWaitMs) {
    m_db.reset();
    values().clear();
    m_dirty.clear();
    m_clearAll = false;
    m_refusals = 0;
    m_path = path;
    m_movedAside.clear();

    std::error_code ec;
    auto db = std::make_unique<Db>();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string why;
    std::map<std::string, Value> loaded;
    Health health = Health::Unavailable;
    if (sqlite3_open_v2(path.c_str(), &db->db, flags, nullptr) != SQLITE_OK) {
        why = db->message();
    } else {
        // Another process (a second game, the store tool) may hold the lock for a while.
        sqlite3_busy_timeout(db->db, busyWaitMs);
        health = checkAndLoad(db->db, path, loaded, why);
    }
    if (health == Health::Healthy &&
        !(db->prepare("BEGIN IMMEDIATE", &db->begin, why) && db->prepare("COMMIT", &db->commit, why) &&
          db->prepare("ROLLBACK", &db->rollback, why) &&
          db->prepare("INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", &db->upsert, why) &&
          db->prepare("DELETE FROM kv WHERE key = ?1", &db->remove, why) &&
          db->prepare("DELETE FROM kv", &db->removeAll, why)))
        health = healthOf(db->db);
    if (health == Health::Healthy) {
        // A save runs inside a frame: it never waits for another writer; its changes stay pending.
        sqlite3_busy_timeout(db->db, 0);
        db->startCheckpointer(path);
        m_db = std::move(db);
        values() = std::move(loaded);
        return OpenResult::Opened;
    }
    db.reset();
    error = path + ": " + why;
    // Nothing to move aside when there is no file (an unwritable or missing directory), and a file
    // that is only unavailable stays as it is.
    if (mode != OpenMode::Game || health != Health::Damaged || !fs::exists(path, ec))
        return OpenResult::Failed;

    // Move the damaged file aside with its log (a stale log must never be replayed into a new file).
    std::string aside = path + ".corrupt-" + utcStamp();
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = path + ".corrupt-" + utcStamp() + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        error += "; it could not be moved aside: " + ec.message();
        return OpenResult::Failed;
    }
    if (fs::exists(path + "-wal", ec)) fs::rename(path + "-wal", aside + "-wal", ec);
    fs::remove(path + "-shm", ec);
    log::error("store: %s; moved it aside to %s and starting with an empty store", error.c_str(),
               aside.c_str());
    std::string again;
    if (open(path, OpenMode::Tool, again, busyWaitMs) != OpenResult::Opened) {
        error += "; a new store could not be created: " + again;
        return OpenResult::Failed;
    }
    m_movedAside = aside;
    return OpenResult::Recovered;
}

bool SqliteKeyValueStore::save() { return save(0); }

bool SqliteKeyValueStore::save(int busyWaitMs) {
    if (!m_db) return false;
    if (!dirty()) return true;
    Db& d = *m_db;
    if (busyWaitMs > 0) sqlite3_busy_timeout(d.db, busyWaitMs);
    auto bindValue = [&](const std::string& key, const Value& v) {
        sqlite3_bind_text(d.upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(d.upsert, 2, int(v.index()));
        if (auto* i = std::get_if<int32_t>(&v))
            sqlite3_bind_int(d.upsert, 3, *i);
        else if (auto* f = std::get_if<float>(&v))
            sqlite3_bind_double(d.upsert, 3, double(*f));
        else {
            const std::string& s = std::get<std::string>(v);
            sqlite3_bind_text(d.upsert, 3, s.data(), int(s.size()), SQLITE_STATIC);
        }
        return d.step(d.upsert);
    };

    std::unique_lock<std::mutex> writing;
    if (d.checkpointer) writing = std::unique_lock<std::mutex>(d.checkpointer->writing());
    bool ok = d.step(d.begin);
    if (ok && m_clearAll) {
        ok = d.step(d.removeAll);
        for (auto it = entries().begin(); ok && it != entries().end(); ++it)
            ok = bindValue(it->first, it->second);
    } else {
        for (auto it = m_dirty.begin(); ok && it != m_dirty.end(); ++it) {
            if (const Value* v = find(*it)) {
                ok = bindValue(*it, *v);
            } else {
                sqlite3_bind_text(d.remove, 1, it->data(), int(it->size()), SQLITE_STATIC);
                ok = d.step(d.remove);
            }
        }
    }
    if (ok) ok = d.step(d.commit);
    if (busyWaitMs > 0) sqlite3_busy_timeout(d.db, 0);
    if (!ok) {
        // A refusal repeats at every save until its cause goes (a lock held for minutes, a read-only
        // disk): its first line says it all.
        int code = sqlite3_errcode(d.db) & 0xff;
        if (m_refusalsLogged.insert(code).second)
            log::error("store: %s: save failed: %s; the changes stay in memory and are saved once the "
                       "file takes them",
                       m_path.c_str(), d.message().c_str());
        if (!sqlite3_get_autocommit(d.db)) d.step(d.rollback);
        ++m_refusals;
        return false;
    }
    if (m_refusals > 0)
        log::info("store: %s: saved again after %d refused saves", m_path.c_str(), m_refusals);
    m_refusals = 0;
    m_dirty.clear();
    m_clearAll = false;
#ifdef __EMSCRIPTEN__
    // In a browser the file lives in memory until the page copies the data folder to IndexedDB.
    EM_ASM(if (Module.persistData) Module.persistData(););
#endif
    return true;
}

} // namespace eng
