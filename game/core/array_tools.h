#pragma once
// Small list operations shared by the game.
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include <vector>

namespace tb {

struct ArrayTools {
    // A copy of the element at a uniform random index; the list must not be empty (the element
    // type's default, with no random draw, when it is).
    template <class T> static T getRandomItem(const std::vector<T>& list) {
        if (!ENG_CHECK(!list.empty(),
                       "getRandomItem needs a non-empty list: check the content that fills it"))
            return T{};
        return list[size_t(eng::random().range(0, int(list.size())))];
    }

    // Removes and returns the first element; the element type's default when the list is empty.
    template <class T> static T shift(std::vector<T>& list) {
        if (list.empty()) return T{};
        T first = std::move(list.front());
        list.erase(list.begin());
        return first;
    }
};

} // namespace tb
