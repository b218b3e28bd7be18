#pragma once
// One run of the game: what lives from an engine's start to its end. The level controller's modes,
// "the current X" of every screen and subsystem, the registries of fighters and throwables, the
// links' hooks and the settings' cached counters are its members, each declared beside the type it
// serves as a PerRun<T> with the value a run starts from. The run is made on first use and dropped
// with its engine, after the engine's objects, so a second run in one process starts from every
// member's declared default and nothing has to reset anything by hand.
//
// It sits in game/core so every game folder reaches it; the folders above register their members
// by declaring them, and the run knows none of their types.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tb {

class GameRun {
public:
    GameRun();
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // The running engine's run, made on first use (without an engine: a stand-in, see make()).
    static GameRun& current() { return s_current ? *s_current : make(); }

private:
    template <class T> friend class PerRun;
    struct MemberBase {
        virtual ~MemberBase() = default;
    };
    template <class T> struct Member final : MemberBase {
        explicit Member(const T& initial) : value(initial) {}
        T value;
    };
    struct Slot {
        const void* declaration; // the PerRun that declares it
        std::unique_ptr<MemberBase> (*make)(const void* declaration);
    };
    static std::vector<Slot>& slots();
    static size_t addSlot(Slot slot);
    static GameRun& make();

    template <class T> T& member(size_t slot) { return static_cast<Member<T>&>(*m_members[slot]).value; }

    static inline GameRun* s_current = nullptr; // the one class-wide value: which run is going
    std::vector<std::unique_ptr<MemberBase>> m_members;
};

// A member of the run, declared where it belongs (usually a class's private static): each run starts
// with a copy of `initial`. Reads and writes go to the current run's copy.
template <class T> class PerRun {
public:
    PerRun() : PerRun(T{}) {}
    explicit PerRun(T initial)
        : m_initial(std::move(initial)),
          m_slot(GameRun::addSlot({this, [](const void* d) -> std::unique_ptr<GameRun::MemberBase> {
                                       return std::make_unique<GameRun::Member<T>>(
                                           static_cast<const PerRun*>(d)->m_initial);
                                   }})) {}
    PerRun(const PerRun&) = delete;
    PerRun& operator=(const PerRun&) = delete;

    T& get() const { return GameRun::current().member<T>(m_slot); }
    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }

private:
    const T m_initial;
    const size_t m_slot;
};

} // namespace tb
