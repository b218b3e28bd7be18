/*
 * Keeps one map from type to order, built on first use so that calls during static initialization
 * find it ready.
 */
#include "engine/scene/execution_order.h"
#include <unordered_map>

namespace eng {

static std::unordered_map<std::type_index, int>& orders() {
    static std::unordered_map<std::type_index, int> table;
    return table;
}

void setExecutionOrder(std::type_index type, int order) { orders()[type] = order; }

int executionOrder(std::type_index type) {
    // find() rather than operator[], so a lookup adds no entry.
    auto it = orders().find(type);
    return it == orders().end() ? 0 : it->second;
}

} // namespace eng
