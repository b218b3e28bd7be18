#include "engine/content/reflection.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/scene/execution_order.h"
#include <cfloat>
#include <cstdio>
#include <cmath>
#include <map>

namespace eng {
namespace {
struct Registry {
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

LoadContext::~LoadContext() {
    if (m_dropped > 0)
        errors->push_back(m_droppedFile + ": and " + std::to_string(m_dropped) + " more error(s) not listed");
}

void LoadContext::error(const std::string& message) {
    if (++m_count > kMaxErrors) {
        if (m_dropped++ == 0) m_droppedFile = file;
        return;
    }
    std::string where = file;
    if (!objectPath.empty()) where += ": " + objectPath;
    if (!field.empty()) where += ": " + field;
    errors->push_back(where + ": " + message);
}

void loadFields(const std::vector<FieldInfo>& fields, void* self, const Json& obj, LoadContext& ctx,
                std::initializer_list<const char*> skip) {
    std::string base = ctx.field;
    for (auto& [key, value] : obj.items()) {
        bool skipped = false;
        for (const char* s : skip) skipped |= key == s;
        if (skipped) continue;
        ctx.field = base.empty() ? key : base + "." + key;
        const FieldInfo* f = nullptr;
        for (const FieldInfo& fi : fields)
            if (fi.name == key) f = &fi;
        if (!f)
            ctx.error("unknown field");
        else
            f->load(self, value, ctx);
    }
    // Checked once everything is in, given or not: an empty default list must be filled by the file.
    for (const FieldInfo& f : fields) {
        std::string why = f.refusal(self);
        if (why.empty()) continue;
        ctx.field = base.empty() ? f.name : base + "." + f.name;
        ctx.error(why);
    }
    ctx.field = base;
}

// Numbers as a reader would write them: integers without a fraction.
static std::string numberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string FieldInfo::refusal(const void* self) const {
    if (nonEmpty && size(self) == 0) return "must not be empty";
    if (!number) return {};
    double v = number(self);
    bool low = minExclusive ? !(v > min) : !(v >= min);
    if (!low && v <= max) return {};
    std::string accepted = minExclusive ? "greater than " + numberText(min) : "at least " + numberText(min);
    if (max != HUGE_VAL) accepted = min == -HUGE_VAL ? "at most " + numberText(max)
                                    : minExclusive    ? accepted + " and at most " + numberText(max)
                                                      : "from " + numberText(min) + " to " + numberText(max);
    return "must be " + accepted + " (is " + numberText(v) + ")";
}

bool hasRequiredFields(const std::vector<FieldInfo>& fields, const Json& obj) {
    if (!obj.is_object()) return false;
    for (const FieldInfo& f : fields)
        if (f.required && (!obj.contains(f.name) || obj[f.name].is_null())) return false;
    return true;
}

std::string recordShapeError(const std::vector<FieldInfo>& fields) {
    std::string keys;
    for (const FieldInfo& f : fields)
        if (f.required) keys += (keys.empty() ? " with \"" : ", \"") + f.name + "\"";
    return "expected an object" + keys;
}

void copyFields(const std::vector<FieldInfo>& fields, void* dst, const void* src, CloneContext& ctx) {
    for (const FieldInfo& f : fields) f.copy(dst, src, ctx);
}

bool jsonInt(const Json& v, int& out) {
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(kMaxContentNumber)) return false;
    } else if (!v.is_number_integer() || std::fabs(double(v.get<int64_t>())) > kMaxContentNumber) {
        return false;
    }
    out = int(v.get<int64_t>());
    return true;
}

bool jsonFloat(const Json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!(std::fabs(d) <= kMaxContentNumber)) return false;
    out = float(d);
    return true;
}

bool loadFloats(const Json& v, float* out, size_t n, LoadContext& ctx) {
    float values[4];
    bool ok = v.is_array() && v.size() == n && n <= 4;
    for (size_t i = 0; ok && i < n; ++i) ok = jsonFloat(v[i], values[i]);
    if (!ok) {
        ctx.error("expected a list of " + std::to_string(n) + " numbers from -1000000 to 1000000");
        return false;
    }
    std::copy(values, values + n, out);
    return true;
}

void FieldCodec<Color>::load(const Json& v, Color& out, LoadContext& ctx) {
    if (v.is_string()) {
        if (!Color::parseHex(v.get<std::string>().c_str(), out)) ctx.error("expected a colour \"#RRGGBB[AA]\"");
        return;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {0, 0, 0, 1};
        if (loadFloats(v, c, v.size(), ctx)) out = {c[0], c[1], c[2], c[3]};
        return;
    }
    ctx.error("expected a colour \"#RRGGBB[AA]\" or [r, g, b(, a)]");
}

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
    static std::vector<std::pair<const char*, AssetLoader>> kinds;
    return kinds;
}
} // namespace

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
