#pragma once
// The small set of built-in textures a material can name as its main texture. They are light
// greyscale patterns that the material colour tints, so one texture serves every colour.
//   checker, grid, stripes, dots, noise, wood, bricks, gradient,
//   face, face_angry, face_dead (a cartoon face on the +Z side of a sphere's texture space)
#include "engine/render/bitmap.h"
#include <string>
#include <vector>

namespace eng {

const std::vector<std::string>& proceduralTextureNames();
bool isProceduralTexture(const std::string& name);
// The texture of that name, generated on first use; null for an unknown or empty name.
const Bitmap* proceduralTexture(const std::string& name);

} // namespace eng
