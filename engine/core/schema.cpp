/*
 * Turns JSON objects into C++ fields through tables of FieldInfo, whose stored functions do the
 * typed reading and copying. loadFields runs each key's loader, then tests the resulting values
 * against the limits of their fields. Problems go to LoadContext::error, which prefixes them with
 * the current position, so the code here keeps ctx.field in step with the value being read. The
 * JSON number helpers at the end enforce the common content limit and leave their output untouched
 * on failure.
 */
#include "engine/core/schema.h"
#include <algorithm>
#include <cstdio>

namespace eng {

// Needs the errors list to outlive the context. With 103 errors, 100 are listed and this line
// reports 3 more.
LoadContext::~LoadContext() {
    if (m_dropped > 0)
        errors->push_back(m_droppedFile + ": and " + std::to_string(m_dropped) + " more error(s) not listed");
}

void LoadContext::error(const std::string& message) {
    if (++m_count > kMaxErrors) {
        // Remembers the file of the first dropped error, since file may have changed by the time
        // the destructor runs.
        if (m_dropped++ == 0) m_droppedFile = file;
        return;
    }
    std::string line;
    for (const std::string* part : {&file, &objectPath, &field})
        if (!part->empty()) line += *part + ": ";
    errors->push_back(line + message);
}

const FieldInfo* findField(const std::vector<FieldInfo>& fields, const std::string& name) {
    const FieldInfo* found = nullptr;
    for (const FieldInfo& f : fields)
        if (f.name == name) found = &f; // the last: a derived type may reflect a base's name again
    return found;
}

void loadFields(const std::vector<FieldInfo>& fields, void* self, const Json& obj, LoadContext& ctx,
                std::initializer_list<const char*> skip) {
    // Nested loaders extend this path: with base "states[2]", key "name" is reported as
    // "states[2].name". It is put back at the end for the caller's own messages.
    std::string base = ctx.field;
    for (auto& [key, value] : obj.items()) {
        bool skipped = false;
        for (const char* s : skip) skipped |= key == s;
        if (skipped) continue;
        ctx.field = base.empty() ? key : base + "." + key;
        const FieldInfo* f = findField(fields, key);
        if (!f)
            ctx.error("unknown field");
        else
            f->load(self, value, ctx);
    }
    // Checked once everything is in, given or not: an empty default list must be filled by the file.
    for (const FieldInfo& f : fields) {
        // Tests the value now in the object, so a field whose load failed is tested with whatever
        // it still holds.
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
    std::optional<double> given = number(self);
    // An empty optional has no number to test and passes.
    if (!given) return {};
    double v = *given;
    // The negated comparisons make a NaN count as too low, so it is refused.
    bool low = minExclusive ? !(v > min) : !(v >= min);
    if (!low && v <= max) return {};
    std::string accepted = minExclusive ? "greater than " + numberText(min) : "at least " + numberText(min);
    // An infinite bound is left out of the text: range(1, 100) holding 0 gives "must be from 1 to
    // 100 (is 0)", while above(0) gives "must be greater than 0 (is 0)".
    if (max != HUGE_VAL) accepted = min == -HUGE_VAL ? "at most " + numberText(max)
                                    : minExclusive    ? accepted + " and at most " + numberText(max)
                                                      : "from " + numberText(min) + " to " + numberText(max);
    return "must be " + accepted + " (is " + numberText(v) + ")";
}

// Looks only at presence, before anything is loaded, which lets the record codec reject an object
// without changing the target.
bool hasRequiredFields(const std::vector<FieldInfo>& fields, const Json& obj) {
    if (!obj.is_object()) return false;
    for (const FieldInfo& f : fields)
        if (f.required && (!obj.contains(f.name) || obj[f.name].is_null())) return false;
    return true;
}

// Required fields "name" and "fill" give: expected an object with "name", "fill".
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
    // Unsigned values are compared as uint64_t first, because one above the int64_t range would
    // not survive the conversion below.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(kMaxContentNumber)) return false;
    } else if (!v.is_number_integer() || std::fabs(double(v.get<int64_t>())) > kMaxContentNumber) {
        return false;
    }
    out = int(v.get<int64_t>());
    return true;
}

bool jsonDouble(const Json& v, double& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // Written as a negated <= so that a NaN fails too.
    if (!(std::fabs(d) <= kMaxContentNumber)) return false;
    out = d;
    return true;
}

bool jsonFloat(const Json& v, float& out) {
    double d;
    if (!jsonDouble(v, d)) return false;
    out = float(d);
    return true;
}

bool loadFloats(const Json& v, float* out, size_t n, LoadContext& ctx) {
    // Collected here first, so a bad element leaves out unchanged. The buffer is why n may not
    // exceed 4.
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
        // Alpha starts at 1, so a list of three numbers gives an opaque colour. loadFloats reports
        // its own error, so none is added here.
        float c[4] = {0, 0, 0, 1};
        if (loadFloats(v, c, v.size(), ctx)) out = {c[0], c[1], c[2], c[3]};
        return;
    }
    ctx.error("expected a colour \"#RRGGBB[AA]\" or [r, g, b(, a)]");
}

} // namespace eng
