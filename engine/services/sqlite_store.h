#pragma once
// The saved progress on disk: one SQLite file (store.sqlite of the data directory).
//
// save() writes the keys changed since the last save in one transaction, so after a crash or a kill
// at any instant the file holds the state of one completed save. A file SQLite reports as not a
// database or corrupt (its integrity check included), or one whose size is not a whole number of
// pages (a cut file, whose missing bytes SQLite would read as zeros), is moved aside
// (store.sqlite.corrupt-<timestamp>) and the store starts empty. A file that is only unavailable
// (locked by another process past the wait, or refused by the disk) is left exactly as it is. A row
// the store never writes (an unknown type, an int out of range) is skipped and logged; the other rows
// load.
//
// Saves run in the frame, so they never wait for another program: a save the file refuses (locked by
// another program, read-only, full) keeps its changes in memory for the next save, and each kind of
// refusal is logged once per store. No save syncs the disk: a thread of the store's own, with
// connections of its own, folds the write-ahead log into the database file when the saves pause,
// and starts the log over from its beginning once it is long (where SQLite is built with threads;
// the browser's in-memory file keeps a rollback journal, its syncs costing nothing).
#include "engine/services/key_value_store.h"
#include <memory>
#include <set>
#include <string>

namespace eng {

class SqliteKeyValueStore : public KeyValueStore {
public:
    enum class OpenMode {
        Game, // create when missing; move a damaged file aside and start empty
        Tool, // create when missing; a damaged file is an error and stays untouched
    };
    enum class OpenResult {
        Opened,    // an existing file passed its checks, or a new one was created
        Recovered, // Game: the file was damaged and moved aside; the store is empty
        Failed,    // the store is empty and not backed by a file (error says why); the file is untouched
    };

    SqliteKeyValueStore();
    ~SqliteKeyValueStore() override;

    // Waits up to busyWaitMs for another process's lock before giving up.
    OpenResult open(const std::string& path, OpenMode mode, std::string& error, int busyWaitMs = 2000);
    bool isOpen() const;
    const std::string& path() const { return m_path; }
    // Where a damaged file went (Recovered only).
    const std::string& movedAsideTo() const { return m_movedAside; }

    // Without an open file the changes stay in memory and save() reports false. Never waits for
    // another program's lock.
    bool save() override;
    // A save that waits up to busyWaitMs for another program's lock (the clean exit's).
    bool save(int busyWaitMs);
    // Unsaved changes exist.
    bool dirty() const { return m_clearAll || !m_dirty.empty(); }
    // The last save was refused; its changes wait in memory for the next one.
    bool waiting() const { return m_refusals > 0; }

protected:
    void changed(const std::string& key) override { m_dirty.insert(key); }
    void clearedAll() override {
        m_clearAll = true;
        m_dirty.clear();
    }

private:
    struct Db;
    std::unique_ptr<Db> m_db;
    std::string m_path, m_movedAside;
    std::set<std::string> m_dirty;
    bool m_clearAll = false;
    int m_refusals = 0;             // saves refused in a row
    std::set<int> m_refusalsLogged; // SQLite's primary result codes already logged
};

} // namespace eng
