#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/content/reflection.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include <algorithm>
#include <filesystem>
#include <unordered_map>

namespace fs = std::filesystem;

namespace eng {

const std::vector<std::pair<const char*, AssetLoader>>& registeredAssetKinds();

Content::Content(std::string dir) : m_dir(std::move(dir)) {}

static void deleteAll(std::vector<SceneObject*>& v) {
    for (SceneObject* o : v) delete o; // detached trees: no lifecycle to run
    v.clear();
}

Content::BuiltScene::~BuiltScene() {
    deleteAll(roots);
    deleteAll(templates);
}

Content::~Content() {
    m_scenes.clear();
    deleteAll(m_templates);
}

bool Content::readJsonFile(const std::string& path, const std::string& shown, Json& out,
                           std::vector<std::string>& errors) const {
    std::string text, why;
    if (readRegularFile(path, text, why) && parseJsonText(text, out, why)) return true;
    errors.push_back(shown + ": " + why);
    return false;
}

// Loaders read only values whose type they checked; should one still make the JSON library throw,
// that is an error in the content being loaded, never an abort.
template <class F> static void guarded(LoadContext& ctx, F&& load) {
    try {
        load();
    } catch (const nlohmann::json::exception& e) {
        ctx.error(std::string("unreadable value: ") + e.what());
    }
}

static SceneObject* findRoot(const std::vector<SceneObject*>& roots, const std::string& path) {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (SceneObject* r : roots)
        if (r->name == head) return slash == std::string::npos ? r : findChildByPath(r, path.substr(slash + 1));
    return nullptr;
}

SceneObject* buildObject(const Json& d, LoadContext& ctx, const std::string& parentPath) {
    ctx.field.clear();
    if (!d.is_object() || !d.contains("name") || !d["name"].is_string()) {
        ctx.objectPath = parentPath;
        ctx.error("expected an object with a \"name\"");
        return nullptr;
    }
    std::string name = d["name"].get<std::string>();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    // Owned here until it is complete, so an error thrown part-way frees the part built.
    std::unique_ptr<SceneObject> o(SceneObject::createDetached(name));
    auto at = [&](const std::string& field) {
        ctx.objectPath = path;
        ctx.field = field;
    };
    for (auto& [key, v] : d.items()) {
        at(key);
        if (key == "name") continue;
        if (key == "active") {
            bool a = true;
            FieldCodec<bool>::load(v, a, ctx);
            o->setActive(a);
        } else if (key == "visualOnly") {
            bool visual = false;
            FieldCodec<bool>::load(v, visual, ctx);
            o->setVisualOnly(visual);
        } else if (key == "layer") {
            int layer = -1;
            if (v.is_number_integer()) jsonInt(v, layer);
            else if (v.is_string() && ctx.content) layer = ctx.content->layers().nameToLayer(v.get<std::string>());
            if (layer < 0 || layer > 31) ctx.error("unknown layer " + v.dump());
            else o->setLayer(layer);
        } else if (key == "position") {
            Vec3 p;
            if (loadFloats(v, &p.x, 3, ctx)) o->transform().setLocalPosition(p);
        } else if (key == "rotation") {
            Vec3 e;
            if (loadFloats(v, &e.x, 3, ctx)) o->transform().setLocalEulerAngles(e);
        } else if (key == "scale") {
            Vec3 s;
            if (loadFloats(v, &s.x, 3, ctx)) o->transform().setLocalScale(s);
        } else if (key == "components") {
            if (!v.is_array()) {
                ctx.error("expected a list of components");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                const Json& c = v[i];
                at("components[" + std::to_string(i) + "]");
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    ctx.error("expected an object with a \"type\"");
                    continue;
                }
                std::string type = c["type"].get<std::string>();
                const TypeInfo* info = TypeRegistry::find(type);
                if (!info) {
                    ctx.error("unknown component type '" + type + "'");
                    continue;
                }
                Component* comp = o->addComponent(info->create(), info->type);
                at(type);
                if (c.contains("enabled")) {
                    bool e = true;
                    ctx.field = type + ".enabled";
                    FieldCodec<bool>::load(c["enabled"], e, ctx);
                    comp->setEnabled(e);
                    ctx.field = type;
                }
                loadFields(info->fields, static_cast<void*>(comp), c, ctx, {"type", "enabled"});
                if (info->afterLoad) info->afterLoad(comp, ctx);
            }
        } else if (key == "children") {
            if (!v.is_array()) {
                ctx.error("expected a list of objects");
                continue;
            }
            for (const Json& child : v)
                if (SceneObject* co = buildObject(child, ctx, path)) co->transform().setParent(&o->transform(), false);
        } else {
            ctx.error("unknown key");
        }
    }
    ctx.field.clear();
    return o.release();
}

