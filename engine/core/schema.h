#pragma once
// The reflection records: a type registers its serialized fields once (name, member) and the same
// table reads it from JSON, copies it and checks it, with errors that say where (file, object, key
// path) and what was expected. Components, nested records, settings, layers and input scripts are
// all read this way.
//
//   struct Spinner : eng::Component {
//       float speed = 90;
//       static void reflect(eng::ComponentReflector& r) { r.field("speed", &Spinner::speed); }
//   };
//   ENG_COMPONENT(Spinner, 0)   // in the .cpp; 0 is the execution order (lower first)
//
// Records (plain structs used as field values) give `static void reflect(eng::Reflector<R>&)`.
// Headers that only declare reflect() include engine/core/schema_fwd.h.
//
// A field can carry the values it accepts, written right after it:
//   r.field("count", &Spawner::count).range(1, 100).field("names", &Spawner::names).nonEmpty();
// Every load checks them (so `validate` and the player refuse the same content), whether or not the
// file gives the field, and names the field in the error. An optional number is checked when it
// holds one.
//
// A record may mark keys it cannot do without (`r.field("name", &State::name).required()`) and name
// itself for the error when it is no object or misses one of them (`static constexpr const char*
// kExpected = "expected a state object with a \"name\""`); such a record is then left as it was.
//
// A field may sit inside members of members, for flat files of dotted names:
//   r.field("ads.banner.fill", &Settings::ads, &Ads::banner, &AdKind::fill)
//
// Loading never throws: a bad value is reported through LoadContext::error and the field keeps its
// default.
#include "engine/core/log.h"
#include "engine/core/schema_fwd.h"
#include "engine/math/color.h"
#include "engine/math/quat.h"
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

using Json = nlohmann::ordered_json;
class Content;
class SceneObject;

// Where a value being loaded sits, for error messages, and what it may refer to.
struct LoadContext {
    std::string file;
    std::string objectPath;
    std::string field;
    std::vector<std::string>* errors = nullptr;
    Content* content = nullptr;
    // Resolves "Root/Child/..." among the roots of the file being loaded.
    std::function<SceneObject*(const std::string& path)> resolvePath;
    // Run once every object of the file exists (references).
    std::vector<std::function<void()>> fixups;

    LoadContext() = default;
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;
    // Adds the line that counts the errors past kMaxErrors.
    ~LoadContext();

    // The first kMaxErrors errors are listed; the rest are only counted, so that content with millions
    // of bad values costs neither gigabytes of messages nor a screenful per value.
    static constexpr size_t kMaxErrors = 100;
    // "file: object: field: message", leaving out the parts that are empty.
    void error(const std::string& message);

private:
    size_t m_count = 0, m_dropped = 0;
    std::string m_droppedFile;
};

template <class M, class Enable> struct FieldCodec; // no codec: the field type is not serializable

template <class M> struct PlainCopy {
    static void copy(M& dst, const M& src, CloneContext&) { dst = src; }
};

template <> struct FieldCodec<bool> : PlainCopy<bool> {
    static void load(const Json& v, bool& out, LoadContext& ctx) {
        if (!v.is_boolean()) return ctx.error("expected true or false");
        out = v.get<bool>();
    }
};
// No authored number needs more than a million either way (the shipped content stays within a few
// thousand), and one beyond it (a gravity of 3e38) only overflows the game's arithmetic.
constexpr double kMaxContentNumber = 1e6;
// Numbers as the engine holds them: false when the value is no integer, or no number, within
// ±kMaxContentNumber.
bool jsonInt(const Json& v, int& out);
bool jsonFloat(const Json& v, float& out);
bool jsonDouble(const Json& v, double& out);

template <> struct FieldCodec<int> : PlainCopy<int> {
    static void load(const Json& v, int& out, LoadContext& ctx) {
        if (!v.is_number_integer()) return ctx.error("expected an integer");
        if (!jsonInt(v, out)) ctx.error("expected a whole number from -1000000 to 1000000");
    }
};
// Counts that may run past a million (frame numbers).
template <> struct FieldCodec<uint64_t> : PlainCopy<uint64_t> {
    static void load(const Json& v, uint64_t& out, LoadContext& ctx) {
        if (!v.is_number_unsigned()) return ctx.error("expected a whole number >= 0");
        out = v.get<uint64_t>();
    }
};
template <class F>
    requires std::is_floating_point_v<F>
struct FieldCodec<F> : PlainCopy<F> {
    static void load(const Json& v, F& out, LoadContext& ctx) {
        if (!v.is_number()) return ctx.error("expected a number");
        double d;
        if (!jsonDouble(v, d)) return ctx.error("expected a number from -1000000 to 1000000");
        out = F(d);
    }
};
template <> struct FieldCodec<std::string> : PlainCopy<std::string> {
    static void load(const Json& v, std::string& out, LoadContext& ctx) {
        if (!v.is_string()) return ctx.error("expected a string");
        out = v.get<std::string>();
    }
};

bool loadFloats(const Json& v, float* out, size_t n, LoadContext& ctx);

