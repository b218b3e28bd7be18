#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/content/reflection.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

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

std::string Content::locate(const std::string& rel) const {
    std::error_code ec;
    for (std::string shown : {rel, "generated/" + rel})
        if (fs::symlink_status(m_dir + "/" + shown, ec).type() != fs::file_type::not_found) return shown;
    return {};
}

bool Content::readJsonFile(const std::string& shown, Json& out, std::vector<std::string>& errors) const {
    std::string text, why;
    if (!readRegularFile(m_dir + "/" + shown, text, why) || !parseJsonText(text, out, why)) {
        errors.push_back(shown + ": " + why);
        return false;
    }
    const bool underGenerated = shown.rfind("generated/", 0) == 0;
    const bool marked = out.is_object() && out.contains("generated");
    if (marked && (out.begin().key() != "generated" || !out["generated"].is_string()))
        why = "\"generated\" is the first key, naming the generator";
    else if (marked && !underGenerated)
        why = "\"generated\" marks a file written under generated/, not one by hand";
    else if (!marked && underGenerated)
        why = "a file under generated/ starts with \"generated\": \"tools/gen_<x>.py, do not edit\"";
    if (!why.empty()) {
        errors.push_back(shown + ": " + why);
        return false;
    }
    if (marked) out.erase("generated");
    return true;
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
    m_currentScene.reset();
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

    std::vector<std::string> files; // as shown: "templates/x.json", then "generated/templates/y.json"
    std::error_code ec;
    for (std::string folder : {"templates", "generated/templates"})
        if (fs::is_directory(m_dir + "/" + folder, ec))
            for (auto& e : fs::directory_iterator(m_dir + "/" + folder, ec))
                if (e.path().extension() == ".json") files.push_back(folder + "/" + e.path().filename().string());
    std::sort(files.begin(), files.end());

    LoadContext ctx;
    ctx.errors = &errors;
    ctx.content = this;
    for (const std::string& shown : files) {
        Json j;
        if (!readJsonFile(shown, j, errors)) continue;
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
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
    const std::string shown = locate("scenes/" + name + ".json");
    std::error_code ec;
    return !shown.empty() && fs::is_regular_file(m_dir + "/" + shown, ec);
}

std::vector<std::string> Content::sceneNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const char* folder : {"/scenes", "/generated/scenes"})
        if (fs::is_directory(m_dir + folder, ec))
            for (auto& e : fs::directory_iterator(m_dir + folder, ec))
                if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool Content::FileStamp::unchanged() const {
    std::error_code ec;
    return fs::last_write_time(path, ec) == written && fs::file_size(path, ec) == bytes;
}

bool Content::buildScene(const std::string& name, std::vector<SceneObject*>& roots,
                         std::vector<std::string>& errors) {
    roots.clear();
    if (!hasScene(name)) {
        errors.push_back("scenes/" + name + ".json: no such scene");
        return false;
    }
    std::shared_ptr<const BuiltScene> scene = readCached(name, {}, errors);
    if (!scene) return false; // the scene still running keeps its templates
    m_currentScene = scene;
    roots = cloneDetached(scene->roots);
    return true;
}

std::shared_ptr<const Content::BuiltScene> Content::readCached(const std::string& name,
                                                               const std::vector<std::string>& chain,
                                                               std::vector<std::string>& errors) {
    auto it = m_scenes.find(name);
    if (it != m_scenes.end() &&
        std::all_of(it->second->files.begin(), it->second->files.end(), [](auto& f) { return f.unchanged(); }))
        return it->second;
    auto read = std::make_shared<BuiltScene>();
    std::shared_ptr<const BuiltScene> live = m_currentScene;
    m_currentScene = read; // its own templates resolve while it is read
    const bool ok = readScene(name, *read, chain, errors);
    m_currentScene = live;
    if (!ok) return nullptr;
    m_scenes[name] = read;
    return read;
}

