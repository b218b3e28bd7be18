#pragma once
// The per-type execution order of components (lower first): the reflection table gives every
// component type its order when the type registers; a type never given one runs at 0.
#include <typeindex>

namespace eng {

void setExecutionOrder(std::type_index type, int order);
int executionOrder(std::type_index type);

} // namespace eng
