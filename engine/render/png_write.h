#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
// RGBA8 rows from top to bottom.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
} // namespace eng