namespace {
// The list that holds the object at `path` (root names, then child names, joined by '/') in a scene
// document's "objects", and its index there; null with `why` when no object or more than one is there.
Json* findInDocument(Json& objects, const std::string& path, size_t& index, std::string& why) {
    Json* list = &objects;
    for (size_t from = 0;;) {
        const size_t slash = path.find('/', from);
        const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        size_t found = 0;
        for (size_t i = 0; list->is_array() && i < list->size(); ++i) {
            const Json& o = (*list)[i];
            if (o.is_object() && o.contains("name") && o["name"] == name) {
                if (found++) {
                    why = "two objects are named \"" + name + "\" there";
                    return nullptr;
                }
                index = i;
            }
        }
        if (!found) {
            why = "no object at this path";
            return nullptr;
        }
        if (slash == std::string::npos) return list;
        Json& holder = (*list)[index];
        if (!holder.contains("children")) {
            why = "no object at this path";
            return nullptr;
        }
        list = &holder["children"];
        from = slash + 1;
    }
}

// Applies an extending scene's edits to its base's document: replacements in place, then removals,
// then the added root objects and templates after the base's.
void applyEdits(const Json& ext, Json& doc, const std::string& base, LoadContext& ctx) {
    auto fail = [&](const std::string& path, const std::string& field, const std::string& why) {
        ctx.objectPath = path;
        ctx.field = field;
        ctx.error(why);
    };
    Json& objects = doc["objects"];
    if (!objects.is_array()) objects = Json::array();
    size_t index = 0;
    std::string why;
    if (ext.contains("replace")) {
        if (!ext["replace"].is_object()) fail("", "replace", "expected {\"<path>\": object, ...}");
        else
            for (auto& [path, o] : ext["replace"].items())
                if (Json* list = findInDocument(objects, path, index, why)) (*list)[index] = o;
                else fail(path, "replace", base + " has " + why);
    }
    if (ext.contains("remove")) {
        if (!ext["remove"].is_array()) fail("", "remove", "expected a list of paths");
        else
            for (const Json& path : ext["remove"])
                if (!path.is_string()) fail("", "remove", "expected a path, not " + path.dump());
                else if (Json* list = findInDocument(objects, path.get<std::string>(), index, why))
                    list->erase(list->begin() + std::ptrdiff_t(index));
                else fail(path.get<std::string>(), "remove", base + " has " + why);
    }
    for (const char* key : {"objects", "templates"}) {
        if (!ext.contains(key)) continue;
        if (!ext[key].is_array()) {
            fail("", key, "expected a list of objects");
            continue;
        }
        Json& into = doc[key];
        if (!into.is_array()) into = Json::array();
        for (const Json& o : ext[key]) {
            // A root of a name the base has would shadow it in every path: the author meant to replace it.
            const bool named = o.is_object() && o.contains("name") && o["name"].is_string();
            if (named && std::string(key) == "objects" &&
                findInDocument(objects, o["name"].get<std::string>(), index, why))
                fail(o["name"].get<std::string>(), "objects", base + " has a root object of this name: replace it");
            else into.push_back(o);
        }
    }
}
} // namespace

bool Content::composeScene(const std::string& name, Json& doc, std::vector<FileStamp>& files,
                           const std::vector<std::string>& chain, std::vector<std::string>& errors) {
    const std::string shown = locate("scenes/" + name + ".json");
    FileStamp stamp{m_dir + "/" + shown, {}, 0};
    std::error_code ec;
    stamp.written = fs::last_write_time(stamp.path, ec);
    stamp.bytes = fs::file_size(stamp.path, ec);
    files.push_back(stamp);
    if (!readJsonFile(shown, doc, errors)) return false;
    if (!doc.is_object() || !doc.contains("extends")) return true;
    LoadContext ctx;
    ctx.errors = &errors;
    ctx.file = shown;
    ctx.field = "extends";
    const Json& extends = doc["extends"];
    const std::string base = extends.is_string() ? extends.get<std::string>() : std::string();
    std::vector<std::string> through = chain;
    through.push_back(name);
    const size_t before = errors.size();
    if (!extends.is_string()) ctx.error("expected a scene's name");
    else if (!hasScene(base)) ctx.error("no scene \"" + base + "\"");
    else if (auto at = std::find(through.begin(), through.end(), base); at != through.end()) {
        std::string cycle;
        for (; at != through.end(); ++at) cycle += *at + " extends ";
        ctx.error("a cycle: " + cycle + base);
    } else if (!readCached(base, through, errors))
        return false; // the base's own errors, under its own name, say why
    if (errors.size() != before) return false;
    for (auto& [key, v] : doc.items())
        if (key != "extends" && key != "replace" && key != "remove" && key != "objects" && key != "templates") {
            ctx.field = key;
            ctx.error("unknown key");
        }
    // Loaded cleanly above, so what goes wrong from here on is this file's doing.
    Json ext = std::move(doc);
    if (!composeScene(base, doc, files, through, errors)) return false;
    applyEdits(ext, doc, base, ctx);
    return errors.size() == before;
}

