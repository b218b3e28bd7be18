#pragma once
// How references and shared assets read from JSON and copy during instantiate(); the plain value
// types are in engine/core/schema.h.
#include "engine/core/schema.h"
#include "engine/scene/scene_object.h"
#include <memory>
#include <string>
#include <unordered_map>

namespace eng {

// Maps objects and components of a cloned tree to their copies.
struct CloneContext {
    std::unordered_map<const Object*, Object*> map;
    Object* remap(Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
};

// References: "Root/Child" inside the same file, "@template" or "@template/Child" for a template,
// or null. A Ref to a component type takes that component of the named object.
SceneObject* resolveReference(const std::string& path, LoadContext& ctx);
// The descendant at "Child/Grandchild" below `root` by exact names; null when there is none.
SceneObject* findChildByPath(SceneObject* root, const std::string& path);

template <class T> struct FieldCodec<Ref<T>> {
    static void load(const Json& v, Ref<T>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        if (!v.is_string()) return ctx.error("expected an object path or null");
        LoadContext* c = &ctx;
        Ref<T>* target = &out;
        std::string path = v.get<std::string>(), file = ctx.file, objectPath = ctx.objectPath, field = ctx.field;
        auto resolve = ctx.resolvePath; // the file this value came from
        ctx.fixups.push_back([=] {
            c->file = file;
            c->objectPath = objectPath;
            c->field = field;
            c->resolvePath = resolve;
            SceneObject* o = resolveReference(path, *c);
            if (!o) return;
            if constexpr (std::is_same_v<T, SceneObject>) {
                target->reset(o);
            } else {
                T* comp = o->getComponent<T>();
                if (!comp) return c->error("'" + path + "' has no component of the referenced type");
                target->reset(comp);
            }
        });
    }
    static void copy(Ref<T>& dst, const Ref<T>& src, CloneContext& ctx) {
        T* s = src.get();
        dst.reset(s ? static_cast<T*>(ctx.remap(s)) : nullptr);
    }
};

// Shared immutable assets (controllers, clips, avatars, materials) by name. An asset type gives
//   static constexpr const char* kAssetFolder = "controllers";
//   static std::shared_ptr<A> loadAsset(const Json& file, LoadContext& ctx);
template <class A>
concept ContentAsset = requires(const Json& j, LoadContext& ctx) {
    { A::kAssetFolder } -> std::convertible_to<const char*>;
    { A::loadAsset(j, ctx) } -> std::convertible_to<std::shared_ptr<A>>;
};

using AssetLoader = std::shared_ptr<const void> (*)(const Json& file, LoadContext& ctx);
// Loads content/<folder>/<name>.json once per Content and caches it; null (with an error) on failure.
std::shared_ptr<const void> loadAsset(const char* folder, const std::string& name, LoadContext& ctx,
                                      AssetLoader loader);
// Lets `tossbrawl validate` find and load every asset of a kind.
void registerAssetKind(const char* folder, AssetLoader loader);

template <ContentAsset A> std::shared_ptr<const void> eraseAssetLoad(const Json& j, LoadContext& ctx) {
    return A::loadAsset(j, ctx);
}
template <ContentAsset A> std::shared_ptr<const A> loadAssetByName(const std::string& name, LoadContext& ctx) {
    return std::static_pointer_cast<const A>(loadAsset(A::kAssetFolder, name, ctx, &eraseAssetLoad<A>));
}
template <ContentAsset A> struct AssetKindRegistrar {
    AssetKindRegistrar() { registerAssetKind(A::kAssetFolder, &eraseAssetLoad<A>); }
};

template <ContentAsset A> struct FieldCodec<std::shared_ptr<const A>> : PlainCopy<std::shared_ptr<const A>> {
    static void load(const Json& v, std::shared_ptr<const A>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        if (!v.is_string()) return ctx.error(std::string("expected the name of an asset in ") + A::kAssetFolder);
        out = loadAssetByName<A>(v.get<std::string>(), ctx);
    }
};

} // namespace eng

#define ENG_ASSET_KIND(Type) static ::eng::AssetKindRegistrar<Type> s_assetKindRegistrar_##Type
