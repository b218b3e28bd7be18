/*
 * Reads a material from JSON and looks up its named colours. Loading starts from a default
 * Material, so absent keys keep their defaults, and passes values through FieldCodec. A bad field
 * is reported and the rest still load; only a root that is not an object gives null.
 */
#include "engine/render/material.h"
#include "engine/content/reflection.h"
#include "engine/render/procedural_textures.h"

namespace eng {

ENG_ASSET_KIND(Material);

Color Material::getColor(const std::string& property) const {
    if (property == "_Color") return color;
    // A lookup by find adds no entry, so hasColor still answers false for a name that was only
    // read.
    auto it = colors.find(property);
    return it == colors.end() ? Color::white() : it->second;
}

void Material::setColor(const std::string& property, Color c) {
    if (property == "_Color")
        color = c;
    else
        colors[property] = c;
}

std::shared_ptr<Material> Material::loadAsset(const Json& j, LoadContext& ctx) {
    auto m = std::make_shared<Material>();
    if (!j.is_object()) {
        ctx.error("expected a material object");
        return nullptr;
    }
    m->name = ctx.file;
    for (auto& [key, v] : j.items()) {
        // Set before the value is read, so an error is reported against this key.
        ctx.field = key;
        if (key == "color")
            FieldCodec<Color>::load(v, m->color, ctx);
        else if (key == "emission")
            FieldCodec<Color>::load(v, m->emission, ctx);
        else if (key == "transparent")
            FieldCodec<bool>::load(v, m->transparent, ctx);
        else if (key == "texture") {
            FieldCodec<std::string>::load(v, m->texture, ctx);
            // Empty means no texture and is not checked. An unknown name is reported but stays in
            // the material.
            if (!m->texture.empty() && !isProceduralTexture(m->texture)) {
                std::string known;
                for (const std::string& n : proceduralTextureNames())
                    known += (known.empty() ? "" : ", ") + n;
                ctx.error("unknown texture '" + m->texture + "' (built-in textures: " + known + ")");
            }
        } else if (key == "colors") {
            if (!v.is_object()) {
                ctx.error("expected an object of property names and colours");
                continue;
            }
            for (auto& [prop, c] : v.items()) {
                ctx.field = "colors." + prop;
                FieldCodec<Color>::load(c, m->colors[prop], ctx);
            }
        } else
            ctx.error("unknown field");
    }
    // Otherwise a later error would be blamed on the last key.
    ctx.field.clear();
    return m;
}

} // namespace eng
