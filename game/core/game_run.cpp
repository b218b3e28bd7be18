#include "game/core/game_run.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"

namespace tb {

namespace {
bool s_anyRunMade = false; // from then on the list of members is fixed
}

std::vector<GameRun::Slot>& GameRun::slots() {
    static std::vector<Slot> all; // filled while the program starts, before any run
    return all;
}

size_t GameRun::addSlot(Slot slot) {
    ENG_ASSERT(!s_anyRunMade,
               "a run member is declared after the first run was made: declare PerRun values at "
               "namespace or class scope, never in a function");
    slots().push_back(slot);
    return slots().size() - 1;
}

GameRun::GameRun() {
    s_anyRunMade = true;
    m_members.reserve(slots().size());
    for (const Slot& s : slots())
        m_members.push_back(s.make(s.declaration));
}

GameRun::~GameRun() {
    if (s_current == this) s_current = nullptr;
}

GameRun& GameRun::make() {
    // Without an engine there is no run: a stand-in answers the declared defaults (the class-wide
    // operations behave as with nothing live) until an engine makes its own run, which drops it.
    static std::unique_ptr<GameRun> standIn;
    if (!eng::Engine::exists()) {
        if (!standIn) standIn = std::make_unique<GameRun>();
        return *standIn;
    }
    standIn.reset();
    auto run = std::make_shared<GameRun>();
    s_current = run.get();
    eng::Engine::current().gameRun = run;
    return *run;
}

} // namespace tb
