#pragma once
// The 32 named layers and which pairs of them collide, as authored in content/layers.json.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Layers {
    std::array<std::string, 32> names; // empty: unnamed
    std::array<uint32_t, 32> collisionMask; // bit b of entry a: layers a and b collide

    Layers();
    // -1 when no layer has this name.
    int nameToLayer(const std::string& name) const;
    const std::string& layerToName(int layer) const { return names[size_t(layer)]; }
    bool collides(int a, int b) const { return (collisionMask[size_t(a)] >> b) & 1u; }
    void setCollision(int a, int b, bool collide);
    // Mask of the named layers; unknown names add nothing.
    uint32_t mask(std::initializer_list<const char*> layerNames) const;

    // Reads {"layers": {"8": "Character", ...}, "ignoreCollisions": [["A", "B"], ...],
    // "collisions": [["A", "A"], ...]}: every pair collides unless ignored; "collisions" re-enables
    // pairs after the ignores; "*" stands for every layer.
    bool parse(const std::string& text, const std::string& file, std::vector<std::string>& errors);
};

} // namespace eng
