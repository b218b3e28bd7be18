#pragma once
// The authored data under one content directory: layers, templates, scenes and assets.
//   layers.json              named layers and the collision matrix
//   templates/*.json         {"templates": [object, ...]}: shared object trees, found by name
//   scenes/<name>.json       {"objects": [object, ...], "templates": [object, ...]}, or a scene that
//                            extends another: {"extends": "<base>", "replace": {"<path>": object, ...},
//                            "remove": ["<path>", ...], "objects": [...], "templates": [...]}
//   <asset folder>/<name>.json  assets of the kinds registered with ENG_ASSET_KIND
// Each of these may instead live under generated/ (generated/scenes/<name>.json, ...), where
// tools/gen_content.py writes it, by the same name; a file there starts with "generated": "<its generator>".
// An object is {"name", "active", "layer", "position", "rotation", "scale", "components": [{"type", "enabled",
// fields...}], "children": [object, ...]}; see docs/content.md. Loading is strict and collects every error.
#include "engine/content/field_codecs.h"
#include "engine/content/layers.h"
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Content {
public:
    explicit Content(std::string dir);
    ~Content();
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    const std::string& dir() const { return m_dir; }
    // Loads layers.json and every template file. False when any error was found.
    bool load(std::vector<std::string>& errors);
    const Layers& layers() const { return m_layers; }

    // Templates of the scene being built or last built first, then the shared template files.
    SceneObject* findTemplate(const std::string& name) const;
    bool hasScene(const std::string& name) const;
    std::vector<std::string> sceneNames() const;
    // Builds a scene's root objects, detached. On any error nothing is kept and roots stays empty.
    // The scene is read and checked once: later builds copy what the first one built (a copy costs a
    // fraction of reading), until its file (or a base it extends) changes or load() runs again.
    bool buildScene(const std::string& name, std::vector<SceneObject*>& roots, std::vector<std::string>& errors);
    // A scene's document as one file would hold it, its bases' objects with its edits applied, for
    // tools and tests that read the content as data; false when the scene does not load.
    bool sceneDocument(const std::string& name, Json& doc, std::vector<std::string>& errors);
    // Loads everything: layers, templates, every scene and every asset of every registered kind.
    bool validateAll(std::vector<std::string>& errors);

    // The assets under `folder` by name ("sub/name" for sub/name.json), sorted; a folder that cannot
    // be walked in full adds an error.
    std::vector<std::string> assetNames(const char* folder, std::vector<std::string>& errors) const;

    std::shared_ptr<const void> asset(const char* folder, const std::string& name, LoadContext& ctx,
                                      AssetLoader loader);

private:
    // A content file by its path inside the content folder ("scenes/Level.json"), as it is shown in
    // errors: the same path when it is there, "generated/..." when only the generated folder holds it,
    // empty when neither does.
    std::string locate(const std::string& rel) const;
    // Reads m_dir/shown; a "generated" key is checked (first, a string, only under generated/) and dropped.
    bool readJsonFile(const std::string& shown, Json& out, std::vector<std::string>& errors) const;
    using TemplateIndex = std::unordered_map<std::string, SceneObject*>;
    // Builds the "templates" list of a file into `out` and `byName`; errors go to ctx.
    void buildTemplateList(const Json& list, LoadContext& ctx, std::vector<SceneObject*>& out, TemplateIndex& byName);
    // Reads and loads the asset "<folder>/<name>" into m_assets, or notes in m_failedAssets why not.
    void readAsset(const std::string& key, AssetLoader loader, std::vector<std::string>& errors);

    std::string m_dir;
    Layers m_layers;
    struct FileStamp {
        std::string path;
        std::filesystem::file_time_type written;
        uintmax_t bytes = 0;
        bool unchanged() const;
    };
    // A scene as read from its files: objects and templates never awakened, copied for every build.
    struct BuiltScene {
        std::vector<FileStamp> files; // the scene's file, then each base it extends
        std::vector<SceneObject*> roots, templates;
        TemplateIndex templateByName; // the first of each name, found by it
        ~BuiltScene();
    };
    // The scene as read, from m_scenes while its files are unchanged; null when it does not load.
    // `chain` lists the scenes that extend it, being read, so that a cycle is named.
    std::shared_ptr<const BuiltScene> readCached(const std::string& name, const std::vector<std::string>& chain,
                                                 std::vector<std::string>& errors);
    bool readScene(const std::string& name, BuiltScene& out, const std::vector<std::string>& chain,
                   std::vector<std::string>& errors);
    // The scene file's document; for one that extends another, the base's document with its edits.
    bool composeScene(const std::string& name, Json& doc, std::vector<FileStamp>& files,
                      const std::vector<std::string>& chain, std::vector<std::string>& errors);

    std::vector<SceneObject*> m_templates; // shared template files
    TemplateIndex m_templateByName;        // the first of each name, found by it
    std::map<std::string, std::shared_ptr<const BuiltScene>> m_scenes;
    // The scene being built or last built, whose own templates findTemplate() sees first; held here too,
    // as a re-read of a changed base may replace its entry in m_scenes.
    std::shared_ptr<const BuiltScene> m_currentScene;
    std::map<std::string, std::shared_ptr<const void>> m_assets; // "<folder>/<name>"
    std::map<std::string, std::string> m_failedAssets;          // "<folder>/<name>" -> what users are told
};

// Builds one object tree from its JSON description, detached; null when the description is not an
// object with a name. Errors (with file and object path) go to ctx.
SceneObject* buildObject(const Json& desc, LoadContext& ctx, const std::string& parentPath);

} // namespace eng
