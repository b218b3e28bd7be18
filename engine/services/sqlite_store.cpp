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
// Checkpoints, which do sync (two fsyncs, tens of milliseconds on a busy disk), are what could still
// land inside a save. The engine asks for one at every scene load (checkpoint()), a frame that already
// stalls behind a fade, so the log stays far below SQLite's automatic limit of 1000 pages and a save
// only pays for one when the game saves hundreds of times without loading a scene.
#include "engine/services/sqlite_store.h"
#include "engine/core/log.h"
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace eng {

struct SqliteKeyValueStore::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ~Db() {
        for (sqlite3_stmt* s : {begin, commit, rollback, upsert, remove, removeAll})
            sqlite3_finalize(s);
        // The last connection checkpoints the log into the database and removes it.
        if (db) sqlite3_close_v2(db);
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

// Checks and loads an opened file; false with the reason when it is not a healthy store.
static bool checkAndLoad(sqlite3* db, std::map<std::string, KeyValueStore::Value>& out, std::string& error) {
    sqlite3_stmt* s = nullptr;
    auto fail = [&](const std::string& why) {
        error = why;
        sqlite3_finalize(s);
        return false;
    };
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) return fail(sqlite3_errmsg(db));
    std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (verdict != "ok") return fail("integrity check: " + verdict);
    sqlite3_finalize(s);
    s = nullptr;

    char* msg = nullptr;
    const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                        "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL,"
                        " type INTEGER NOT NULL, value) WITHOUT ROWID;";
    if (sqlite3_exec(db, setup, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string why = msg ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        return fail(why);
    }

    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &s, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key = k ? std::string(k, size_t(sqlite3_column_bytes(s, 0))) : std::string();
        int type = sqlite3_column_int(s, 1);
        int stored = sqlite3_column_type(s, 2);
        if (type == int(KeyValueStore::Type::Int) && stored == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v < INT32_MIN || v > INT32_MAX) return fail("key '" + key + "': int out of range");
            out[key] = int32_t(v);
        } else if (type == int(KeyValueStore::Type::Float) &&
                   (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
            out[key] = float(sqlite3_column_double(s, 2));
        } else if (type == int(KeyValueStore::Type::String) && stored == SQLITE_TEXT) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            out[key] = std::string(t ? t : "", size_t(sqlite3_column_bytes(s, 2)));
        } else {
            return fail("key '" + key + "': a row of an unknown type");
        }
    }
    if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    return true;
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::open(const std::string& path, OpenMode mode,
                                                          std::string& error) {
    m_db.reset();
    values().clear();
    m_dirty.clear();
    m_clearAll = false;
    m_path = path;
    m_movedAside.clear();

    std::error_code ec;
    auto db = std::make_unique<Db>();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string why;
    std::map<std::string, Value> loaded;
    bool ok = sqlite3_open_v2(path.c_str(), &db->db, flags, nullptr) == SQLITE_OK;
    if (!ok) why = db->message();
    if (ok) {
        // Another process (the store tool) may hold the write lock for a moment.
        sqlite3_busy_timeout(db->db, 250);
        ok = checkAndLoad(db->db, loaded, why);
    }
    if (ok) {
        ok =
            db->prepare("BEGIN IMMEDIATE", &db->begin, why) && db->prepare("COMMIT", &db->commit, why) &&
            db->prepare("ROLLBACK", &db->rollback, why) &&
            db->prepare("INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", &db->upsert, why) &&
            db->prepare("DELETE FROM kv WHERE key = ?1", &db->remove, why) &&
            db->prepare("DELETE FROM kv", &db->removeAll, why);
    }
    if (ok) {
        m_db = std::move(db);
        values() = std::move(loaded);
        return OpenResult::Opened;
    }
    db.reset();
    error = path + ": " + why;
    // Nothing to move aside when there is no file (an unwritable or missing directory).
    if (mode != OpenMode::Game || !fs::exists(path, ec)) return OpenResult::Failed;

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
    if (open(path, OpenMode::Tool, again) != OpenResult::Opened) {
        error += "; a new store could not be created: " + again;
        return OpenResult::Failed;
    }
    m_movedAside = aside;
    return OpenResult::Recovered;
}

void SqliteKeyValueStore::checkpoint() {
    // Passive: copies what it can without waiting for another connection (the store tool).
    if (m_db) sqlite3_wal_checkpoint_v2(m_db->db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool SqliteKeyValueStore::save() {
    if (!m_db) return false;
    if (!dirty()) return true;
    Db& d = *m_db;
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
    if (!ok) {
        log::error("store: %s: save failed: %s", m_path.c_str(), d.message().c_str());
        if (!sqlite3_get_autocommit(d.db)) d.step(d.rollback);
        return false;
    }
    m_dirty.clear();
    m_clearAll = false;
    return true;
}

} // namespace eng