bool Content::sceneDocument(const std::string& name, Json& doc, std::vector<std::string>& errors) {
    if (!hasScene(name)) {
        errors.push_back("scenes/" + name + ".json: no such scene");
        return false;
    }
    std::vector<FileStamp> files;
    return composeScene(name, doc, files, {}, errors);
}

bool Content::readScene(const std::string& name, BuiltScene& out, const std::vector<std::string>& chain,
                        std::vector<std::string>& errors) {
    size_t before = errors.size();
    std::string shown = locate("scenes/" + name + ".json");
    Json j;
    if (!composeScene(name, j, out.files, chain, errors)) return false;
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
            ctx.error(key == "replace" || key == "remove" ? "only a scene that \"extends\" another edits its objects"
                                                         : "unknown key");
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
    const std::string shown = locate(key + ".json");
    if (shown.empty()) {
        m_failedAssets[key] = "no asset '" + key + "'";
        return;
    }
    Json j;
    size_t before = errors.size();
    std::shared_ptr<const void> a;
    if (readJsonFile(shown, j, errors)) {
        LoadContext actx;
        actx.errors = &errors;
        actx.content = this;
        actx.file = shown;
        guarded(actx, [&] { a = loader(j, actx); });
        for (auto& f : actx.fixups) f();
    }
    if (a && errors.size() == before) m_assets[key] = a;
    else m_failedAssets[key] = "asset '" + key + "' cannot be used (see " + shown + ")";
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
    std::vector<std::string> names, generated;
    for (auto [prefix, into] : {std::pair{"", &names}, std::pair{"generated/", &generated}}) {
        const std::string shown = prefix + std::string(folder);
        const fs::path base = m_dir + "/" + shown;
        std::error_code ec;
        if (!fs::is_directory(base, ec)) continue;
        // Symbolic links to folders are not followed (two that point at each other would never end), and
        // names are taken from the walk itself, never resolved: a link is reported under its own name.
        fs::recursive_directory_iterator it(base, ec), end;
        for (; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json")
                into->push_back(it->path().lexically_relative(base).replace_extension().generic_string());
        if (ec)
            errors.push_back(shown + ": cannot be walked in full (" + ec.message() +
                             (it != end ? ", at " + it->path().lexically_relative(base).generic_string() : "") + ")");
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : generated)
        if (std::binary_search(names.begin(), names.end(), n))
            errors.push_back(std::string(folder) + "/" + n + ".json: given by hand and in generated/ (keep one)");
    names.insert(names.end(), generated.begin(), generated.end());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool Content::validateAll(std::vector<std::string>& errors) {
    size_t before = errors.size();
    load(errors);
    for (const std::string& s : sceneNames()) {
        std::error_code ec;
        if (fs::exists(m_dir + "/scenes/" + s + ".json", ec) && fs::exists(m_dir + "/generated/scenes/" + s + ".json", ec))
            errors.push_back("scenes/" + s + ".json: given by hand and in generated/ (keep one)");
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
    // Each error once: a broken base is read again, and told again, by every scene that extends it.
    std::unordered_set<std::string> seen;
    errors.erase(std::remove_if(errors.begin() + std::ptrdiff_t(before), errors.end(),
                                [&](const std::string& e) { return !seen.insert(e).second; }),
                 errors.end());
    return errors.size() == before;
}

} // namespace eng