void Content::buildTemplateList(const Json& list, LoadContext& ctx, std::vector<SceneObject*>& out,
                                TemplateIndex& byName) {
    if (!list.is_array()) {
        ctx.objectPath.clear();
        ctx.field = "templates";
        ctx.error("expected a list of objects");
        return;
    }
    for (const Json& t : list)
        if (SceneObject* o = buildObject(t, ctx, "")) {
            if (findTemplate(o->name) != nullptr || byName.count(o->name)) {
                ctx.objectPath = o->name;
                ctx.field.clear();
                ctx.error("a template of this name exists already");
            }
            byName.emplace(o->name, o);
            out.push_back(o);
        }
}

bool Content::load(std::vector<std::string>& errors) {
    size_t before = errors.size();
    m_currentScene = nullptr;
    m_scenes.clear();
    deleteAll(m_templates);
    m_templateByName.clear();
    m_assets.clear();
    m_failedAssets.clear();
    m_layers = Layers();
    std::string layersText, why;
    if (!readRegularFile(m_dir + "/layers.json", layersText, why))
        errors.push_back("layers.json: " + why + " (is '" + m_dir + "' a content directory?)");
    else
        m_layers.parse(layersText, "layers.json", errors);

    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(m_dir + "/templates", ec))
        for (auto& e : fs::directory_iterator(m_dir + "/templates", ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());

    LoadContext ctx;
    ctx.errors = &errors;
    ctx.content = this;
    for (const fs::path& p : files) {
        std::string shown = "templates/" + p.filename().string();
        Json j;
        if (!readJsonFile(p.string(), shown, j, errors)) continue;
        ctx.file = shown;
        if (!j.is_object()) {
            ctx.objectPath.clear();
            ctx.field.clear();
            ctx.error("expected {\"templates\": [...]}");
            continue;
        }
        for (auto& [key, v] : j.items())
            if (key != "templates") {
                ctx.objectPath.clear();
                ctx.field = key;
                ctx.error("unknown key");
            }
        // Each file's references resolve among that file's templates; fixups run once every file is in.
        auto fileTemplates = std::make_shared<std::vector<SceneObject*>>();
        ctx.resolvePath = [fileTemplates](const std::string& path) { return findRoot(*fileTemplates, path); };
        TemplateIndex fileByName;
        if (j.contains("templates"))
            guarded(ctx, [&] { buildTemplateList(j["templates"], ctx, *fileTemplates, fileByName); });
        m_templates.insert(m_templates.end(), fileTemplates->begin(), fileTemplates->end());
        m_templateByName.merge(fileByName); // the first of a name stays, as it is found first
    }
    auto fixups = std::move(ctx.fixups);
    for (auto& f : fixups) f();
    return errors.size() == before;
}

SceneObject* Content::findTemplate(const std::string& name) const {
    if (m_currentScene)
        if (auto it = m_currentScene->templateByName.find(name); it != m_currentScene->templateByName.end())
            return it->second;
    if (auto it = m_templateByName.find(name); it != m_templateByName.end()) return it->second;
    return nullptr;
}

bool Content::hasScene(const std::string& name) const {
    std::error_code ec;
    return name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           fs::is_regular_file(m_dir + "/scenes/" + name + ".json", ec);
}

std::vector<std::string> Content::sceneNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    if (fs::is_directory(m_dir + "/scenes", ec))
        for (auto& e : fs::directory_iterator(m_dir + "/scenes", ec))
            if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Content::buildScene(const std::string& name, std::vector<SceneObject*>& roots,
                         std::vector<std::string>& errors) {
    roots.clear();
    if (!hasScene(name)) {
        errors.push_back("scenes/" + name + ".json: no such scene");
        return false;
    }
    const std::string path = m_dir + "/scenes/" + name + ".json";
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(path, ec);
    const uintmax_t bytes = fs::file_size(path, ec);
    auto it = m_scenes.find(name);
    if (it == m_scenes.end() || it->second->written != written || it->second->bytes != bytes) {
        auto read = std::make_unique<BuiltScene>();
        read->written = written;
        read->bytes = bytes;
        const BuiltScene* live = m_currentScene;
        m_currentScene = read.get(); // its own templates resolve while it is read
        if (!readScene(name, *read, errors)) {
            m_currentScene = live; // the scene still running keeps its templates
            return false;
        }
        it = m_scenes.insert_or_assign(name, std::move(read)).first;
    }
    m_currentScene = it->second.get();
    roots = cloneDetached(it->second->roots);
    return true;
}