template <> struct FieldCodec<Vec2> : PlainCopy<Vec2> {
    static void load(const Json& v, Vec2& out, LoadContext& ctx) { loadFloats(v, &out.x, 2, ctx); }
};
template <> struct FieldCodec<Vec3> : PlainCopy<Vec3> {
    static void load(const Json& v, Vec3& out, LoadContext& ctx) { loadFloats(v, &out.x, 3, ctx); }
};
template <> struct FieldCodec<Vec4> : PlainCopy<Vec4> {
    static void load(const Json& v, Vec4& out, LoadContext& ctx) { loadFloats(v, &out.x, 4, ctx); }
};
// Rotations are authored as Euler angles in degrees.
template <> struct FieldCodec<Quat> : PlainCopy<Quat> {
    static void load(const Json& v, Quat& out, LoadContext& ctx) {
        Vec3 e;
        if (loadFloats(v, &e.x, 3, ctx)) out = Quat::euler(e);
    }
};
// Colours: "#RRGGBB[AA]" or [r, g, b] / [r, g, b, a] in 0..1.
template <> struct FieldCodec<Color> : PlainCopy<Color> {
    static void load(const Json& v, Color& out, LoadContext& ctx);
};

// Enums name their values: template <> struct EnumNames<E> { static constexpr std::pair<const char*, E>
// values[] = {{"A", E::A}, ...}; };
template <class E>
    requires std::is_enum_v<E>
struct FieldCodec<E> : PlainCopy<E> {
    static void load(const Json& v, E& out, LoadContext& ctx) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            for (const auto& [name, value] : EnumNames<E>::values)
                if (s == name) {
                    out = value;
                    return;
                }
        }
        std::string names;
        for (const auto& [name, value] : EnumNames<E>::values) names += std::string(names.empty() ? "" : ", ") + name;
        ctx.error("expected one of: " + names);
    }
};

// An element type may name what a list of it holds, for the error (`static constexpr const char*
// kListOf = "states"`: "expected a list of states").
template <class M> struct FieldCodec<std::vector<M>> {
    static void load(const Json& v, std::vector<M>& out, LoadContext& ctx) {
        if (!v.is_array()) {
            if constexpr (requires { M::kListOf; })
                return ctx.error(std::string("expected a list of ") + M::kListOf);
            else
                return ctx.error("expected a list");
        }
        out.clear();
        out.resize(v.size());
        std::string base = ctx.field;
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.field = base + "[" + std::to_string(i) + "]";
            FieldCodec<M>::load(v[i], out[i], ctx);
        }
        ctx.field = base;
    }
    static void copy(std::vector<M>& dst, const std::vector<M>& src, CloneContext& ctx) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) FieldCodec<M>::copy(dst[i], src[i], ctx);
    }
};

// A value that may be left out: null or an absent key leaves it empty, and so does a bad value
// (after its error).
template <class M> struct FieldCodec<std::optional<M>> {
    static void load(const Json& v, std::optional<M>& out, LoadContext& ctx) {
        out.reset();
        if (v.is_null()) return;
        M value{};
        size_t before = ctx.errors->size();
        FieldCodec<M>::load(v, value, ctx);
        if (ctx.errors->size() == before) out = std::move(value);
    }
    static void copy(std::optional<M>& dst, const std::optional<M>& src, CloneContext& ctx) {
        if (!src) return dst.reset();
        if (!dst) dst.emplace();
        FieldCodec<M>::copy(*dst, *src, ctx);
    }
};

template <class M, size_t N> struct FieldCodec<std::array<M, N>> {
    static void load(const Json& v, std::array<M, N>& out, LoadContext& ctx) {
        if (!v.is_array() || v.size() != N) return ctx.error("expected a list of " + std::to_string(N));
        std::string base = ctx.field;
        for (size_t i = 0; i < N; ++i) {
            ctx.field = base + "[" + std::to_string(i) + "]";
            FieldCodec<M>::load(v[i], out[i], ctx);
        }
        ctx.field = base;
    }
    static void copy(std::array<M, N>& dst, const std::array<M, N>& src, CloneContext& ctx) {
        for (size_t i = 0; i < N; ++i) FieldCodec<M>::copy(dst[i], src[i], ctx);
    }
};

struct FieldInfo {
    std::string name;
    bool required = false; // a record without this key (or with null) is rejected
    std::function<void(void* self, const Json& value, LoadContext& ctx)> load;
    std::function<void(void* dst, const void* src, CloneContext& ctx)> copy;

    // What the field accepts (see range(), above(), nonEmpty()).
    double min = -HUGE_VAL, max = HUGE_VAL;
    bool minExclusive = false, nonEmpty = false;
    std::function<std::optional<double>(const void* self)> number; // numeric fields; empty: nothing to check
    std::function<size_t(const void* self)> size;                  // lists and strings
    // The error when the loaded value is outside what the field accepts; empty when it is fine.
    std::string refusal(const void* self) const;
};

