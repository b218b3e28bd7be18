#pragma once
// The tween service: delayed calls, tweens of values and of engine objects, and sequences of them.
//
// Creating: every factory returns a handle whose options chain in the same statement:
//     tweens().scale(t, Vec3::one() * 1.3f, 0.17f).setLoops(2, LoopType::Yoyo).setEase(Ease::InBack)
//         .setUpdate(TweenUpdate::Real).onComplete([this] { onPressed(); });
// A tween first updates in the next update of its mode; it captures its start value then (after its
// delay), so options set in the creating statement all apply. Defaults: ease OutQuad, one loop,
// game time, auto-kill on completion.
//
// Time: TweenUpdate::Game runs on scaled frame time, Real on unscaled frame time (it keeps running at
// time scale 0), Physics once per physics step with the fixed step. The Engine steps them from its
// frame hooks (Physics in FixedStep; Game then Real in Tweens).
//
// Targets: a tween with a target (the shortcuts set it to the object they animate) stops quietly,
// with no further setter call or callback, once its target object is destroyed. Kill, complete,
// pause and play by target or by id act on top-level tweens and sequences; tweens inside a sequence
// belong to it and are controlled through it.
//
// Callbacks: start (first update after the delay), update (after each value change), step complete
// (each finished loop), complete (the end of the last loop), kill (any kill but a destroyed target's).
// Completing jumps to the end state and runs update, step complete and complete; an endlessly looping
// tween completes to its rest state: the end of its current loop, or for yoyo loops its start.
// Killing or completing anything from inside a callback is safe, and no callback runs twice for one
// event. A callback must not replace itself (set the same callback kind) while it runs.
//
// Memory: tweens, sequences and callbacks live in pools that grow in chunks; after reserve() (or once a
// high-water mark is reached) creating, running and killing them allocates nothing. Callbacks and
// getter/setter pairs are stored inline: captures up to TweenCallback::kCapacity (48) bytes per
// callback and detail::Accessor::kCapacity (32) bytes for a getter and setter together; bigger
// captures fail to compile.
#include "engine/core/slot_pool.h"
#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/scene/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/inline_function.h"
#include "engine/tween/tween_id.h"
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

class Transform;
class Camera;
class Renderer;
struct Material;
class Random;

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };
enum class TweenUpdate : uint8_t { Game, Real, Physics };
// Axes a shake leaves alone; combine with |.
enum class Axis : uint8_t { None = 0, X = 1, Y = 2, Z = 4 };
constexpr Axis operator|(Axis a, Axis b) { return Axis(uint8_t(a) | uint8_t(b)); }

using TweenCallback = InlineFunction<void(), 48>;