bool Content::readScene(const std::string& name, BuiltScene& out, std::vector<std::string>& errors) {
    size_t before = errors.size();
    std::string shown = "scenes/" + name + ".json";
    Json j;
    if (!readJsonFile(m_dir + "/" + shown, shown, j, errors)) return false;
    LoadContext ctx;
    ctx.errors = &errors;
    ctx.content = this;
    ctx.file = shown;
    if (!j.is_object()) {
        ctx.error("expected {\"objects\": [...]}");
        return false;
    }
    for (auto& [key, v] : j.items())
        if (key != "objects" && key != "templates") {
            ctx.field = key;
            ctx.error("unknown key");
        }
    ctx.resolvePath = [&out](const std::string& path) {
        SceneObject* o = findRoot(out.roots, path);
        return o ? o : findRoot(out.templates, path);
    };
    guarded(ctx, [&] {
        if (j.contains("templates")) buildTemplateList(j["templates"], ctx, out.templates, out.templateByName);
        if (!j.contains("objects")) return;
        if (!j["objects"].is_array()) {
            ctx.objectPath.clear();
            ctx.field = "objects";
            ctx.error("expected a list of objects");
            return;
        }
        for (const Json& o : j["objects"])
            if (SceneObject* so = buildObject(o, ctx, "")) out.roots.push_back(so);
    });
    auto fixups = std::move(ctx.fixups);
    for (auto& f : fixups) f();
    return errors.size() == before;
}

static bool safeAssetName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/' || c == ' ' || c == '.' ||
               c == '+';
    });
}

void Content::readAsset(const std::string& key, AssetLoader loader, std::vector<std::string>& errors) {
    const std::string path = m_dir + "/" + key + ".json";
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) {
        m_failedAssets[key] = "no asset '" + key + "'";
        return;
    }
    Json j;
    size_t before = errors.size();
    std::shared_ptr<const void> a;
    if (readJsonFile(path, key + ".json", j, errors)) {
        LoadContext actx;
        actx.errors = &errors;
        actx.content = this;
        actx.file = key + ".json";
        guarded(actx, [&] { a = loader(j, actx); });
        for (auto& f : actx.fixups) f();
    }
    if (a && errors.size() == before) m_assets[key] = a;
    else m_failedAssets[key] = "asset '" + key + "' cannot be used (see " + key + ".json)";
}

std::shared_ptr<const void> Content::asset(const char* folder, const std::string& name, LoadContext& ctx,
                                           AssetLoader loader) {
    if (!safeAssetName(name)) {
        ctx.error("'" + name + "' is not a valid asset name");
        return nullptr;
    }
    const std::string key = std::string(folder) + "/" + name;
    // Read once however many use it. The first user of a broken one gets its errors; every later
    // one (and any user of a missing one) a line naming it.
    const bool first = !m_assets.count(key) && !m_failedAssets.count(key);
    const size_t before = ctx.errors->size();
    if (first) readAsset(key, loader, *ctx.errors);
    if (auto it = m_assets.find(key); it != m_assets.end()) return it->second;
    if (!first || ctx.errors->size() == before) ctx.error(m_failedAssets[key]);
    return nullptr;
}

std::vector<std::string> Content::assetNames(const char* folder, std::vector<std::string>& errors) const {
    std::vector<std::string> names;
    const fs::path base = m_dir + "/" + folder;
    std::error_code ec;
    if (!fs::is_directory(base, ec)) return names;
    // Symbolic links to folders are not followed (two that point at each other would never end), and
    // names are taken from the walk itself, never resolved: a link is reported under its own name.
    fs::recursive_directory_iterator it(base, ec), end;
    for (; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json")
            names.push_back(it->path().lexically_relative(base).replace_extension().generic_string());
    if (ec)
        errors.push_back(std::string(folder) + ": cannot be walked in full (" + ec.message() +
                         (it != end ? ", at " + it->path().lexically_relative(base).generic_string() : "") + ")");
    std::sort(names.begin(), names.end());
    return names;
}

bool Content::validateAll(std::vector<std::string>& errors) {
    size_t before = errors.size();
    load(errors);
    for (const std::string& s : sceneNames()) {
        std::vector<SceneObject*> roots;
        if (buildScene(s, roots, errors)) deleteAll(roots);
    }
    for (auto& [folder, loader] : registeredAssetKinds()) {
        std::vector<std::string> names = assetNames(folder, errors);
        for (const std::string& n : names) {
            const std::string key = std::string(folder) + "/" + n;
            if (!m_assets.count(key) && !m_failedAssets.count(key)) readAsset(key, loader, errors);
        }
    }
    return errors.size() == before;
}

} // namespace eng
