#pragma once
// UTF-8 as the engine reads it: overlong forms, surrogates and values past U+10FFFF are malformed.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Decodes UTF-8; malformed bytes read as U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);
// Whether every byte of `s` belongs to a well-formed character.
bool isValidUtf8(const std::string& s);

} // namespace eng