namespace detail {

enum class ValueKind : uint8_t { None, Float, Vec2, Vec3, Vec4, Quat, Euler, Shake, ShakeRotation, Path };

template <class T> struct TweenValue {
    static_assert(sizeof(T) == 0, "tweenable values are float, Vec2, Vec3, Color and Quat");
};
template <> struct TweenValue<float> {
    static constexpr ValueKind kind = ValueKind::Float;
    static void pack(float v, float* o) { o[0] = v; }
    static float unpack(const float* i) { return i[0]; }
};
template <> struct TweenValue<Vec2> {
    static constexpr ValueKind kind = ValueKind::Vec2;
    static void pack(Vec2 v, float* o) { o[0] = v.x, o[1] = v.y; }
    static Vec2 unpack(const float* i) { return {i[0], i[1]}; }
};
template <> struct TweenValue<Vec3> {
    static constexpr ValueKind kind = ValueKind::Vec3;
    static void pack(Vec3 v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }
    static Vec3 unpack(const float* i) { return {i[0], i[1], i[2]}; }
};
template <> struct TweenValue<Color> {
    static constexpr ValueKind kind = ValueKind::Vec4;
    static void pack(Color v, float* o) { o[0] = v.r, o[1] = v.g, o[2] = v.b, o[3] = v.a; }
    static Color unpack(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};
template <> struct TweenValue<Quat> {
    static constexpr ValueKind kind = ValueKind::Quat;
    static void pack(Quat v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z, o[3] = v.w; }
    static Quat unpack(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};

// A getter and a setter kept together in one inline buffer; values travel as up to four floats.
class Accessor {
public:
    static constexpr size_t kCapacity = 32;

    Accessor() = default;
    Accessor(Accessor&& o) noexcept { takeFrom(o); }
    Accessor& operator=(Accessor&& o) noexcept {
        if (this != &o) {
            reset();
            takeFrom(o);
        }
        return *this;
    }
    ~Accessor() { reset(); }

    template <class T, class G, class S> static Accessor make(G getter, S setter) {
        struct Pair {
            G get;
            S set;
        };
        static_assert(sizeof(Pair) <= kCapacity,
                      "getter and setter captures too large: capture pointers or Refs (32 bytes for both)");
        static_assert(alignof(Pair) <= 8, "getter/setter over-aligned");
        static constexpr Ops ops = {[](const void* p, float* out) {
                                        TweenValue<T>::pack(T(static_cast<const Pair*>(p)->get()), out);
                                    },
                                    [](const void* p, const float* in) {
                                        static_cast<const Pair*>(p)->set(TweenValue<T>::unpack(in));
                                    },
                                    [](void* dst, void* src) {
                                        ::new (dst) Pair(std::move(*static_cast<Pair*>(src)));
                                        static_cast<Pair*>(src)->~Pair();
                                    },
                                    std::is_trivially_destructible_v<Pair>
                                        ? nullptr
                                        : +[](void* p) { static_cast<Pair*>(p)->~Pair(); }};
        Accessor a;
        ::new (static_cast<void*>(a.m_buf)) Pair{std::move(getter), std::move(setter)};
        a.m_ops = &ops;
        return a;
    }

    explicit operator bool() const { return m_ops != nullptr; }
    void get(float* out) const { m_ops->get(m_buf, out); }
    void set(const float* in) const { m_ops->set(m_buf, in); }
    void reset() {
        if (m_ops && m_ops->destroy) m_ops->destroy(m_buf);
        m_ops = nullptr;
    }

private:
    struct Ops {
        void (*get)(const void*, float*);
        void (*set)(const void*, const float*);
        void (*move)(void*, void*);
        void (*destroy)(void*);
    };
    void takeFrom(Accessor& o) {
        if (!o.m_ops) return;
        o.m_ops->move(m_buf, o.m_buf);
        m_ops = o.m_ops;
        o.m_ops = nullptr;
    }
    const Ops* m_ops = nullptr;
    alignas(8) mutable unsigned char m_buf[kCapacity];
};

} // namespace detail

// Pool slot and generation of a tween or sequence; a handle to a killed one reads as inactive.
struct TweenKey {
    uint32_t index = 0;
    uint32_t generation = 0;
    friend bool operator==(TweenKey, TweenKey) = default;
};

// Options and control shared by tweens and sequences. Handles are small values: copy them freely.
// Every call on an inactive handle does nothing (queries read false / 0), also once the service is
// gone at engine shut-down, so an onDestroy() may kill its tweens unconditionally.
template <class Self> class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(TweenKey key) : m_key(key) {}

    Self setEase(Ease ease) const;
    Self setDelay(float seconds) const;
    // `loops` < 0 loops forever (not allowed inside a sequence).
    Self setLoops(int loops, LoopType type = LoopType::Restart) const;
    // The end value is an offset from the start value (a rotation applied after it for quaternions).
    Self setRelative(bool relative = true) const;
    Self setId(TweenId id) const;
    Self setTarget(const Object* target) const;
    Self setUpdate(TweenUpdate mode) const;
    // Without auto-kill a completed tween stays alive (restart() it; kill it when done).
    Self setAutoKill(bool autoKill) const;
    Self onStart(TweenCallback cb) const;
    Self onUpdate(TweenCallback cb) const;
    Self onStepComplete(TweenCallback cb) const;
    Self onComplete(TweenCallback cb) const;
    Self onKill(TweenCallback cb) const;

    void kill(bool complete = false) const;
    void complete() const;
    void pause() const;
    void play() const;
    // Back to the start value and the start of the delay, playing.
    void restart() const;

    bool isActive() const;
    bool isPlaying() const; // active, not paused, not complete
    bool isComplete() const;
    float elapsed() const;                       // seconds played, the delay included
    float duration(bool withLoops = true) const; // without the delay; infinite loops: +infinity
    int completedLoops() const;
    TweenId id() const;
    TweenKey key() const { return m_key; }

protected:
    TweenKey m_key;
};

class Tween : public TweenHandle<Tween> {
public:
    using TweenHandle::TweenHandle;
    // Turns the tween around: it jumps to the given end value now (with `relative`, the current value
    // plus it) and tweens back to the current value. Value and transform tweens only, before they start.
    Tween from(bool relative = false) const;
};

class Sequence : public TweenHandle<Sequence> {
public:
    using TweenHandle::TweenHandle;
    operator Tween() const { return Tween(m_key); }

