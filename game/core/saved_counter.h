#pragma once
// A saved whole number, read from the store once (-1 in the cache marks it not read yet) and
// written through with an immediate save on every change.
//
// The game only ever counts up from `minValue`: a saved value below it was not written by the game
// and reads as the default, like a missing key (one warning naming the key). Adding stops at the
// ends of int, so a counter at its limit stays there rather than wrapping round.
#include "engine/core/log.h"
#include "engine/services/services.h"
#include <algorithm>
#include <climits>
#include <cstdint>

namespace tb {

inline int saturatingAdd(int a, int b) {
    return int(std::clamp<int64_t>(int64_t(a) + int64_t(b), INT_MIN, INT_MAX));
}

struct SavedCounter {
    const char* key;
    int defaultValue = 0;
    int minValue = 0;
    int cache = -1;

    int get() {
        if (cache == -1) {
            cache = eng::store().getInt(key, defaultValue);
            if (cache < minValue) {
                eng::log::warning("%s: saved %d is below %d, read as %d", key, cache, minValue, defaultValue);
                cache = defaultValue;
            }
        }
        return cache;
    }
    void set(int v) {
        cache = v;
        eng::store().setInt(key, v);
        eng::store().save();
    }
    void add(int n) { set(saturatingAdd(get(), n)); }
};

} // namespace tb
