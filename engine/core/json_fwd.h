#pragma once
// The JSON value type by name only, for headers that pass one by reference (reports); the .cpp
// that reads or writes it includes <nlohmann/json.hpp>.
#include <nlohmann/json_fwd.hpp>

namespace eng {
using Json = nlohmann::ordered_json;
} // namespace eng