    // Build a sequence in the statement that creates it: it cannot change once it has started.
    // A tween or sequence added here leaves the service's own list; the sequence owns and drives it
    // (its own update mode, pause and target options no longer apply; a destroyed target still skips it).
    // A sequence's timeline is linear (setEase does not apply to it); yoyo loops replay it backwards,
    // where callbacks do not run; incremental loops act as restart loops.
    Sequence append(Tween t) const;               // at the current end
    Sequence join(Tween t) const;                 // at the start of the last thing added
    Sequence insert(float atTime, Tween t) const; // at a time from the sequence's start
    Sequence appendInterval(float seconds) const;
    Sequence prependInterval(float seconds) const; // moves everything later
    Sequence appendCallback(TweenCallback cb) const;
    Sequence insertCallback(float atTime, TweenCallback cb) const;
};

class TweenService {
public:
    explicit TweenService(Random& random);
    ~TweenService();
    TweenService(const TweenService&) = delete;
    TweenService& operator=(const TweenService&) = delete;
    static TweenService& current();
    static bool exists();

    // Room for this many tweens and sequences before the pools grow.
    void reserve(int tweens, int sequences);
    // Advances every top-level tween of `mode`. Called by the engine's frame hooks.
    void update(TweenUpdate mode, float deltaSeconds);

    // --- Creating ---------------------------------------------------------------------------------
    // Calls `callback` after `delay` seconds (each loop, with setLoops).
    Tween delayedCall(float delay, TweenCallback callback);
    Sequence sequence();

    // Tweens what `getter` reads to `end` through `setter`; the value type (float, Vec2, Vec3, Color,
    // Quat) is the getter's. With a target, the tween stops when the target is destroyed, so the
    // lambdas may hold raw pointers to it.
    template <class G, class S, class T = std::decay_t<std::invoke_result_t<G&>>>
    Tween to(G getter, S setter, std::type_identity_t<T> end, float duration) {
        return to(nullptr, std::move(getter), std::move(setter), end, duration);
    }
    template <class G, class S, class T = std::decay_t<std::invoke_result_t<G&>>>
    Tween to(const Object* target, G getter, S setter, std::type_identity_t<T> end, float duration) {
        float packed[4] = {};
        detail::TweenValue<T>::pack(end, packed);
        return createValue(detail::TweenValue<T>::kind, target,
                           detail::Accessor::make<T>(std::move(getter), std::move(setter)), packed, duration,
                           false);
    }
    // Shakes a Vec3 around its start value and returns to it. `strength` per axis, `vibrato` direction
    // changes per second, `randomness` in degrees (0: straight back and forth, 180: anywhere).
    template <class G, class S>
    Tween shake(const Object* target, G getter, S setter, float duration, Vec3 strength, int vibrato = 10,
                float randomness = 90, bool fadeOut = true, Axis ignore = Axis::None) {
        return createShake(detail::ValueKind::Shake, target,
                           detail::Accessor::make<Vec3>(std::move(getter), std::move(setter)), duration,
                           strength, vibrato, randomness, fadeOut, ignore, false);
    }
    // Moves a Vec3 from its start value through `points` along straight legs at constant speed.
    // At most kMaxPathPoints points.
    static constexpr int kMaxPathPoints = 16;
    template <class G, class S>
    Tween path(const Object* target, G getter, S setter, std::span<const Vec3> points, float duration) {
        return createPath(target, detail::Accessor::make<Vec3>(std::move(getter), std::move(setter)), points,
                          duration, false);
    }

    // Transform shortcuts; each targets the transform's object.
    Tween move(Transform& t, Vec3 to, float duration);
    Tween moveX(Transform& t, float to, float duration);
    Tween moveY(Transform& t, float to, float duration);
    Tween moveZ(Transform& t, float to, float duration);
    Tween moveLocal(Transform& t, Vec3 to, float duration);
    Tween moveLocalX(Transform& t, float to, float duration);
    Tween moveLocalY(Transform& t, float to, float duration);
    Tween moveLocalZ(Transform& t, float to, float duration);
    Tween scale(Transform& t, Vec3 to, float duration);
    Tween scale(Transform& t, float uniform, float duration);
    Tween scaleX(Transform& t, float to, float duration);
    Tween scaleY(Transform& t, float to, float duration);
    Tween scaleZ(Transform& t, float to, float duration);
    // Quaternions slerp; Euler angles (degrees) take the shortest way per axis, or, relative, turn by
    // exactly the given angles (more than 360 included).
    Tween rotate(Transform& t, Quat to, float duration);
    Tween rotate(Transform& t, Vec3 eulerTo, float duration);
    Tween rotateLocal(Transform& t, Quat to, float duration);
    Tween rotateLocal(Transform& t, Vec3 eulerTo, float duration);
    // Shakes of the local pose; rotation strength is in degrees.
    Tween shakePosition(Transform& t, float duration, Vec3 strength = Vec3::one(), int vibrato = 10,
                        float randomness = 90, bool fadeOut = true, Axis ignore = Axis::None);
    Tween shakePosition(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                        bool fadeOut = true, Axis ignore = Axis::None);
    Tween shakeRotation(Transform& t, float duration, Vec3 strength = Vec3(90, 90, 90), int vibrato = 10,
                        float randomness = 90, bool fadeOut = true, Axis ignore = Axis::None);
    Tween shakeRotation(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                        bool fadeOut = true, Axis ignore = Axis::None);
    Tween shakeScale(Transform& t, float duration, Vec3 strength = Vec3::one(), int vibrato = 10,
                     float randomness = 90, bool fadeOut = true, Axis ignore = Axis::None);
    Tween shakeScale(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                     bool fadeOut = true, Axis ignore = Axis::None);
    // Straight legs from the current position through `points` (world or local).
    Tween movePath(Transform& t, std::span<const Vec3> points, float duration, bool local = false);

