/*
 * Writes a line of state hashes for each recorded frame and folds the same four values into one
 * running hash for the whole sequence.
 */
#include "state_hash_log.h"
#include "engine/loop/engine.h"
#include "engine/loop/world_state_hash.h"
#include "game/autoplay/game_state_hash.h"
#include <cinttypes>

StateHashLog::~StateHashLog() { close(); }

bool StateHashLog::open(const std::string& path) {
    close();
    m_file = std::fopen(path.c_str(), "w");
    m_failed = false;
    return m_file != nullptr;
}

void StateHashLog::record(eng::Engine& engine) {
    // Without an open file, nothing enters the running hash either.
    if (!m_file) return;
    const eng::WorldStateHash w = eng::hashWorldState(engine);
    const uint64_t game = tb::hashGameState();
    for (uint64_t part : {w.random, w.bodies, w.poses, game})
        m_sequence.addInt(int64_t(part));
    if (std::fprintf(m_file,
                     "%" PRIu64 " random=%016" PRIx64 " bodies=%016" PRIx64 " poses=%016" PRIx64
                     " game=%016" PRIx64 "\n",
                     engine.time.frameCount, w.random, w.bodies, w.poses, game) < 0)
        m_failed = true;
}

bool StateHashLog::close() {
    // Repeated calls, such as the destructor's, return the earlier result.
    if (!m_file) return !m_failed;
    // Closing flushes buffered text, so a full disk may only show here.
    if (std::fclose(m_file) != 0) m_failed = true;
    m_file = nullptr;
    return !m_failed;
}

std::string StateHashLog::sequenceHash() const {
    // Sixteen hex digits plus the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, m_sequence.value());
    return text;
}
