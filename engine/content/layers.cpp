/*
 * Turns the text of layers.json into layer names and a symmetric collision matrix. Codecs first
 * read the file into plain structs, reporting malformed entries as they go. parse() then applies
 * the names, because the pairs are looked up by name, and after them the ignored and the
 * re-enabled pairs. Bad entries are skipped rather than ending the load, so one run can report
 * several mistakes.
 */
#include "engine/content/layers.h"
#include "engine/core/json_text.h"
#include "engine/core/schema.h"
#include <charconv>

namespace eng {

// Every bit starts set, so all pairs collide until a file or caller clears them.
Layers::Layers() {
    names[0] = "Default";
    collisionMask.fill(0xFFFFFFFFu);
}

int Layers::nameToLayer(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (!name.empty() && names[i] == name) return int(i);
    return -1;
}

void Layers::setCollision(int a, int b, bool collide) {
    // Both entries change together to keep the matrix symmetric: for layers 3 and 8, bit 8 of
    // entry 3 and bit 3 of entry 8. Both indices must be 0..31, as they are used for shifts and
    // array access unchecked.
    uint32_t ba = 1u << b, bb = 1u << a;
    if (collide) {
        collisionMask[size_t(a)] |= ba;
        collisionMask[size_t(b)] |= bb;
    } else {
        collisionMask[size_t(a)] &= ~ba;
        collisionMask[size_t(b)] &= ~bb;
    }
}

uint32_t Layers::mask(std::initializer_list<const char*> layerNames) const {
    uint32_t m = 0;
    for (const char* n : layerNames) {
        int l = nameToLayer(n);
        // An unknown name gives -1, which is not a valid shift count.
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

namespace {

// The "layers" object: layer index (as text) to name.
struct LayerNames {
    std::array<std::string, 32> names;
};
// ["LayerA", "LayerB"]; "*" stands for every layer.
struct LayerPair {
    std::array<std::string, 2> names;
    bool given = false; // false: the entry was no pair (and said so)
    static constexpr const char* kListOf = "name pairs";
};

} // namespace

template <> struct FieldCodec<LayerNames> : PlainCopy<LayerNames> {
    static void load(const Json& v, LayerNames& out, LoadContext& ctx) {
        if (!v.is_object()) return ctx.error("expected an object of index: name");
        for (auto& [key, value] : v.items()) {
            int index = -1;
            auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
            // from_chars stops at the first character it cannot use, so "8x" yields 8 with p short
            // of the end; comparing p with the end rejects it. "-1" parses in full and fails the
            // range test, and a number too large for int sets ec.
            if (ec != std::errc() || p != key.data() + key.size() || index < 0 || index > 31)
                ctx.error("'" + key + "' is not a layer index 0..31");
            else if (!value.is_string() || value.get<std::string>().empty())
                ctx.error(key + ": expected a name");
            else
                out.names[size_t(index)] = value.get<std::string>();
        }
    }
};

template <> struct FieldCodec<LayerPair> : PlainCopy<LayerPair> {
    static void load(const Json& v, LayerPair& out, LoadContext& ctx) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !v[1].is_string())
            return ctx.error("expected [\"LayerA\", \"LayerB\"]");
        out = {{v[0].get<std::string>(), v[1].get<std::string>()}, true};
    }
};

namespace {

// layers.json as written.
struct LayersFile {
    LayerNames layers;
    std::vector<LayerPair> ignoreCollisions, collisions;
    static void reflect(Reflector<LayersFile>& r) {
        r.field("layers", &LayersFile::layers)
            .field("ignoreCollisions", &LayersFile::ignoreCollisions)
            .field("collisions", &LayersFile::collisions);
    }
};

} // namespace

bool Layers::parse(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    size_t before = errors.size();
    Json j;
    std::string why;
    if (!parseJsonText(text, j, why)) {
        errors.push_back(file + ": " + why);
        return false;
    }
    LayersFile authored;
    LoadContext ctx;
    ctx.file = file;
    ctx.errors = &errors;
    FieldCodec<LayersFile>::load(j, authored, ctx);
    // Slots the file does not name keep what they had, so layer 0 stays "Default" unless renamed.
    for (size_t i = 0; i < names.size(); ++i)
        if (!authored.layers.names[i].empty()) names[i] = authored.layers.names[i];
    // Ignored pairs first, then pairs that collide after all.
    for (const auto& [listName, list] : {std::pair{"ignoreCollisions", &authored.ignoreCollisions},
                                         std::pair{"collisions", &authored.collisions}}) {
        bool collide = list == &authored.collisions;
        for (size_t i = 0; i < list->size(); ++i) {
            // The codec has already reported this entry; looking up its empty names would add a
            // second, misleading error.
            if (!(*list)[i].given) continue;
            ctx.field = std::string(listName) + "[" + std::to_string(i) + "]";
            int ab[2];
            bool ok = true;
            for (int k = 0; k < 2; ++k) {
                const std::string& n = (*list)[i].names[size_t(k)];
                // 32 lies just past the last layer index, so it can mark "*" without clashing with
                // a real layer or with the -1 of an unknown name.
                ab[k] = n == "*" ? 32 : nameToLayer(n);
                if (ab[k] < 0) {
                    ctx.error("unknown layer '" + n + "'");
                    ok = false;
                }
            }
            if (!ok) continue;
            // With "Character" at 8, ["*", "Character"] matches b = 8 for every a, and
            // setCollision() fills in the mirrored bits.
            for (int a = 0; a < 32; ++a)
                for (int b = 0; b < 32; ++b)
                    if ((ab[0] == 32 || ab[0] == a) && (ab[1] == 32 || ab[1] == b)) setCollision(a, b, collide);
        }
    }
    // Compared with the starting count because the caller's list may already hold errors. Names
    // and valid pairs stay applied even when this returns false.
    return errors.size() == before;
}

} // namespace eng
