#pragma once
// The component types by name: each registers its reflected fields (engine/core/schema.h), its
// execution order and its load and copy hooks once, with ENG_COMPONENT in its .cpp.
#include "engine/content/field_codecs.h"
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace eng {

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
