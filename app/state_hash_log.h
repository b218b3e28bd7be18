#pragma once
// `--state-hash FILE`: after every frame, one line of the run's state hashes, so two runs of the
// same content, seed and input can be compared line by line (`cmp`, `diff`) and the first line
// that differs names the frame and the side that parted first:
//   <frame> random=<hex> bodies=<hex> poses=<hex> game=<hex>
// (random: the generator and the clock; bodies: simulated bodies and character controllers; poses:
// every live component's object; game: the level's flow, fighters and throwables). The report
// gains "stateHash", one hash of all the lines.
#include "engine/core/state_hash.h"
#include <cstdio>
#include <string>

namespace eng {
class Engine;
}

class StateHashLog {
public:
    StateHashLog() = default;
    ~StateHashLog();
    StateHashLog(const StateHashLog&) = delete;
    StateHashLog& operator=(const StateHashLog&) = delete;

    bool open(const std::string& path);
    bool isOpen() const { return m_file != nullptr; }
    // Appends the line of the frame just run.
    void record(eng::Engine& engine);
    // Closes the file; false when it could not all be written.
    bool close();
    std::string sequenceHash() const;

private:
    std::FILE* m_file = nullptr;
    bool m_failed = false;
    eng::StateHash m_sequence;
};
