/*
 * Holds up to 32 named layers and their collision matrix, stored as one 32-bit mask per layer: bit
 * b of collisionMask[a] tells whether a and b collide. parse() takes the names first and then
 * applies the pair lists through nameToLayer() and setCollision().
 */
#include "engine/content/layers.h"
#include "engine/core/json_text.h"
#include <charconv>
#include <nlohmann/json.hpp>

namespace eng {

// parse() only overrides these defaults, so a pair that the file leaves out still collides.
Layers::Layers() {
    names[0] = "Default";
    collisionMask.fill(0xFFFFFFFFu);
}

int Layers::nameToLayer(const std::string& name) const {
    // Unnamed slots hold empty strings, so an empty name must not match one of them.
    for (size_t i = 0; i < names.size(); ++i)
        if (!name.empty() && names[i] == name) return int(i);
    return -1;
}

// Both directions are written to keep the matrix symmetric: (2, 5, false) clears bit 5 of mask 2
// and bit 2 of mask 5. Both indices must be 0..31, as a shift by 32 is undefined.
void Layers::setCollision(int a, int b, bool collide) {
    uint32_t ba = 1u << b, bb = 1u << a;
    if (collide) {
        collisionMask[size_t(a)] |= ba;
        collisionMask[size_t(b)] |= bb;
    } else {
        collisionMask[size_t(a)] &= ~ba;
        collisionMask[size_t(b)] &= ~bb;
    }
}

// Unknown names add no bit and raise no error.
uint32_t Layers::mask(std::initializer_list<const char*> layerNames) const {
    uint32_t m = 0;
    for (const char* n : layerNames) {
        int l = nameToLayer(n);
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

// Entries that were valid stay applied even when the result is false.
bool Layers::parse(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    size_t before = errors.size();
    nlohmann::ordered_json j;
    std::string why;
    if (!parseJsonText(text, j, why)) {
        errors.push_back(file + ": " + why);
        return false;
    }
    if (!j.is_object()) {
        errors.push_back(file + ": not a JSON object");
        return false;
    }
    for (auto& [key, value] : j.items())
        if (key != "layers" && key != "ignoreCollisions" && key != "collisions") errors.push_back(file + ": unknown key '" + key + "'");
    // Names come before pairs whatever the key order in the file, since the pairs are looked up by
    // name.
    if (j.contains("layers")) {
        if (!j["layers"].is_object()) errors.push_back(file + ": layers: expected an object of index: name");
        else
            for (auto& [key, value] : j["layers"].items()) {
                int index = -1;
                auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
                // from_chars() stops at the first character it cannot use, so "3x" yields 3;
                // comparing p with the end refuses it.
                if (ec != std::errc() || p != key.data() + key.size() || index < 0 || index > 31)
                    errors.push_back(file + ": layers: '" + key + "' is not a layer index 0..31");
                else if (!value.is_string() || value.get<std::string>().empty())
                    errors.push_back(file + ": layers: " + key + ": expected a name");
                else
                    names[size_t(index)] = value.get<std::string>();
            }
    }
    // Ignored pairs first, then pairs that collide after all; "*" stands for every layer.
    for (const char* listName : {"ignoreCollisions", "collisions"}) {
        if (!j.contains(listName)) continue;
        const auto& list = j[listName];
        // The order lets a file ignore ["*", "*"] and then list the few pairs that should collide.
        bool collide = std::string(listName) == "collisions";
        if (!list.is_array()) {
            errors.push_back(file + ": " + listName + ": expected a list of name pairs");
            continue;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& pair = list[i];
            std::string where = file + ": " + listName + "[" + std::to_string(i) + "]: ";
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                errors.push_back(where + "expected [\"LayerA\", \"LayerB\"]");
                continue;
            }
            int ab[2];
            // Both names are checked before the pair is skipped, so two unknown names give two
            // errors.
            bool ok = true;
            for (int k = 0; k < 2; ++k) {
                std::string n = pair[k].get<std::string>();
                ab[k] = n == "*" ? 32 : nameToLayer(n);
                if (ab[k] < 0) {
                    errors.push_back(where + "unknown layer '" + n + "'");
                    ok = false;
                }
            }
            if (!ok) continue;
            // 32 is one past the last index and stands for "*": with "Default" at 0, ["Default",
            // "*"] gives {0, 32} and sets layer 0 against all 32 layers.
            for (int a = 0; a < 32; ++a)
                for (int b = 0; b < 32; ++b)
                    if ((ab[0] == 32 || ab[0] == a) && (ab[1] == 32 || ab[1] == b)) setCollision(a, b, collide);
        }
    }
    return errors.size() == before;
}

} // namespace eng
