/*
 * Creates a uniquely named directory under /tmp with a starting layers.json, lets a test add files
 * to it, and deletes the whole tree on destruction.
 */
#pragma once
// A throw-away content directory for loader and scene tests.
#include "engine/loop/engine.h"
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

struct TempContent {
    std::filesystem::path dir;
    TempContent() {
        // mkdtemp overwrites the X characters in place, so this must be a writable array.
        char tmpl[] = "/tmp/tb-content-XXXXXX";
        dir = mkdtemp(tmpl);
        write("layers.json", R"({"layers": {"0": "Default", "8": "Character"}})");
    }
    ~TempContent() { std::filesystem::remove_all(dir); }
    void write(const std::string& rel, const std::string& text) const {
        auto p = dir / rel;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the text is flushed before
        // write returns.
        std::ofstream(p) << text;
    }
    std::string path() const { return dir.string(); }
    eng::EngineConfig config() const {
        eng::EngineConfig c;
        c.contentDir = path();
        return c;
    }
};
