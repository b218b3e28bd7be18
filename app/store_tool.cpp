/*
 * Lists, reads and edits the saved values from the command line, one command per run. The words
 * are checked in full before the disk is touched, so a malformed command never creates or changes
 * a store. After opening, `list` and `get` print and return, while the three editing commands
 * share one save at the end.
 */
#include "store_tool.h"
#include "engine/core/utf8.h"
#include "engine/services/sqlite_store.h"
#include "player_options.h"
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using eng::KeyValueStore;
using eng::SqliteKeyValueStore;

const char* storeToolUsage() {
    return "usage: tossbrawl store list|get KEY|set KEY int|float|string VALUE|delete KEY|clear "
           "[--data-dir DIR]";
}

// For commands of the wrong shape, where the usage line helps; bad() is for well-formed commands
// with a wrong word in them. Both return the exit status, so callers can return the call itself.
static int usage(const std::string& why) {
    std::fprintf(stderr, "tossbrawl store: %s (%s)\n", why.c_str(), storeToolUsage());
    return 2;
}

static int bad(const std::string& why) {
    std::fprintf(stderr, "tossbrawl store: %s\n", why.c_str());
    return 2;
}

// Keys are any UTF-8 text without control characters (they would break the list's lines).
static bool validKey(const std::string& key, std::string& why) {
    if (key.empty()) {
        why = "a key cannot be empty";
        return false;
    }
    if (!eng::isValidUtf8(key)) {
        why = "a key must be valid UTF-8 text";
        return false;
    }
    // Unsigned matters: as signed chars, the bytes of non-ASCII letters would be negative and fail
    // the < 0x20 test.
    for (unsigned char c : key)
        if (c < 0x20 || c == 0x7f) {
            why = "key '" + key + "' holds a control character";
            return false;
        }
    return true;
}

int runStoreTool(std::string dataDir, const std::vector<std::string>& words) {
    if (words.empty()) return usage("give a command");
    if (dataDir.empty()) dataDir = defaultDataDir();
    const std::string& cmd = words[0];
    // Counts the command word too, so "set coins int 5" is 4; 0 marks an unknown command. The
    // message below subtracts one to speak of arguments only.
    size_t want = cmd == "list" || cmd == "clear"   ? 1
                  : cmd == "get" || cmd == "delete" ? 2
                  : cmd == "set"                    ? 4
                                                    : 0;
    if (want == 0) return usage("unknown command '" + cmd + "'");
    if (words.size() != want)
        return usage("'" + cmd + "' takes " + std::to_string(want - 1) + " argument(s), not " +
                     std::to_string(words.size() - 1));

    std::string why;
    if (want >= 2 && !validKey(words[1], why)) return bad(why);
    KeyValueStore::Type type = KeyValueStore::Type::Int;
    KeyValueStore::Value value;
    if (cmd == "set") {
        // The type comes first because it decides how the value's text is read.
        if (!eng::parseStoreType(words[2], type))
            return bad("unknown type '" + words[2] + "' (use int, float or string)");
        if (!eng::parseStoreValue(type, words[3], value, why))
            return bad("value for " + words[2] + " key '" + words[1] + "': " + why);
    }

    std::string path = dataDir + "/store.sqlite";
    std::error_code ec;
    if (fs::exists(dataDir, ec) && !fs::is_directory(dataDir, ec)) return bad(dataDir + " is not a directory");
    SqliteKeyValueStore store;
    // Only `set` creates a store; the other commands read a missing one as empty.
    bool exists = fs::exists(path, ec);
    // When this is skipped the store stays closed, so `list` prints nothing and `get` finds no
    // key.
    if (exists || cmd == "set") {
        if (!exists) fs::create_directories(dataDir, ec);
        if (store.open(path, SqliteKeyValueStore::OpenMode::Tool, why) !=
            SqliteKeyValueStore::OpenResult::Opened) {
            std::fprintf(stderr, "tossbrawl store: %s\n", why.c_str());
            return 1;
        }
    }

    if (cmd == "list") {
        // The cast relies on KeyValueStore::Type listing its types in the same order as the
        // alternatives of Value.
        for (auto& [k, v] : store.entries())
            std::printf("%s\t%s\t%s\n", k.c_str(), eng::storeTypeName(KeyValueStore::Type(v.index())),
                        eng::storeValueText(v).c_str());
        return 0;
    }
    if (cmd == "get") {
        const KeyValueStore::Value* v = store.find(words[1]);
        if (!v) return bad("no key '" + words[1] + "' in " + path);
        std::printf("%s\n", eng::storeValueText(*v).c_str());
        return 0;
    }
    // Checked up front so that deleting an absent key exits with 2 instead of passing as a
    // success.
    if (cmd == "delete" && !store.hasKey(words[1])) return bad("no key '" + words[1] + "' in " + path);
    // Clearing a store that does not exist is already done, and returning here avoids saving
    // through a closed one.
    if (cmd == "clear" && !store.isOpen()) return 0;

    if (cmd == "set")
        store.set(words[1], value);
    else if (cmd == "delete")
        store.deleteKey(words[1]);
    else
        store.deleteAll();
    // Reached only by the editing commands, with the store open; success is reported only once the
    // save has worked.
    if (!store.save()) {
        std::fprintf(stderr, "tossbrawl store: %s: the change could not be saved\n", path.c_str());
        return 1;
    }
    return 0;
}
