#pragma once
// The reflection table: every component type and nested record registers its serialized fields
// once (name, member); the same table drives loading, cloning and content validation.
//
//   struct Spinner : eng::Component {
//       float speed = 90;
//       static void reflect(eng::ComponentReflector& r) { r.field("speed", &Spinner::speed); }
//   };
//   ENG_COMPONENT(Spinner, 0)   // in the .cpp; 0 is the execution order (lower first)
//
// Records (plain structs used as field values) give `static void reflect(eng::Reflector<R>&)`.
//
// A field can carry the values it accepts, written right after it:
//   r.field("count", &Spawner::count).range(1, 100).field("names", &Spawner::names).nonEmpty();
// Every load checks them (so `validate` and the player refuse the same content), whether or not the
// file gives the field, and names the field in the error.
//
// A record may mark keys it cannot do without (`r.field("name", &State::name).required()`) and name
// itself for the error when it is no object or misses one of them (`static constexpr const char*
// kExpected = "expected a state object with a \"name\""`); such a record is then left as it was.
#include "engine/content/field_codecs.h"
#include "engine/core/log.h"
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace eng {

class Component;

struct FieldInfo {
    std::string name;
    bool required = false; // a record without this key (or with null) is rejected
    std::function<void(void* self, const Json& value, LoadContext& ctx)> load;
    std::function<void(void* dst, const void* src, CloneContext& ctx)> copy;

    // What the field accepts (see range(), above(), nonEmpty()).
    double min = -HUGE_VAL, max = HUGE_VAL;
    bool minExclusive = false, nonEmpty = false;
    std::function<double(const void* self)> number; // numeric fields
    std::function<size_t(const void* self)> size;   // lists and strings
    // The error when the loaded value is outside what the field accepts; empty when it is fine.
    std::string refusal(const void* self) const;
};

// Base is the type `self` points to in the erased calls: Component for components (so a base
// class's reflect() serves every derived type), the record itself for records.
template <class Base> class Reflector {
public:
    explicit Reflector(std::vector<FieldInfo>& out) : m_fields(out) {}

    // A record may also reflect the members of a plain struct it derives from.
    template <class M, class C> Reflector& field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<Base, C> || std::is_base_of_v<C, Base>,
                      "member of an unrelated type");
        FieldInfo f;
        f.name = name;
        f.load = [member](void* self, const Json& v, LoadContext& ctx) {
            C* obj = static_cast<C*>(static_cast<Base*>(self));
            FieldCodec<M>::load(v, obj->*member, ctx);
        };
        f.copy = [member](void* dst, const void* src, CloneContext& ctx) {
            C* d = static_cast<C*>(static_cast<Base*>(dst));
            const C* s = static_cast<const C*>(static_cast<const Base*>(src));
            FieldCodec<M>::copy(d->*member, s->*member, ctx);
        };
        if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>)
            f.number = [member](const void* self) {
                return double(static_cast<const C*>(static_cast<const Base*>(self))->*member);
            };
        if constexpr (requires(const M& m) { m.size(); })
            f.size = [member](const void* self) {
                return size_t((static_cast<const C*>(static_cast<const Base*>(self))->*member).size());
            };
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
using ComponentReflector = Reflector<Component>;

// Loads every key of `obj` into the fields of `self`; unknown keys are errors. `skip` lists keys
// the caller handles itself.
void loadFields(const std::vector<FieldInfo>& fields, void* self, const Json& obj, LoadContext& ctx,
                std::initializer_list<const char*> skip = {});
void copyFields(const std::vector<FieldInfo>& fields, void* dst, const void* src, CloneContext& ctx);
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

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    int executionOrder = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    // Runs once a component's fields are loaded from content (a type with `void afterLoad(LoadContext&)`),
    // for components that build parts of their object from what they were given.
    std::function<void(Component*, LoadContext&)> afterLoad;
    // Runs once a copy's fields are copied (a type with `void afterCopy(const T& original)`), for
    // run-time state the copied fields were laid out against.
    std::function<void(Component* copy, const Component* original)> afterCopy;
};

class TypeRegistry {
public:
    static void add(TypeInfo info);
    static const TypeInfo* find(std::type_index type);
    static const TypeInfo* find(const std::string& name);
};

template <class T> struct ComponentRegistrar {
    ComponentRegistrar(const char* name, int order) {
        TypeInfo info;
        info.name = name;
        info.type = typeid(T);
        info.executionOrder = order;
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (requires(ComponentReflector& r) { T::reflect(r); }) {
            ComponentReflector r(info.fields);
            T::reflect(r);
        }
        if constexpr (requires(T& t, LoadContext& ctx) { t.afterLoad(ctx); })
            info.afterLoad = [](Component* c, LoadContext& ctx) { static_cast<T*>(c)->afterLoad(ctx); };
        if constexpr (requires(T& t, const T& o) { t.afterCopy(o); })
            info.afterCopy = [](Component* c, const Component* o) {
                static_cast<T*>(c)->afterCopy(*static_cast<const T*>(o));
            };
        TypeRegistry::add(std::move(info));
    }
};

} // namespace eng

#define ENG_COMPONENT(Type, order) static ::eng::ComponentRegistrar<Type> s_componentRegistrar_##Type(#Type, order)
