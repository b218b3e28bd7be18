/*
 * Advances tweens over time and writes their values through accessors. A tween is a pooled node
 * named by an index and a generation; handles carry just that key and look the service up again on
 * use, so a stale handle does nothing. Each update mode has its own list of entries, and update()
 * walks one list, taking a short path for running tweens and gotoTime for starts, ends, loops and
 * callbacks. A sequence is a node too: it takes its children out of the lists and drives them from
 * its own timeline. Callbacks may kill or create tweens at nearly any point, so killing only marks
 * a node, stamps expose outdated list entries, and storage is freed when the outermost Busy ends.
 */
#include "engine/tween/tween_service.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include <algorithm>
#include <cstring>
#include <limits>

namespace eng {

using detail::ValueKind;

namespace {

// kValue nodes write through an accessor, kCallback nodes just wait and fire kOnAction, and
// kSequence nodes drive children. The kind also tells which part of Payload is in use.
enum NodeKind : uint8_t { kFree, kValue, kCallback, kSequence };

enum NodeFlags : uint16_t {
    // Set by allocNode and cleared by killNode, before the slot itself is freed. Between the two
    // the node is dead but its storage is intact.
    kLive = 1 << 0,
    // Set once the delay has passed and startup has read the start value. Rewinding leaves it set,
    // so a restarted tween reuses that start value and does not fire onStart again.
    kStarted = 1 << 1,
    kComplete = 1 << 2,
    kPaused = 1 << 3,
    kRelative = 1 << 4,
    kFromApplied = 1 << 5, // start value already fixed by from()
    kAutoKill = 1 << 6,
    kTargetLost = 1 << 7,  // inside a sequence: skipped from now on
    kBound = 1 << 8,       // a shortcut: its accessor points into its target
    kCompleting = 1 << 9,  // complete() under way: its own callbacks cannot restart it
    kInSequence = 1 << 10, // owned and driven by a sequence
};

// The one live service, set by the constructor and cleared by the destructor. Handles go through
// it and test it for null, so a handle that outlives the service is harmless.
TweenService* s_current = nullptr;

// The full length of an endless tween. No finite time reaches it, so the end tests in gotoTime and
// gotoSequence need no special case for endless loops.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Frame steps are floats: 25 steps of 0.02f fall just short of 0.5. A time this close to the end is the end.
constexpr double kEndSnap = 1e-5;

// Mixes the bits so that neighbouring inputs give unrelated outputs. The steps can all be undone,
// so two different inputs cannot collide; zero maps to zero.
uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}
// Gives a float in [0, 1). The top 24 bits are kept because a float holds 24-bit integers exactly:
// a hash of 0x80000000 becomes 8388608, and 8388608 / 16777216 is 0.5. The same arguments give the
// same result, which lets a shake be sampled at any time.
float hash01(uint32_t seed, uint32_t i, uint32_t salt) {
    return float(hash32(seed ^ hash32(i * 0x9e3779b9u + salt)) >> 8) * (1.0f / 16777216.0f);
}
// A unit vector spread evenly over the sphere: an even height z and an even angle around it. It
// uses up salt and salt + 1, so other draws with the same seed and index must keep clear of both.
Vec3 hashDirection(uint32_t seed, uint32_t i, uint32_t salt) {
    float z = hash01(seed, i, salt) * 2.0f - 1.0f;
    float a = hash01(seed, i, salt + 1) * 2.0f * kPi;
    // Rounding could push 1 - z * z just below zero, and the root would then be NaN; the max
    // prevents that.
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

} // namespace

// --- Storage -----------------------------------------------------------------------------------------

struct TweenService::CallbackSlot {
    TweenCallback fn;
    // Index of the tween's next callback slot; 0 ends the chain.
    uint32_t next = 0;
    uint8_t kind = 0;
};

// Points live in a pool of fixed blocks, so a node stores just a block index and keeps its two
// cache lines.
struct TweenService::PathBlock {
    Vec3 points[TweenService::kMaxPathPoints];
};

namespace {
struct ValueData {
    // Filled by startup when the tween begins, or earlier by from().
    float from[4];
    // The end value. For a relative tween it holds the offset until startup turns it into an
    // absolute end.
    float to[4];
};
struct ShakeData {
    float start[4];
    float strength[3];
    float randomness;
    uint32_t seed;
    // Number of straight moves in the shake, at least 2, so there is at least one waypoint between
    // the two resting ends.
    uint16_t segments;
    uint8_t ignore;
    uint8_t fadeOut;
};
struct PathData {
    float start[4];
    uint32_t block;
    uint32_t count;
    // Sum of all legs, including the one from the start value to the first point; known once
    // startup has run.
    float length;
};
struct SequenceData {
    uint32_t first, last;
    // Start time of the child added most recently, which join() reuses. It need not be the latest
    // start on the timeline.
    float lastStart;
};
// Which member is valid follows from the node's kind and valueKind. allocNode zeroes the whole
// union, so a new sequence has no children and a new path has no block.
union Payload {
    ValueData value;
    ShakeData shake;
    PathData path;
    SequenceData seq;
};
} // namespace

// What a frame update reads, in two cache lines; the rest of a tween lives in Links beside it.
struct alignas(64) TweenService::Node {
    uint32_t stamp = 0; // matches the one valid entry in an active list
    // Raised by killNode, so every key handed out before the kill stops matching at once. It
    // survives reuse of the slot.
    uint32_t generation = 1;
    uint16_t flags = 0;
    uint8_t kind = kFree;
    ValueKind valueKind = ValueKind::None;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    TweenUpdate update = TweenUpdate::Game;
    // One bit per callback kind present, so fire() and the update loop can skip the chain in
    // Links, which would cost another cache line.
    uint8_t callbackMask = 0;
    int32_t loops = 1;
    float invDuration = 0; // value tweens: 1 / duration, 0 for none
    double elapsed = 0;    // local time, the delay included
    float duration = 0;
    float delay = 0;
    // The target's handle rather than a pointer, so its destruction can be noticed. Index 0 means
    // no target, and the tween then runs without that check.
    uint32_t targetIndex = 0, targetGen = 0;
    detail::Accessor acc;
    Payload pl{};
};

struct TweenService::Links {
    uint32_t parent = 0, prev = 0, next = 0; // in a sequence, ordered by start time
    // Time on the parent's timeline where this child's own time, its delay included, begins.
    float seqStart = 0;
    uint32_t callbacks = 0;
    TweenId id;
    // Loops finished so far. gotoTime compares it with the new count to decide whether a loop
    // callback is due.
    int32_t loopsDone = 0;
};

// Defers freeing killed nodes until the outermost call returns, so a running callback's storage and a
// node being stepped are never reused under it.
struct TweenService::Busy {
    TweenService& s;
    explicit Busy(TweenService& svc) : s(svc) { ++s.m_depth; }
    ~Busy() {
        // Calls nest: when a callback inside update() kills a tween, the depth goes from 1 to 2
        // and back to 1, and the node is freed when update() itself returns.
        if (--s.m_depth == 0) s.flushPending();
    }
};

// Length including the delay, which counts once and not per loop: 2 loops of 1.5 s after a 0.5 s
// delay give 3.5 s. Negative loops mean endless.
static double fullDuration(int loops, float duration, float delay) {
    return loops < 0 ? kInfinity : double(delay) + double(duration) * loops;
}

// --- Service -----------------------------------------------------------------------------------------

TweenService::TweenService(Random& random)
    : m_random(random), m_nodes(std::make_unique<SlotPool<Node, Links>>()),
      m_callbacks(std::make_unique<SlotPool<CallbackSlot>>()),
      m_paths(std::make_unique<SlotPool<PathBlock>>()) {
    static_assert(sizeof(Node) == 128, "keep a tween's hot state in two cache lines");
    ENG_ASSERT(!s_current, "one TweenService at a time: the Engine owns it");
    s_current = this;
}

// Clearing the pointer turns later calls on surviving handles into no-ops.
TweenService::~TweenService() { s_current = nullptr; }

TweenService& TweenService::current() {
    ENG_ASSERT(s_current, "no TweenService exists: create the Engine first");
    return *s_current;
}
bool TweenService::exists() { return s_current != nullptr; }

int TweenService::capacity() const { return int(m_nodes->capacity()); }

void TweenService::reserve(int tweens, int sequences) {
    // A sequence takes a node like any tween, so both counts draw on the same pool.
    const size_t n = size_t(std::max(0, tweens) + std::max(0, sequences));
    m_nodes->reserve(n);
    m_callbacks->reserve(n * 2);
    m_paths->reserve(SlotPool<PathBlock>::kChunk - 1);
    // Sized by what the pool really holds, not by the request, so the lists can take an entry for
    // every slot.
    const size_t cap = m_nodes->capacity();
    for (auto& list : m_active)
        list.reserve(cap);
    m_dead.reserve(cap);
    m_pending.reserve(cap);
}

// Resolves a key, or returns null for index 0, an index past the pool, or a node killed since the
// key was made. The bounds test must come before the lookup.
TweenService::Node* TweenService::live(TweenKey key) const {
    if (!key.index || key.index >= m_nodes->end()) return nullptr;
    Node& n = (*m_nodes)[key.index];
    return n.generation == key.generation && (n.flags & kLive) ? &n : nullptr;
}

// Like live(), but also refuses children of a sequence: the parent's timeline decides their time,
// so controlling one directly would put the two out of step.
TweenService::Node* TweenService::topLevel(TweenKey key) const {
    Node* n = live(key);
    if (n && !ENG_CHECK(!(n->flags & kInSequence),
                        "this tween belongs to a sequence: kill, complete, pause or restart the sequence"))
        return nullptr;
    return n;
}

// Used after callbacks, with an index already known to be valid, to learn whether the node
// survived. The generation must have been saved before the callback ran.
bool TweenService::alive(uint32_t index, uint32_t generation) const {
    const Node& n = (*m_nodes)[index];
    return n.generation == generation && (n.flags & kLive);
}

// Takes a slot and resets what the last tween left in it. Generation and stamp are kept on
// purpose: starting them over could make an old handle or an old list entry match the new tween.
uint32_t TweenService::allocNode(uint8_t kind) {
    const uint32_t i = m_nodes->alloc();
    Node& n = (*m_nodes)[i];
    n.flags = kLive | kAutoKill;
    n.kind = kind;
    n.valueKind = ValueKind::None;
    n.ease = Ease::OutQuad;
    n.loopType = LoopType::Restart;
    n.update = TweenUpdate::Game;
    n.callbackMask = 0;
    n.loops = 1;
    n.invDuration = 0;
    n.duration = n.delay = 0;
    n.elapsed = 0;
    m_nodes->get<Links>(i) = Links{};
    n.targetIndex = n.targetGen = 0;
    std::memset(&n.pl, 0, sizeof n.pl);
    m_peakNodes = std::max(m_peakNodes, ++m_liveNodes);
    const size_t cap = m_nodes->capacity();
    // Room for every slot is made here, so killing tweens and updating them later need not
    // allocate. A node enters m_pending at most once before it is freed, because killNode ignores
    // a dead one.
    if (m_pending.capacity() < cap) m_pending.reserve(cap);
    if (m_dead.capacity() < cap) m_dead.reserve(cap);
    // Comes after the reset because the list is chosen by n.update.
    addToList(i);
    return i;
}

void TweenService::setTargetOf(Node& n, const Object* target) {
    n.targetIndex = target ? target->handleIndex() : 0;
    n.targetGen = target ? target->handleGeneration() : 0;
}

// Raising the stamp cancels any entry the node already has, so this also serves to move a tween to
// another list. The entry keeps the node's address, which relies on pool nodes staying in place.
void TweenService::addToList(uint32_t index) {
    Node& n = (*m_nodes)[index];
    ++n.stamp;
    const int mode = int(n.update);
    auto& list = m_active[mode];
    // Outdated entries are squeezed out before the list has to grow. During a walk that would
    // shift entries under the walker, so then the vector grows instead; walkers use positions and
    // copies, which survive that.
    if (list.size() == list.capacity() && !m_iterating[mode]) compactList(mode);
    list.push_back({&n, index, n.stamp});
}

// Keeps the entries whose stamp still matches, in their order. A node raised from stamp 4 to 5
// loses its entry with 4 and keeps the one with 5.
void TweenService::compactList(int mode) {
    auto& list = m_active[mode];
    size_t w = 0;
    for (const Entry& e : list)
        if (e.node->stamp == e.stamp) list[w++] = e;
    list.resize(w);
}

// A tween has one callback per kind: setting a kind again replaces the function in place, and a
// new kind gets a slot at the head of the chain. A dead key is ignored.
void TweenService::setCallback(TweenKey key, uint8_t kind, TweenCallback&& cb) {
    Node* n = live(key);
    if (!n) return;
    Links& l = m_nodes->get<Links>(key.index);
    for (uint32_t s = l.callbacks; s; s = (*m_callbacks)[s].next) {
        CallbackSlot& slot = (*m_callbacks)[s];
        if (slot.kind == kind) {
            slot.fn = std::move(cb);
            return;
        }
    }
    const uint32_t s = m_callbacks->alloc();
    CallbackSlot& slot = (*m_callbacks)[s];
    slot.fn = std::move(cb);
    slot.kind = kind;
    slot.next = l.callbacks;
    l.callbacks = s;
    // The bit is set even for an empty callback, which is why fire() tests slot.fn before calling
    // it.
    n->callbackMask |= uint8_t(1u << kind);
}

// Runs the callback of one kind, if present, and returns false when the node died meanwhile.
// Callers must then return at once and leave the node alone, as it may have been killed by its own
// callback.
bool TweenService::fire(uint32_t index, uint8_t kind) {
    Node& n = (*m_nodes)[index];
    if (!(n.callbackMask & (1u << kind))) return true;
    // Saved first, because a kill inside the callback raises the generation.
    const uint32_t gen = n.generation;
    for (uint32_t s = m_nodes->get<Links>(index).callbacks; s; s = (*m_callbacks)[s].next) {
        CallbackSlot& slot = (*m_callbacks)[s];
        if (slot.kind == kind) {
            if (slot.fn) slot.fn();
            break;
        }
    }
    return n.generation == gen && (n.flags & kLive);
}

// Marks the node dead and queues its storage; freeNode does the rest later. Call it under a Busy,
// since the queue is emptied when the outermost Busy ends.
void TweenService::killNode(uint32_t index, bool runKillCallback) {
    Node& n = (*m_nodes)[index];
    // A second kill does nothing, so the kill callback cannot run twice and the slot cannot be
    // queued twice. It also lets callers complete and then kill without asking whether completing
    // already killed.
    if (!(n.flags & kLive)) return;
    n.flags &= uint16_t(~kLive);
    // From here handles no longer resolve, and the raised stamp below cancels the list entry. Both
    // happen before the kill callback, which therefore sees the tween as gone.
    ++n.generation;
    ++n.stamp;
    --m_liveNodes;
    m_pending.push_back(index);
    // A sequence's tweens die with it, quietly.
    if (n.kind == kSequence)
        for (uint32_t c = n.pl.seq.first; c; c = m_nodes->get<Links>(c).next)
            killNode(c, false);
    // Skipped when the target was lost or the parent sequence died: those tweens end without a
    // callback.
    if (runKillCallback && (n.callbackMask & (1u << kOnKill))) {
        for (uint32_t s = m_nodes->get<Links>(index).callbacks; s; s = (*m_callbacks)[s].next) {
            CallbackSlot& slot = (*m_callbacks)[s];
            if (slot.kind == kOnKill) {
                if (slot.fn) slot.fn();
                break;
            }
        }
    }
}

void TweenService::freeNode(uint32_t index) {
    Node& n = (*m_nodes)[index];
    n.acc.reset();
    Links& l = m_nodes->get<Links>(index);
    for (uint32_t s = l.callbacks; s;) {
        CallbackSlot& slot = (*m_callbacks)[s];
        // Read before the slot is released, since its contents cannot be relied on afterwards.
        const uint32_t next = slot.next;
        slot.fn.reset();
        m_callbacks->release(s);
        s = next;
    }
    l.callbacks = 0;
    n.callbackMask = 0;
    // Must come before valueKind is reset, which is what tells that the payload holds a path.
    if (n.valueKind == ValueKind::Path && n.pl.path.block) m_paths->release(n.pl.path.block);
    n.valueKind = ValueKind::None;
    n.kind = kFree;
    n.flags = 0;
    m_nodes->release(index);
}

void TweenService::flushPending() {
    // Freeing runs capture destructors only; it never calls back into the service.
    for (size_t i = 0; i < m_pending.size(); ++i)
        freeNode(m_pending[i]);
    m_pending.clear();
}

// --- Creating ----------------------------------------------------------------------------------------

Tween TweenService::delayedCall(float delay, TweenCallback callback) {
    // A delayed call is a node with no value whose duration is the wait. With a delay of 2 its
    // first loop ends at 2 s, and the end of a loop is what fires kOnAction. A zero delay fires in
    // the next update.
    const uint32_t i = allocNode(kCallback);
    Node& n = (*m_nodes)[i];
    n.duration = std::max(0.0f, delay);
    const TweenKey key{i, n.generation};
    setCallback(key, kOnAction, std::move(callback));
    return Tween(key);
}

// Starts with zero length; adopt() and the interval methods extend it.
Sequence TweenService::sequence() {
    const uint32_t i = allocNode(kSequence);
    return Sequence(TweenKey{i, (*m_nodes)[i].generation});
}

Tween TweenService::createValue(ValueKind kind, const Object* target, detail::Accessor&& acc,
                                const float* end, float duration, bool bound) {
    const uint32_t i = allocNode(kValue);
    Node& n = (*m_nodes)[i];
    n.valueKind = kind;
    n.duration = std::max(0.0f, duration);
    n.invDuration = n.duration > 0 ? 1.0f / n.duration : 0.0f;
    // Copies four floats whatever the kind, so the caller's array must hold four.
    std::memcpy(n.pl.value.to, end, sizeof n.pl.value.to);
    n.acc = std::move(acc);
    setTargetOf(n, target);
    // The accessor points into the target here, so setTarget refuses to change the target later.
    if (bound) n.flags |= kBound;
    return Tween(TweenKey{i, n.generation});
}

Tween TweenService::createShake(ValueKind kind, const Object* target, detail::Accessor&& acc, float duration,
                                Vec3 strength, int vibrato, float randomness, bool fadeOut, Axis ignore,
                                bool bound) {
    const uint32_t i = allocNode(kValue);
    Node& n = (*m_nodes)[i];
    n.valueKind = kind;
    n.duration = std::max(0.0f, duration);
    n.ease = Ease::Linear;
    ShakeData& s = n.pl.shake;
    s.strength[0] = strength.x, s.strength[1] = strength.y, s.strength[2] = strength.z;
    s.randomness = clamp(randomness, 0.0f, 180.0f);
    // vibrato counts moves per second: 10 over 0.5 s gives 5 segments. The lower limit of 2 leaves
    // a waypoint that can move, and the upper limit fits the 16-bit field.
    s.segments = uint16_t(std::clamp(int(float(std::max(vibrato, 0)) * n.duration), 2, 4096));
    s.ignore = uint8_t(ignore);
    s.fadeOut = fadeOut;
    n.acc = std::move(acc);
    setTargetOf(n, target);
    if (bound) n.flags |= kBound;
    return Tween(TweenKey{i, n.generation});
}

Tween TweenService::createPath(const Object* target, detail::Accessor&& acc, std::span<const Vec3> points,
                               float duration, bool bound) {
    // The block has a fixed size, so points past the limit are dropped before the copy below.
    if (!ENG_CHECK(points.size() <= size_t(kMaxPathPoints),
                   "a path holds at most kMaxPathPoints points: split it"))
        points = points.first(size_t(kMaxPathPoints));
    const uint32_t i = allocNode(kValue);
    Node& n = (*m_nodes)[i];
    n.valueKind = ValueKind::Path;
    n.duration = std::max(0.0f, duration);
    PathData& p = n.pl.path;
    p.block = m_paths->alloc();
    p.count = uint32_t(points.size());
    std::copy(points.begin(), points.end(), (*m_paths)[p.block].points);
    n.acc = std::move(acc);
    setTargetOf(n, target);
    if (bound) n.flags |= kBound;
    return Tween(TweenKey{i, n.generation});
}

// --- Running -----------------------------------------------------------------------------------------

void TweenService::update(TweenUpdate mode, float dt) {
    // The guard is per mode. A nested walk of the same list would step its tweens twice and
    // disturb the entries being walked.
    const int m = int(mode);
    if (!ENG_CHECK(!m_iterating[m],
                   "TweenService::update is not re-entrant: do not call it from a tween callback"))
        return;
    // Frozen game time (time scale 0) leaves game-time tweens exactly where they are.
    if (!(dt > 0)) return;
    Busy busy(*this);
    auto& list = m_active[m];
    // While this is raised, addToList leaves the list uncompacted, so positions stay valid
    // throughout the walk.
    ++m_iterating[m];
    m_dead.clear();
    if (m_dead.capacity() < list.size()) m_dead.reserve(list.capacity());
    // Tweens created by callbacks join at the end and first run next update.
    const size_t count = list.size();
    constexpr size_t kAhead = 8; // nodes are two cache lines; fetch them before they are needed
    for (size_t r = 0; r < count; ++r) {
        if (r + kAhead < count) {
            const char* ahead = reinterpret_cast<const char*>(list[r + kAhead].node);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        // A copy, because a callback that creates a tween may make the vector move its storage.
        const Entry e = list[r];
        Node& n = *e.node;
        // The tween was killed, joined a sequence or changed its update mode since this entry was
        // made. The position is noted for removal below.
        if (n.stamp != e.stamp) {
            m_dead.push_back(uint32_t(r));
            continue;
        }
        // A completed tween without auto-kill keeps its entry, so restart() just has to clear the
        // flag for it to run again.
        if (n.flags & (kPaused | kComplete)) continue;
        // The common case inline: a started one-loop float tween, alive target, between start and end.
        if (n.valueKind == ValueKind::Float && n.loops == 1 && (n.flags & kStarted) &&
            (!n.targetIndex || detail::resolveHandle(n.targetIndex, n.targetGen))) {
            const double t = n.elapsed + dt;
            const double lt = t - n.delay;
            // The delay and the last stretch fall through to step(). With a duration of 0.5, times
            // from 0.49999 on go there, so the end value and completion are handled in one place.
            if (lt >= 0 && lt < n.duration - kEndSnap) {
                n.elapsed = t;
                // With one loop the loop index is 0, where yoyo and incremental loops behave like
                // a plain one, so the loop type need not be looked at.
                const float eased = evaluateEase(n.ease, float(lt) * n.invDuration);
                const float v = n.pl.value.from[0] + (n.pl.value.to[0] - n.pl.value.from[0]) * eased;
                n.acc.set(&v);
                if (n.callbackMask & (1u << kOnUpdate)) fire(e.index, kOnUpdate);
                continue;
            }
        }
        step(e.index, n, dt);
    }
    --m_iterating[m];
    // Entries are dropped after the walk, so a callback that walks the list meanwhile sees each once.
    if (!m_dead.empty()) {
        // m_dead is in ascending order because the walk was, so one pass suffices. In A B C D E
        // with 1 and 3 dead, C moves to place 1 and E to place 2. The pass runs to the present
        // end, so entries added during the walk are kept.
        size_t w = m_dead[0], d = 0;
        for (size_t r = m_dead[0]; r < list.size(); ++r) {
            if (d < m_dead.size() && m_dead[d] == r) {
                ++d;
                continue;
            }
            list[w++] = list[r];
        }
        list.resize(w);
    }
}

void TweenService::step(uint32_t index, Node& n, float dt) {
    // The object is gone, so the accessor must not be used any more. The tween ends without its
    // kill or complete callbacks.
    if (n.targetIndex && !detail::resolveHandle(n.targetIndex, n.targetGen)) {
        killNode(index, false);
        return;
    }
    const double t = n.elapsed + dt;
    // The common case: a started one-loop value tween between its start and its end.
    if (n.kind == kValue && n.loops == 1 && (n.flags & kStarted)) {
        const double lt = t - n.delay;
        if (lt >= 0 && lt < n.duration - kEndSnap) {
            n.elapsed = t;
            applyValue(n, 0, float(lt));
            if (n.callbackMask & (1u << kOnUpdate)) fire(index, kOnUpdate);
            return;
        }
    }
    gotoTime(index, t);
}

// Runs once, when the delay has passed, not when the tween is created. The start value is
// therefore what the property holds at that moment, including what earlier tweens left there.
void TweenService::startup(Node& n) {
    switch (n.valueKind) {
    case ValueKind::Float:
    case ValueKind::Vec2:
    case ValueKind::Vec3:
    case ValueKind::Vec4:
    case ValueKind::Euler:
    case ValueKind::Quat: {
        ValueData& v = n.pl.value;
        // from() has already fixed both ends; reading again would take the start it wrote as the
        // current value and add the offset twice.
        if (!(n.flags & kFromApplied)) {
            n.acc.get(v.from);
            if (n.flags & kRelative) {
                // Rotations combine by multiplication, with the offset on the right of the start
                // rotation; other kinds add. A start of 3 with a relative 2 ends at 5.
                if (n.valueKind == ValueKind::Quat) {
                    detail::TweenValue<Quat>::pack(detail::TweenValue<Quat>::unpack(v.from) *
                                                       detail::TweenValue<Quat>::unpack(v.to),
                                                   v.to);
                } else {
                    for (int c = 0; c < 4; ++c)
                        v.to[c] += v.from[c];
                }
            }
        }
        // The end becomes the start plus deltaAngle's difference, so the linear blend covers that
        // difference and not the raw gap between the numbers. Relative turns skip this and keep
        // their full amount, so 720 means two whole turns.
        if (n.valueKind == ValueKind::Euler && !(n.flags & kRelative))
            for (int c = 0; c < 3; ++c)
                v.to[c] = v.from[c] + deltaAngle(v.from[c], v.to[c]);
        break;
    }
    case ValueKind::Shake:
    case ValueKind::ShakeRotation:
        n.acc.get(n.pl.shake.start);
        // Drawn once per tween, so a restart repeats the same shake.
        n.pl.shake.seed = m_random.nextU32();
        break;
    case ValueKind::Path: {
        PathData& p = n.pl.path;
        n.acc.get(p.start);
        Vec3 a{p.start[0], p.start[1], p.start[2]};
        // applyValue needs the total length to turn progress into a distance, giving an even speed
        // along legs of different length.
        float length = 0;
        for (uint32_t k = 0; k < p.count; ++k) {
            Vec3 b = (*m_paths)[p.block].points[k];
            length += Vec3::distance(a, b);
            a = b;
        }
        p.length = length;
        break;
    }
    case ValueKind::None:
        break;
    }
}

// Offset at the end of move i, worked out from the seed alone with no stored state, so shakes can
// be sampled forwards, backwards or out of order.
static Vec3 shakeWaypoint(const ShakeData& s, int i) {
    // Both ends are zero: the shake leaves from the start value and comes back to it exactly.
    if (i <= 0 || i >= s.segments) return {};
    const Vec3 keep{s.ignore & uint8_t(Axis::X) ? 0.0f : 1.0f, s.ignore & uint8_t(Axis::Y) ? 0.0f : 1.0f,
                    s.ignore & uint8_t(Axis::Z) ? 0.0f : 1.0f};
    Vec3 base = Vec3::scale(hashDirection(s.seed, 0, 11), keep).normalized();
    // The drawn direction may lie wholly along ignored axes, leaving nothing after masking; the
    // diagonal of the kept axes replaces it.
    if (base == Vec3::zero()) base = keep.normalized();
    // Back and forth along one line, each swing turned off it by up to `randomness` degrees.
    Vec3 dir = (i & 1) ? base : -base;
    // A cross product with dir is at right angles to it, so turning about this axis tilts dir by
    // the full angle. It is zero when the two are parallel, and then dir stays as it is.
    Vec3 axis = Vec3::cross(dir, hashDirection(s.seed, uint32_t(i), 3)).normalized();
    if (axis != Vec3::zero())
        dir = Quat::angleAxis((hash01(s.seed, uint32_t(i), 1) * 2 - 1) * s.randomness, axis) * dir;
    // The tilt can bring back motion along an ignored axis, so the mask is applied again.
    dir = Vec3::scale(dir, keep);
    // Swings shrink evenly: with 5 segments, waypoint 1 keeps 0.8 of the strength and waypoint 4
    // keeps 0.2.
    const float fade = s.fadeOut ? 1.0f - float(i) / float(s.segments) : 1.0f;
    return Vec3::scale(dir, Vec3{s.strength[0], s.strength[1], s.strength[2]}) * fade;
}

// Moves in straight lines between waypoints. With 5 segments, progress 0.5 gives f = 2.5, halfway
// from waypoint 2 to 3.
static Vec3 shakeOffset(const ShakeData& s, float e) {
    const float f = clamp01(e) * float(s.segments);
    // At progress 1, f equals the segment count; the min keeps i in the last segment, with a
    // fraction of 1.
    const int i = std::min(int(f), int(s.segments) - 1);
    return Vec3::lerpUnclamped(shakeWaypoint(s, i), shakeWaypoint(s, i + 1), f - float(i));
}

// Works out the value at position pos of the given loop and writes it. It changes no timing state
// and fires no callbacks, so rewindNode can use it too.
void TweenService::applyValue(Node& n, int loop, float pos) {
    const float d = n.duration;
    // Odd yoyo loops run backwards: at 0.5 s into loop 1 of a 2 s tween, the value is that of 1.5
    // s.
    const float p = (n.loopType == LoopType::Yoyo && (loop & 1)) ? d - pos : pos;
    // A zero duration counts as the end, which gives the end value and avoids dividing by zero.
    float e = evaluateEase(n.ease, d > 0 ? p / d : 1.0f);
    float out[4];
    switch (n.valueKind) {
    case ValueKind::Float: {
        // Each loop continues where the last one stopped: from 0 to 10, halfway through loop 2, e
        // is 2.5 and the value 25.
        if (n.loopType == LoopType::Incremental) e += float(loop);
        const ValueData& v = n.pl.value;
        out[0] = v.from[0] + (v.to[0] - v.from[0]) * e;
        break;
    }
    case ValueKind::Vec2:
    case ValueKind::Vec3:
    case ValueKind::Vec4:
    case ValueKind::Euler: {
        if (n.loopType == LoopType::Incremental) e += float(loop);
        const ValueData& v = n.pl.value;
        for (int c = 0; c < 4; ++c)
            out[c] = v.from[c] + (v.to[c] - v.from[c]) * e;
        break;
    }
    case ValueKind::Quat: {
        if (n.loopType == LoopType::Incremental) e += float(loop);
        using Q = detail::TweenValue<Quat>;
        // Unclamped, since easing can overshoot and incremental loops take e past 1; the rotation
        // then carries on turning.
        Q::pack(Quat::slerpUnclamped(Q::unpack(n.pl.value.from), Q::unpack(n.pl.value.to), e), out);
        break;
    }
    case ValueKind::Shake: {
        const ShakeData& s = n.pl.shake;
        const Vec3 o = shakeOffset(s, e);
        out[0] = s.start[0] + o.x, out[1] = s.start[1] + o.y, out[2] = s.start[2] + o.z, out[3] = 0;
        break;
    }
    case ValueKind::ShakeRotation: {
        using Q = detail::TweenValue<Quat>;
        Q::pack(Q::unpack(n.pl.shake.start) * Quat::euler(shakeOffset(n.pl.shake, e)), out);
        break;
    }
    case ValueKind::Path: {
        const PathData& pd = n.pl.path;
        const Vec3* pts = (*m_paths)[pd.block].points;
        Vec3 a{pd.start[0], pd.start[1], pd.start[2]};
        // Walks the legs by distance. From 0 through points 3 and 4 the length is 4; progress
        // 0.875 gives 3.5, which uses up the first leg of 3 and lands halfway along the second.
        // Clamping keeps an overshooting ease on the path.
        float dist = clamp01(e) * pd.length;
        for (uint32_t k = 0; k < pd.count; ++k) {
            const float leg = Vec3::distance(a, pts[k]);
            // The last leg takes whatever is left, so rounding in the subtractions cannot carry
            // the walk past the end.
            if (dist <= leg || k + 1 == pd.count) {
                // Two equal points make a leg of length zero; the point is used directly instead
                // of dividing by it.
                a = leg > 0 ? Vec3::lerp(a, pts[k], dist / leg) : pts[k];
                break;
            }
            dist -= leg;
            a = pts[k];
        }
        out[0] = a.x, out[1] = a.y, out[2] = a.z, out[3] = 0;
        break;
    }
    case ValueKind::None:
        return;
    }
    n.acc.set(out);
}

// Puts a tween at local time t, delay included, and fires the callbacks due. Sequences call it
// with times that may go backwards. After every callback that reports the node dead, it returns
// without touching the node.
void TweenService::gotoTime(uint32_t index, double t) {
    Node& n = (*m_nodes)[index];
    if (n.kind == kSequence) {
        gotoSequence(index, t);
        return;
    }
    const double full = fullDuration(n.loops, n.duration, n.delay);
    // Times near or past the end become exactly the end, and negative ones become 0.
    t = t > full - kEndSnap ? full : std::max(t, 0.0);
    const double prev = n.elapsed;
    n.elapsed = t;
    if (!(n.flags & kStarted)) {
        // Still in the delay: the time is kept, but the start value is not read yet and no
        // callback runs.
        if (t < n.delay) return;
        startup(n);
        n.flags |= kStarted;
        if (!fire(index, kOnStart)) return;
    }
    const bool finished = t >= full;
    int loop = 0;
    float pos = 0;
    // The end is set by hand, as dividing would give the loop after the last: 3 loops of 2 s at 6
    // s would be loop 3 at position 0 instead of loop 2 at position 2.
    if (finished) {
        loop = n.loops - 1;
        pos = n.duration;
    } else if (n.duration > 0) {
        const double lt = std::max(0.0, t - n.delay);
        // With a duration of 2, no delay and a time of 5, k is 2 and the position is 1.
        const double k = std::floor(lt / n.duration);
        loop = int(k);
        pos = float(lt - k * n.duration);
    }
    if (n.kind == kValue) applyValue(n, loop, pos);
    if (!fire(index, kOnUpdate)) return;
    const int done = finished ? n.loops : loop;
    int32_t& loopsDone = m_nodes->get<Links>(index).loopsDone;
    if (done != loopsDone) {
        // Moving backwards corrects the count without firing anything. A step that passes several
        // loops at once fires these callbacks once, not once per loop.
        const bool forward = done > loopsDone && t >= prev;
        loopsDone = done;
        if (forward && (!fire(index, kOnAction) || !fire(index, kOnStepComplete))) return;
    }
    if (!finished) {
        // A sequence running backwards can bring a finished child back into its range; without
        // this it would be skipped on the next forward pass.
        n.flags &= uint16_t(~kComplete);
        return;
    }
    if (n.flags & kComplete) return;
    // Set before the callback, so isComplete() is already true inside onComplete.
    n.flags |= kComplete;
    if (!fire(index, kOnComplete)) return;
    // Children stay until their sequence dies, because it may rewind or loop and need them again.
    if (!(n.flags & kInSequence) && (n.flags & kAutoKill)) killNode(index, true);
}

// The counterpart of gotoTime for sequences. It turns the old and the new time into timeline
// positions and moves the children across everything in between, loop by loop.
void TweenService::gotoSequence(uint32_t index, double t) {
    Node& s = (*m_nodes)[index];
    const uint32_t gen = s.generation;
    const double full = fullDuration(s.loops, s.duration, s.delay);
    t = t > full - kEndSnap ? full : std::max(t, 0.0);
    const double prev = s.elapsed;
    s.elapsed = t;
    if (!(s.flags & kStarted)) {
        if (t < s.delay) return;
        s.flags |= kStarted;
        if (!fire(index, kOnStart)) return;
    }
    const double d = s.duration;
    const bool yoyo = s.loopType == LoopType::Yoyo;
    // Loop index and position on the timeline (yoyo loops run it backwards every other time).
    auto locate = [&](double tt, int& loop, double& tp) {
        double p;
        if (tt >= full) {
            loop = std::max(0, s.loops - 1);
            p = d;
        } else {
            const double lt = std::max(0.0, tt - s.delay);
            const double k = d > 0 ? std::floor(lt / d) : 0;
            loop = int(k);
            p = lt - k * d;
        }
        // Yoyo with a length of 2: time 2.5 is loop 1, 0.5 in, and so position 1.5 on the
        // timeline.
        tp = yoyo && (loop & 1) ? d - p : p;
    };
    // Where loop k leaves the timeline, and below where it enters; an odd yoyo loop goes from d to
    // 0.
    auto loopEnd = [&](int k) { return yoyo && (k & 1) ? 0.0 : d; };
    auto loopBegin = [&](int k) { return yoyo && (k & 1) ? d : 0.0; };
    int lp, ln;
    double tpp, tpn;
    locate(prev, lp, tpp);
    locate(t, ln, tpn);
    if (ln == lp) {
        if (!moveTimeline(index, tpp, tpn)) return;
    } else if (ln > lp) {
        // Loops crossed in one step are played through, so their children still run and fire. With
        // a length of 1, going from 0.9 to 2.3 moves 0.9 to 1, then 0 to 1, then 0 to 0.3.
        if (!moveTimeline(index, tpp, loopEnd(lp))) return;
        for (int k = lp + 1; k <= ln; ++k) {
            m_nodes->get<Links>(index).loopsDone = k;
            if (!fire(index, kOnStepComplete)) return;
            // Children must go back to their start before the next pass. A yoyo loop instead sets
            // off from where the last one ended.
            if (!yoyo) rewindChildren(index);
            if (!moveTimeline(index, loopBegin(k), k == ln ? tpn : loopEnd(k))) return;
        }
    } else {
        // Time went back to an earlier loop, as happens inside a parent running backwards. The
        // children are rewound and the loop is replayed from its beginning up to the new position.
        rewindChildren(index);
        m_nodes->get<Links>(index).loopsDone = ln;
        if (!moveTimeline(index, 0, tpn)) return;
    }
    if (!fire(index, kOnUpdate)) return;
    if (t < full) {
        s.flags &= uint16_t(~kComplete);
        return;
    }
    if (s.flags & kComplete) return;
    // The last loop is counted here; the crossing code above counts a loop when the next one
    // begins, and none follows this one.
    m_nodes->get<Links>(index).loopsDone = s.loops;
    if (!fire(index, kOnStepComplete)) return;
    s.flags |= kComplete;
    if (!fire(index, kOnComplete)) return;
    if (!(s.flags & kInSequence) && (s.flags & kAutoKill) && alive(index, gen)) killNode(index, true);
}

// A child whose target is gone is skipped for good instead of killed, so it stays linked and the
// sequence keeps its length and the timing of the others.
bool TweenService::childTargetAlive(Node& c) {
    if (c.flags & kTargetLost) return false;
    if (c.targetIndex && !detail::resolveHandle(c.targetIndex, c.targetGen)) {
        c.flags |= kTargetLost;
        return false;
    }
    return true;
}

// Moves the children from one timeline position to another. Returns false when a child's callback
// killed the sequence, and the caller must then stop.
bool TweenService::moveTimeline(uint32_t seq, double from, double to) {
    const uint32_t gen = (*m_nodes)[seq].generation;
    if (to >= from) {
        for (uint32_t c = (*m_nodes)[seq].pl.seq.first; c;) {
            Node& ch = (*m_nodes)[c];
            const Links& l = m_nodes->get<Links>(c);
            const uint32_t next = l.next;
            // Children are sorted by start time, so nothing after this one can have begun.
            if (l.seqStart > to + kEndSnap) break;
            if (!(ch.flags & kComplete) && childTargetAlive(ch)) {
                // The time may lie past the child's end; gotoTime cuts it to the end. A child at 1
                // with length 0.5, moved to 2, gets local time 1 and completes at 0.5.
                gotoTime(c, to - l.seqStart);
                if (!alive(seq, gen)) return false;
            }
            c = next;
        }
    } else {
        // Backwards from the last child, so when two animate the same property the earlier one
        // writes last and its value stands.
        for (uint32_t c = (*m_nodes)[seq].pl.seq.last; c;) {
            Node& ch = (*m_nodes)[c];
            const Links& l = m_nodes->get<Links>(c);
            const uint32_t prev = l.prev;
            if (l.seqStart <= from && childTargetAlive(ch)) {
                const double local = to - l.seqStart;
                // The position is now before the child's start, so it goes back to its start
                // value. One that would still be finished at this position is left untouched.
                if (local < 0) {
                    rewindNode(c);
                } else if (local < fullDuration(ch.loops, ch.duration, ch.delay)) {
                    gotoTime(c, local);
                    if (!alive(seq, gen)) return false;
                }
            }
            c = prev;
        }
    }
    return true;
}

// Last to first, so a property shared by several children ends at the start value of the earliest.
void TweenService::rewindChildren(uint32_t seq) {
    for (uint32_t c = (*m_nodes)[seq].pl.seq.last; c; c = m_nodes->get<Links>(c).prev)
        rewindNode(c);
}

// Returns a node to time 0, its delay included, without firing callbacks. A value is written only
// if the tween had started and its target lives: before that there is no start value to write.
void TweenService::rewindNode(uint32_t index) {
    Node& n = (*m_nodes)[index];
    if (n.kind == kSequence)
        rewindChildren(index);
    else if (n.kind == kValue && (n.flags & kStarted) && !(n.flags & kTargetLost) &&
             (!n.targetIndex || detail::resolveHandle(n.targetIndex, n.targetGen)))
        applyValue(n, 0, 0);
    m_nodes->get<Links>(index).loopsDone = 0;
    n.elapsed = 0;
    n.flags &= uint16_t(~kComplete);
}

void TweenService::completeNode(uint32_t index) {
    Node& n = (*m_nodes)[index];
    // The kCompleting test stops a callback that calls complete() on its own tween from entering
    // again.
    if (!(n.flags & kLive) || (n.flags & (kComplete | kCompleting))) return;
    if (n.targetIndex && !detail::resolveHandle(n.targetIndex, n.targetGen)) {
        killNode(index, false);
        return;
    }
    if (n.loops < 0) {
        // Endless: finish the loop under way (yoyo: the one that returns to the start).
        int current = 0;
        if ((n.flags & kStarted) && n.duration > 0)
            current = int(std::floor(std::max(0.0, n.elapsed - n.delay) / n.duration));
        // For yoyo the count must be even to finish at the start: in loop 2, rest is 3 and becomes
        // 4; in loop 1 it is 2 and stays.
        int rest = current + 1;
        if (n.loopType == LoopType::Yoyo && (rest & 1)) ++rest;
        // The tween is finite from here on, which gives the jump below an end to go to.
        n.loops = rest;
    }
    const uint32_t gen = n.generation;
    n.flags |= kCompleting;
    // Goes through the normal path, so a tween not yet started still reads its start value and
    // fires onStart, and a sequence plays what remains of its children.
    gotoTime(index, fullDuration(n.loops, n.duration, n.delay));
    if (alive(index, gen)) n.flags &= uint16_t(~kCompleting);
}

// Puts a tween under a sequence's control. A failed check returns before anything changes, so the
// refused tween carries on by itself.
void TweenService::adopt(uint32_t seq, float atTime, TweenKey childKey) {
    Node& s = (*m_nodes)[seq];
    Node* c = live(childKey);
    if (!ENG_CHECK(c, "add a live tween to a sequence (this one was killed or completed)") ||
        !ENG_CHECK(!(s.flags & kStarted), "build the whole sequence before it first updates") ||
        !ENG_CHECK(!(c->flags & (kInSequence | kStarted)),
                   "a tween joins one sequence, before it first updates") ||
        !ENG_CHECK(c->loops >= 0, "a tween that loops forever cannot go inside a sequence"))
        return;
    // Climbs from the sequence to its outermost parent. Finding the child on the way would close a
    // circle, and walks over the tree would not end.
    for (uint32_t p = seq; p; p = m_nodes->get<Links>(p).parent)
        if (!ENG_CHECK(p != childKey.index, "a sequence cannot contain itself")) return;
    const uint32_t ci = childKey.index;
    Links& cl = m_nodes->get<Links>(ci);
    c->flags |= kInSequence;
    ++c->stamp; // leaves the active list
    cl.parent = seq;
    cl.seqStart = std::max(0.0f, atTime);
    // Sorted by start time; equal starts keep the order they were added in.
    uint32_t after = s.pl.seq.last;
    while (after && m_nodes->get<Links>(after).seqStart > cl.seqStart)
        after = m_nodes->get<Links>(after).prev;
    cl.prev = after;
    cl.next = after ? m_nodes->get<Links>(after).next : s.pl.seq.first;
    if (cl.next)
        m_nodes->get<Links>(cl.next).prev = ci;
    else
        s.pl.seq.last = ci;
    if (after)
        m_nodes->get<Links>(after).next = ci;
    else
        s.pl.seq.first = ci;
    s.pl.seq.lastStart = cl.seqStart;
    // The sequence reaches at least to the child's end: at 1 s, with a 0.5 s delay and 2 loops of
    // 1 s, that is 3.5 s. The sum is fixed here, which is why delay and loops are locked once a
    // tween has joined.
    s.duration =
        std::max(s.duration, float(double(cl.seqStart) + fullDuration(c->loops, c->duration, c->delay)));
}

// --- Control -----------------------------------------------------------------------------------------

template <class Pred, class Fn> int TweenService::forEachTop(Pred pred, Fn fn) {
    // Calls fn on the matching tweens that stand in the lists and returns how many there were.
    // Children of sequences are passed over, because adopt() outdated their entries.
    Busy busy(*this);
    int count = 0;
    // All three lists are guarded, since a callback run by fn may add a tween of any mode.
    for (int m = 0; m < 3; ++m)
        ++m_iterating[m];
    for (int m = 0; m < 3; ++m) {
        auto& list = m_active[m];
        // Fixed when the walk of this list begins, so tweens appended to it by callbacks are not
        // visited.
        const size_t size = list.size();
        for (size_t r = 0; r < size; ++r) {
            const Entry e = list[r];
            Node& n = *e.node;
            if (n.stamp != e.stamp || !(n.flags & kLive) || !pred(n, m_nodes->get<Links>(e.index))) continue;
            ++count;
            fn(e.index, n);
        }
    }
    for (int m = 0; m < 3; ++m)
        --m_iterating[m];
    return count;
}

// Runs no callbacks, so it needs neither the Busy nor the iteration guards.
template <class Pred> bool TweenService::anyTop(Pred pred) const {
    for (const auto& list : m_active)
        for (const Entry& e : list) {
            const Node& n = *e.node;
            if (n.stamp == e.stamp && (n.flags & kLive) && pred(n, m_nodes->get<Links>(e.index))) return true;
        }
    return false;
}

namespace {
struct ById {
    TweenId id;
    template <class N, class L> bool operator()(const N&, const L& l) const { return l.id == id; }
};
// Compares the generation too, so a new object in a reused handle slot does not match. A null
// target has index 0 and matches nothing.
struct ByTarget {
    uint32_t index, generation;
    explicit ByTarget(const Object* t)
        : index(t ? t->handleIndex() : 0), generation(t ? t->handleGeneration() : 0) {}
    template <class N, class L> bool operator()(const N& n, const L&) const {
        return index && n.targetIndex == index && n.targetGen == generation;
    }
};
struct Everything {
    template <class N, class L> bool operator()(const N&, const L&) const { return true; }
};
} // namespace

// Defines kill, complete, pause and play for one way of selecting tweens, returning the number
// selected. Killing after completing is harmless when completion has already killed the tween.
#define TB_TWEEN_CONTROL(Pred, arg)                                                                          \
    int TweenService::kill(arg, bool complete) {                                                             \
        return forEachTop(Pred, [&](uint32_t i, Node&) {                                                     \
            if (complete) completeNode(i);                                                                   \
            killNode(i, true);                                                                               \
        });                                                                                                  \
    }                                                                                                        \
    int TweenService::complete(arg) {                                                                        \
        return forEachTop(Pred, [&](uint32_t i, Node&) { completeNode(i); });                                \
    }                                                                                                        \
    int TweenService::pause(arg) {                                                                           \
        return forEachTop(Pred, [](uint32_t, Node& n) { n.flags |= kPaused; });                              \
    }                                                                                                        \
    int TweenService::play(arg) {                                                                            \
        return forEachTop(Pred, [](uint32_t, Node& n) { n.flags &= uint16_t(~kPaused); });                   \
    }

// The selector expressions use the parameter names given beside them, so the two must agree.
TB_TWEEN_CONTROL(ById{id}, TweenId id)
TB_TWEEN_CONTROL(ByTarget(target), const Object* target)
#undef TB_TWEEN_CONTROL

int TweenService::killAll(bool complete) {
    return forEachTop(Everything{}, [&](uint32_t i, Node&) {
        if (complete) completeNode(i);
        killNode(i, true);
    });
}
int TweenService::completeAll() {
    return forEachTop(Everything{}, [&](uint32_t i, Node&) { completeNode(i); });
}
int TweenService::pauseAll() {
    return forEachTop(Everything{}, [](uint32_t, Node& n) { n.flags |= kPaused; });
}
int TweenService::playAll() {
    return forEachTop(Everything{}, [](uint32_t, Node& n) { n.flags &= uint16_t(~kPaused); });
}

// Paused tweens count; completed ones kept alive without auto-kill do not. An empty id gives
// false, though many tweens may have none.
bool TweenService::isTweening(TweenId id) const {
    return !id.empty() &&
           anyTop([&](const Node& n, const Links& l) { return l.id == id && !(n.flags & kComplete); });
}
bool TweenService::isTweening(const Object* target) const {
    ByTarget match(target);
    return anyTop([&](const Node& n, const Links& l) { return match(n, l) && !(n.flags & kComplete); });
}

// --- Handles -----------------------------------------------------------------------------------------

template <class Self> Self TweenHandle<Self>::setEase(Ease ease) const {
    // As in the other setters, a dead key or a missing service is ignored, and the same handle
    // comes back for chaining.
    if (auto* n = s_current ? s_current->live(m_key) : nullptr) n->ease = ease;
    return Self(m_key);
}

template <class Self> Self TweenHandle<Self>::setDelay(float seconds) const {
    if (auto* n = s_current ? s_current->live(m_key) : nullptr) {
        // The parent added up its length when the tween joined, so a later change would leave that
        // length wrong.
        if (ENG_CHECK(!(n->flags & kInSequence), "set a tween's delay before adding it to a sequence"))
            n->delay = std::max(0.0f, seconds);
    }
    return Self(m_key);
}

template <class Self> Self TweenHandle<Self>::setLoops(int loops, LoopType type) const {
    if (auto* n = s_current ? s_current->live(m_key) : nullptr) {
        if (ENG_CHECK(!(n->flags & kInSequence), "set a tween's loops before adding it to a sequence")) {
            // Zero becomes one loop, and any negative count becomes -1, endless.
            n->loops = loops == 0 ? 1 : std::max(loops, -1);
            n->loopType = type;
        }
    }
    return Self(m_key);
}

// Takes effect through startup, so it matters only until the tween starts.
template <class Self> Self TweenHandle<Self>::setRelative(bool relative) const {
    if (auto* n = s_current ? s_current->live(m_key) : nullptr) {
        if (relative)
            n->flags |= kRelative;
        else
            n->flags &= uint16_t(~kRelative);
    }
    return Self(m_key);
}

template <class Self> Self TweenHandle<Self>::setId(TweenId id) const {
    if (!s_current) return Self(m_key);
    TweenService& s = *s_current;
    if (s.live(m_key)) s.m_nodes->get<TweenService::Links>(m_key.index).id = id;
    return Self(m_key);
}

template <class Self> Self TweenHandle<Self>::setTarget(const Object* target) const {
    if (!s_current) return Self(m_key);
    TweenService& s = *s_current;
    if (auto* n = s.live(m_key)) {
        // A bound tween's accessor reaches into its target. Watching another object would miss the
        // destruction of the one being written.
        if (ENG_CHECK(!(n->flags & kBound) || (target && target->handleIndex() == n->targetIndex &&
                                               target->handleGeneration() == n->targetGen),
                      "this tween already targets the object it animates; do not retarget it"))
            s.setTargetOf(*n, target);
    }
    return Self(m_key);
}

template <class Self> Self TweenHandle<Self>::setUpdate(TweenUpdate mode) const {
    if (!s_current) return Self(m_key);
    TweenService& s = *s_current;
    if (auto* n = s.live(m_key); n && n->update != mode) {
        n->update = mode;
        // The new entry outdates the one in the old list. A child just stores the mode, as its
        // sequence steps it.
        if (!(n->flags & kInSequence)) s.addToList(m_key.index);
    }
    return Self(m_key);
}

template <class Self> Self TweenHandle<Self>::setAutoKill(bool autoKill) const {
    if (auto* n = s_current ? s_current->live(m_key) : nullptr) {
        if (autoKill)
            n->flags |= kAutoKill;
        else
            n->flags &= uint16_t(~kAutoKill);
    }
    return Self(m_key);
}

template <class Self> Self TweenHandle<Self>::onStart(TweenCallback cb) const {
    if (s_current) s_current->setCallback(m_key, TweenService::kOnStart, std::move(cb));
    return Self(m_key);
}
template <class Self> Self TweenHandle<Self>::onUpdate(TweenCallback cb) const {
    if (s_current) s_current->setCallback(m_key, TweenService::kOnUpdate, std::move(cb));
    return Self(m_key);
}
template <class Self> Self TweenHandle<Self>::onStepComplete(TweenCallback cb) const {
    if (s_current) s_current->setCallback(m_key, TweenService::kOnStepComplete, std::move(cb));
    return Self(m_key);
}
template <class Self> Self TweenHandle<Self>::onComplete(TweenCallback cb) const {
    if (s_current) s_current->setCallback(m_key, TweenService::kOnComplete, std::move(cb));
    return Self(m_key);
}
template <class Self> Self TweenHandle<Self>::onKill(TweenCallback cb) const {
    if (s_current) s_current->setCallback(m_key, TweenService::kOnKill, std::move(cb));
    return Self(m_key);
}

template <class Self> void TweenHandle<Self>::kill(bool complete) const {
    if (!s_current) return;
    TweenService& s = *s_current;
    // Holds back the freeing until both steps are done, so the index stays valid between them.
    TweenService::Busy busy(s);
    if (!s.topLevel(m_key)) return;
    if (complete) s.completeNode(m_key.index);
    s.killNode(m_key.index, true);
}

template <class Self> void TweenHandle<Self>::complete() const {
    if (!s_current) return;
    TweenService& s = *s_current;
    TweenService::Busy busy(s);
    if (s.topLevel(m_key)) s.completeNode(m_key.index);
}

template <class Self> void TweenHandle<Self>::pause() const {
    if (auto* n = s_current ? s_current->topLevel(m_key) : nullptr) n->flags |= kPaused;
}

template <class Self> void TweenHandle<Self>::play() const {
    if (auto* n = s_current ? s_current->topLevel(m_key) : nullptr) n->flags &= uint16_t(~kPaused);
}

template <class Self> void TweenHandle<Self>::restart() const {
    if (!s_current) return;
    TweenService& s = *s_current;
    if (auto* n = s.topLevel(m_key)) {
        // The node keeps its list entry, so clearing flags and time is enough to make it run
        // again, delay first.
        s.rewindNode(m_key.index);
        n->flags &= uint16_t(~kPaused);
    }
}

// True for paused tweens, and for completed ones that auto-kill does not remove.
template <class Self> bool TweenHandle<Self>::isActive() const {
    return s_current && s_current->live(m_key) != nullptr;
}
template <class Self> bool TweenHandle<Self>::isPlaying() const {
    auto* n = s_current ? s_current->live(m_key) : nullptr;
    return n && !(n->flags & (kPaused | kComplete));
}
template <class Self> bool TweenHandle<Self>::isComplete() const {
    auto* n = s_current ? s_current->live(m_key) : nullptr;
    return n && (n->flags & kComplete);
}
template <class Self> float TweenHandle<Self>::elapsed() const {
    auto* n = s_current ? s_current->live(m_key) : nullptr;
    // Includes the delay: 1 s after a tween with a 0.4 s delay was created, this is 1 and not 0.6.
    return n ? float(n->elapsed) : 0.0f;
}
// Leaves the delay out, unlike elapsed().
template <class Self> float TweenHandle<Self>::duration(bool withLoops) const {
    auto* n = s_current ? s_current->live(m_key) : nullptr;
    if (!n) return 0;
    if (!withLoops) return n->duration;
    return n->loops < 0 ? std::numeric_limits<float>::infinity() : n->duration * float(n->loops);
}
template <class Self> int TweenHandle<Self>::completedLoops() const {
    auto* n = s_current ? s_current->live(m_key) : nullptr;
    return n ? s_current->m_nodes->get<TweenService::Links>(m_key.index).loopsDone : 0;
}
template <class Self> TweenId TweenHandle<Self>::id() const {
    auto* n = s_current ? s_current->live(m_key) : nullptr;
    return n ? s_current->m_nodes->get<TweenService::Links>(m_key.index).id : TweenId();
}

// The member templates are defined in this source file, so both handle types are instantiated
// here, after the definitions, for other files to link against.
template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

// Swaps the direction: the tween runs from the given value to the present one. At 5 with a given
// 2, it runs from 2 to 5, or from 7 to 5 when relative.
Tween Tween::from(bool relative) const {
    if (!s_current) return *this;
    TweenService& s = *s_current;
    auto* n = s.live(m_key);
    if (!n) return *this;
    const bool valued = n->valueKind == ValueKind::Float || n->valueKind == ValueKind::Vec2 ||
                        n->valueKind == ValueKind::Vec3 || n->valueKind == ValueKind::Vec4 ||
                        n->valueKind == ValueKind::Euler || n->valueKind == ValueKind::Quat;
    if (!ENG_CHECK(valued && !(n->flags & (kStarted | kFromApplied)),
                   "from() turns value and transform tweens around, once, before they start"))
        return *this;
    if (n->targetIndex && !detail::resolveHandle(n->targetIndex, n->targetGen)) return *this;
    ValueData& v = n->pl.value;
    float current[4] = {};
    n->acc.get(current);
    if (n->valueKind == ValueKind::Quat) {
        using Q = detail::TweenValue<Quat>;
        if (relative)
            Q::pack(Q::unpack(current) * Q::unpack(v.to), v.from);
        else
            std::memcpy(v.from, v.to, sizeof v.from);
    } else {
        for (int c = 0; c < 4; ++c)
            v.from[c] = relative ? current[c] + v.to[c] : v.to[c];
    }
    // Must follow the lines above, which still read the given value from v.to.
    std::memcpy(v.to, current, sizeof v.to);
    n->flags |= kFromApplied;
    if (relative)
        n->flags |= kRelative;
    else
        n->flags &= uint16_t(~kRelative);
    // Written at once, so the object does not show its old value until the first update or during
    // a delay.
    n->acc.set(v.from);
    return *this;
}

Sequence Sequence::append(Tween t) const {
    if (!s_current) return *this;
    TweenService& s = *s_current;
    // Starts where the sequence ends at this moment.
    if (auto* n = s.live(m_key)) s.adopt(m_key.index, n->duration, t.key());
    return *this;
}
Sequence Sequence::join(Tween t) const {
    if (!s_current) return *this;
    TweenService& s = *s_current;
    // Starts together with the child added last.
    if (auto* n = s.live(m_key)) s.adopt(m_key.index, n->pl.seq.lastStart, t.key());
    return *this;
}
Sequence Sequence::insert(float atTime, Tween t) const {
    if (!s_current) return *this;
    TweenService& s = *s_current;
    if (s.live(m_key)) s.adopt(m_key.index, atTime, t.key());
    return *this;
}
Sequence Sequence::appendInterval(float seconds) const {
    if (auto* n = s_current ? s_current->live(m_key) : nullptr) {
        if (!ENG_CHECK(!(n->flags & kStarted), "build the whole sequence before it first updates"))
            return *this;
        // A join() after the gap starts where the gap begins: with a length of 2 and an interval
        // of 1, join() places at 2 and append() at 3.
        n->pl.seq.lastStart = n->duration;
        n->duration += std::max(0.0f, seconds);
    }
    return *this;
}
Sequence Sequence::prependInterval(float seconds) const {
    if (!s_current) return *this;
    TweenService& s = *s_current;
    if (auto* n = s.live(m_key)) {
        if (!ENG_CHECK(!(n->flags & kStarted), "build the whole sequence before it first updates"))
            return *this;
        seconds = std::max(0.0f, seconds);
        // All starts shift by the same amount, so their order holds and no relinking is needed.
        for (uint32_t c = n->pl.seq.first; c; c = s.m_nodes->get<TweenService::Links>(c).next)
            s.m_nodes->get<TweenService::Links>(c).seqStart += seconds;
        n->duration += seconds;
        n->pl.seq.lastStart += seconds;
    }
    return *this;
}
Sequence Sequence::appendCallback(TweenCallback cb) const {
    if (!s_current) return *this;
    TweenService& s = *s_current;
    if (auto* n = s.live(m_key)) return insertCallback(n->duration, std::move(cb));
    return *this;
}
Sequence Sequence::insertCallback(float atTime, TweenCallback cb) const {
    if (!s_current) return *this;
    TweenService& s = *s_current;
    if (!s.live(m_key)) return *this;
    // A callback in a sequence is a child of zero length. It fires when the timeline reaches it
    // moving forward, and again in later loops once it has been rewound.
    const uint32_t i = s.allocNode(kCallback);
    const TweenKey key{i, (*s.m_nodes)[i].generation};
    s.setCallback(key, TweenService::kOnAction, std::move(cb));
    s.adopt(m_key.index, atTime, key);
    return *this;
}

} // namespace eng
