#include "game/core/game_run.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"

namespace tb {

std::vector<GameRun::Slot>& GameRun::slots() {
    static std::vector<Slot> all; // filled while the program starts, before any run
    return all;
}

size_t GameRun::addSlot(Slot slot) {
    ENG_ASSERT(
        !s_current,
        "a run member is declared while a run is going: declare PerRun values at namespace or class scope");
    slots().push_back(slot);
    return slots().size() - 1;
}

GameRun::GameRun() {
    m_members.reserve(slots().size());
    for (const Slot& s : slots())
        m_members.push_back(s.make(s.declaration));
}

GameRun::~GameRun() {
    if (s_current == this) s_current = nullptr;
}

GameRun& GameRun::make() {
    ENG_ASSERT(eng::Engine::exists(),
               "the game's run lives with an engine: create the engine before touching game state");
    auto run = std::make_shared<GameRun>();
    s_current = run.get();
    eng::Engine::current().gameRun = run;
    return *run;
}

} // namespace tb
