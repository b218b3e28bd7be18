/*
 * Holds the process-wide tables of component types and asset kinds, and finds the objects that
 * textual references name. Component types are kept once and indexed both by C++ type, as cloning
 * needs, and by name. References starting with "@" go through the Content in the LoadContext,
 * others through the context's own resolver, and a failed lookup is reported there.
 */
#include "engine/content/reflection.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/scene/execution_order.h"
#include <map>

namespace eng {
namespace {
struct Registry {
    // Owned through pointers so that each TypeInfo keeps its address when the vector grows; both
    // maps point at them.
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::map<std::string, TypeInfo*> byName;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

void TypeRegistry::add(TypeInfo info) {
    Registry& r = registry();
    ENG_ASSERT(!r.byName.count(info.name), "a component type name is registered twice: rename one of them");
    setExecutionOrder(info.type, info.executionOrder);
    // info is moved from here on, so the maps take their keys from p, and p itself is given away
    // last.
    auto p = std::make_unique<TypeInfo>(std::move(info));
    r.byType[p->type] = p.get();
    r.byName[p->name] = p.get();
    r.types.push_back(std::move(p));
}

const TypeInfo* TypeRegistry::find(std::type_index type) {
    auto& m = registry().byType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(const std::string& name) {
    auto& m = registry().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

// Walks one level per path part, taking the first child with that exact name. An empty path
// returns the starting object, and a missing part or a null start gives null. "Arm/" gives the
// same object as "Arm", since nothing is left after the slash.
SceneObject* findChildByPath(SceneObject* o, const std::string& rest) {
    size_t start = 0;
    while (o && start < rest.size()) {
        size_t slash = rest.find('/', start);
        std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        SceneObject* next = nullptr;
        for (Transform* c : o->transform().children())
            if (c->object()->name == part) {
                next = c->object();
                break;
            }
        o = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return o;
}

SceneObject* resolveReference(const std::string& path, LoadContext& ctx) {
    SceneObject* o = nullptr;
    if (!path.empty() && path[0] == '@') {
        size_t slash = path.find('/');
        // For "@Door/Handle" the slash is at 5, so the 4 characters from index 1 give "Door", and
        // "Handle" is then searched below that template.
        std::string name = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        SceneObject* t = ctx.content ? ctx.content->findTemplate(name) : nullptr;
        if (!t) {
            ctx.error("no template named '" + name + "'");
            return nullptr;
        }
        o = slash == std::string::npos ? t : findChildByPath(t, path.substr(slash + 1));
    } else if (ctx.resolvePath) {
        o = ctx.resolvePath(path);
    }
    if (!o) ctx.error("no object at '" + path + "'");
    return o;
}

namespace {
std::vector<std::pair<const char*, AssetLoader>>& assetKinds() {
    // Created on first call, so the static registrars of ENG_ASSET_KIND can run in any order
    // across source files.
    static std::vector<std::pair<const char*, AssetLoader>> kinds;
    return kinds;
}
} // namespace

// Only the folder pointer is stored, so the string must outlive the table, as a string literal
// does.
void registerAssetKind(const char* folder, AssetLoader loader) { assetKinds().emplace_back(folder, loader); }
const std::vector<std::pair<const char*, AssetLoader>>& registeredAssetKinds() { return assetKinds(); }

std::shared_ptr<const void> loadAsset(const char* folder, const std::string& name, LoadContext& ctx,
                                      AssetLoader loader) {
    if (!ctx.content) {
        ctx.error(std::string("assets need a content directory to load '") + folder + "/" + name + "'");
        return nullptr;
    }
    return ctx.content->asset(folder, name, ctx, loader);
}

} // namespace eng
