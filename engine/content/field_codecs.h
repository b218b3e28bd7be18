#pragma once
// How each field type reads from JSON and copies during instantiate(). Loading never throws:
// a bad value is reported through LoadContext::error and the field keeps its default.
#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/scene/scene_object.h"
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

using Json = nlohmann::ordered_json;
class Content;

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
    void error(const std::string& message);

private:
    size_t m_count = 0, m_dropped = 0;
    std::string m_droppedFile;
};

// Maps objects and components of a cloned tree to their copies.
struct CloneContext {
    std::unordered_map<const Object*, Object*> map;
    Object* remap(Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
};

template <class M, class Enable = void> struct FieldCodec; // no codec: the field type is not serializable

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

template <> struct FieldCodec<int> : PlainCopy<int> {
    static void load(const Json& v, int& out, LoadContext& ctx) {
        if (!v.is_number_integer()) return ctx.error("expected an integer");
        if (!jsonInt(v, out)) ctx.error("expected a whole number from -1000000 to 1000000");
    }
};
template <> struct FieldCodec<float> : PlainCopy<float> {
    static void load(const Json& v, float& out, LoadContext& ctx) {
        if (!v.is_number()) return ctx.error("expected a number");
        if (!jsonFloat(v, out)) ctx.error("expected a number from -1000000 to 1000000");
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
template <class E> struct EnumNames;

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
