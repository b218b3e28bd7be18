#pragma once
// A saved whole number, read from the store once (-1 in the cache marks it not read yet) and
// written through with an immediate save on every change.
#include "engine/services/services.h"

namespace tb {

struct SavedCounter {
    const char* key;
    int defaultValue = 0;
    int cache = -1;

    int get() {
        if (cache == -1) cache = eng::store().getInt(key, defaultValue);
        return cache;
    }
    void set(int v) {
        cache = v;
        eng::store().setInt(key, v);
        eng::store().save();
    }
};

} // namespace tb
