#pragma once
// A surface description shared by every renderer that uses it (content/materials/<name>.json):
//   {"color": "#RRGGBB", "emission": "#000000", "transparent": false, "texture": "checker",
//    "colors": {"_Tint": "#..."}}
// Renderers hold the shared asset; Renderer::material() makes a per-renderer copy on first use,
// so a change to it touches no other object.
#include "engine/content/field_codecs.h"
#include "engine/math/color.h"
#include <map>
#include <memory>
#include <string>

namespace eng {

struct Material {
    static constexpr const char* kAssetFolder = "materials";
    static std::shared_ptr<Material> loadAsset(const Json& file, LoadContext& ctx);

    std::string name;
    Color color = Color::white();
    Color emission = Color::black();
    bool transparent = false;
    std::string texture;                 // a procedural texture name; empty for none
    std::map<std::string, Color> colors; // named colour properties ("_Tint", ...)

    // The named colour property; "_Color" is `color`. Unknown names read as white.
    Color getColor(const std::string& property) const;
    void setColor(const std::string& property, Color c);
    bool hasColor(const std::string& property) const {
        return property == "_Color" || colors.count(property) != 0;
    }
};

} // namespace eng