namespace detail {
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
// The member at the end of a chain of member pointers (one for a plain field).
template <class T, class P, class... Rest> auto& reach(T& obj, P member, Rest... rest) {
    if constexpr (sizeof...(Rest) == 0)
        return obj.*member;
    else
        return reach(obj.*member, rest...);
}
} // namespace detail

// Base is the type `self` points to in the erased calls: Component for components (so a base
// class's reflect() serves every derived type), the record itself for records.
template <class Base> class Reflector {
public:
    explicit Reflector(std::vector<FieldInfo>& out) : m_fields(out) {}

    // A record may also reflect the members of a plain struct it derives from.
    template <class M, class C, class... Inner> Reflector& field(const char* name, M C::*member, Inner... inner) {
        static_assert(std::is_base_of_v<Base, C> || std::is_base_of_v<C, Base>, "member of an unrelated type");
        using T = std::remove_cvref_t<decltype(detail::reach(std::declval<C&>(), member, inner...))>;
        auto at = [member, inner...](auto* self) -> auto& {
            using Self = std::conditional_t<std::is_const_v<std::remove_pointer_t<decltype(self)>>, const C, C>;
            using B = std::conditional_t<std::is_const_v<Self>, const Base, Base>;
            return detail::reach(*static_cast<Self*>(static_cast<B*>(self)), member, inner...);
        };
        FieldInfo f;
        f.name = name;
        f.load = [at](void* self, const Json& v, LoadContext& ctx) { FieldCodec<T>::load(v, at(self), ctx); };
        f.copy = [at](void* dst, const void* src, CloneContext& ctx) { FieldCodec<T>::copy(at(dst), at(src), ctx); };
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            f.number = [at](const void* self) -> std::optional<double> { return double(at(self)); };
        } else if constexpr (detail::IsOptional<T>::value) {
            if constexpr (std::is_arithmetic_v<typename T::value_type> && !std::is_same_v<typename T::value_type, bool>)
                f.number = [at](const void* self) -> std::optional<double> {
                    const T& v = at(self);
                    return v ? std::optional<double>(double(*v)) : std::nullopt;
                };
        }
        if constexpr (requires(const T& m) { m.size(); })
            f.size = [at](const void* self) { return size_t(at(self).size()); };
        m_fields.push_back(std::move(f));
        return *this;
    }

    // The last field accepts only values from lo to hi (both included).
    Reflector& range(double lo, double hi) {
        FieldInfo& f = numeric();
        f.min = lo;
        f.max = hi;
        return *this;
    }
    Reflector& atLeast(double lo) { return range(lo, HUGE_VAL); }
    // The last field accepts only values greater than lo (and at most hi).
    Reflector& above(double lo, double hi = HUGE_VAL) {
        range(lo, hi);
        m_fields.back().minExclusive = true;
        return *this;
    }
    // A record without the last field (or with null there) is rejected.
    Reflector& required() {
        m_fields.back().required = true;
        return *this;
    }
    // The last field (a list or a string) must hold something.
    Reflector& nonEmpty() {
        ENG_ASSERT(!m_fields.empty() && m_fields.back().size, "nonEmpty() follows a list or string field");
        m_fields.back().nonEmpty = true;
        return *this;
    }

private:
    FieldInfo& numeric() {
        ENG_ASSERT(!m_fields.empty() && m_fields.back().number, "a range follows a numeric field");
        return m_fields.back();
    }
    std::vector<FieldInfo>& m_fields;
};

// Loads every key of `obj` into the fields of `self`; unknown keys are errors. `skip` lists keys
// the caller handles itself.
void loadFields(const std::vector<FieldInfo>& fields, void* self, const Json& obj, LoadContext& ctx,
                std::initializer_list<const char*> skip = {});
void copyFields(const std::vector<FieldInfo>& fields, void* dst, const void* src, CloneContext& ctx);
// The field of this name (the last one given); null when there is none.
const FieldInfo* findField(const std::vector<FieldInfo>& fields, const std::string& name);
// An object holding every required key of `fields` with a value other than null.
bool hasRequiredFields(const std::vector<FieldInfo>& fields, const Json& obj);
// "expected an object" (with the required keys named) for a record without its own message.
std::string recordShapeError(const std::vector<FieldInfo>& fields);

template <class R> const std::vector<FieldInfo>& recordFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        Reflector<R> r(f);
        R::reflect(r);
        return f;
    }();
    return fields;
}

template <class R>
    requires requires(Reflector<R>& r) { R::reflect(r); }
struct FieldCodec<R> {
    static void load(const Json& v, R& out, LoadContext& ctx) {
        if (!hasRequiredFields(recordFields<R>(), v)) {
            if constexpr (requires { R::kExpected; })
                return ctx.error(R::kExpected);
            else
                return ctx.error(recordShapeError(recordFields<R>()));
        }
        loadFields(recordFields<R>(), &out, v, ctx);
    }
    static void copy(R& dst, const R& src, CloneContext& ctx) { copyFields(recordFields<R>(), &dst, &src, ctx); }
};

} // namespace eng