    Tween fieldOfView(Camera& camera, float to, float duration);
    // A named colour of the renderer's own material copy (Renderer::material()); "_Color" is the main one.
    Tween materialColor(Renderer& renderer, std::string_view property, Color to, float duration);
    // A named colour of a material that `owner` keeps alive (a camera's sky copy, say).
    Tween materialColor(Material& material, const Object* owner, std::string_view property, Color to,
                        float duration);

    // --- Control of top-level tweens and sequences; each returns how many it touched ---------------
    int kill(TweenId id, bool complete = false);
    int kill(const Object* target, bool complete = false);
    int killAll(bool complete = false);
    int complete(TweenId id);
    int complete(const Object* target);
    int completeAll();
    int pause(TweenId id);
    int pause(const Object* target);
    int pauseAll();
    int play(TweenId id);
    int play(const Object* target);
    int playAll();
    // Some live tween or sequence with this id / target has not completed yet.
    bool isTweening(TweenId id) const;
    bool isTweening(const Object* target) const;

    // --- Figures ------------------------------------------------------------------------------------
    int activeCount() const { return m_liveNodes; } // tweens, sequences and their children
    int capacity() const;
    int peakCount() const { return m_peakNodes; }

private:
    template <class Self> friend class TweenHandle;
    friend class Tween;
    friend class Sequence;
    struct Node;
    struct Links;
    struct CallbackSlot;
    struct PathBlock;
    struct Entry {
        Node* node; // nodes never move, so the update walk skips the chunk lookup
        uint32_t index;
        uint32_t stamp;
    };
    struct Busy;
    // kOnAction: a delayed call's or sequence callback's own call, run as each loop ends.
    enum CallbackKind : uint8_t { kOnStart, kOnUpdate, kOnStepComplete, kOnComplete, kOnKill, kOnAction };

    Tween createValue(detail::ValueKind kind, const Object* target, detail::Accessor&& acc, const float* end,
                      float duration, bool bound);
    Tween createShake(detail::ValueKind kind, const Object* target, detail::Accessor&& acc, float duration,
                      Vec3 strength, int vibrato, float randomness, bool fadeOut, Axis ignore, bool bound);
    Tween createPath(const Object* target, detail::Accessor&& acc, std::span<const Vec3> points,
                     float duration, bool bound);

    Node* live(TweenKey key) const;
    Node* topLevel(TweenKey key) const;
    bool alive(uint32_t index, uint32_t generation) const;
    uint32_t allocNode(uint8_t kind);
    void setTargetOf(Node& n, const Object* target);
    void addToList(uint32_t index);
    void compactList(int mode);
    void setCallback(TweenKey key, uint8_t kind, TweenCallback&& cb);
    bool fire(uint32_t index, uint8_t kind);
    void killNode(uint32_t index, bool runKillCallback);
    void freeNode(uint32_t index);
    void flushPending();
    void completeNode(uint32_t index);
    void rewindNode(uint32_t index);
    void rewindChildren(uint32_t seq);
    bool childTargetAlive(Node& child);
    void step(uint32_t index, Node& n, float dt);
    void startup(Node& n);
    void gotoTime(uint32_t index, double t);
    void gotoSequence(uint32_t index, double t);
    bool moveTimeline(uint32_t seq, double from, double to);
    void applyValue(Node& n, int loop, float pos);
    void adopt(uint32_t seq, float atTime, TweenKey child);
    template <class Pred, class Fn> int forEachTop(Pred pred, Fn fn);
    template <class Pred> bool anyTop(Pred pred) const;

    Random& m_random;
    // Nodes with their links, callbacks and path points; slot 0 is null.
    std::unique_ptr<SlotPool<Node, Links>> m_nodes;
    std::unique_ptr<SlotPool<CallbackSlot>> m_callbacks;
    std::unique_ptr<SlotPool<PathBlock>> m_paths;
    std::vector<Entry> m_active[3];
    int m_iterating[3] = {};         // walks under way per list: no compaction meanwhile
    std::vector<uint32_t> m_dead;    // list positions found stale during an update
    std::vector<uint32_t> m_pending; // killed nodes freed when the outermost call returns
    int m_depth = 0;
    int m_liveNodes = 0;
    int m_peakNodes = 0;
};

} // namespace eng
