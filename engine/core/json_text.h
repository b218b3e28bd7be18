#pragma once
// Reading JSON that comes from outside the program (content, settings, input scripts).
//
// Everything that walks a parsed value recursively (loading object trees, copying, dumping a value
// into a message) is bounded by the nesting limit, so hostile text cannot overflow the stack, and
// no parser exception ever leaves this function.
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// Deeper than any authored file needs: a scene's object tree nests two levels per object.
constexpr int kMaxJsonDepth = 128;

// False with a message (line and column where the parser knows them) when the text is not JSON,
// nests deeper than kMaxJsonDepth, holds a number beyond the range of a double, gives a key twice in
// one object (named by its path, "templates[3].name") or holds a NUL byte anywhere.
bool parseJsonText(const std::string& text, nlohmann::ordered_json& out, std::string& error);

// Reads a whole file that should be an ordinary one. False with the reason when it cannot be read or
// is something else: a FIFO (reading one waits for a writer for ever), a device, a socket or a
// folder, also when reached through a symbolic link.
bool readRegularFile(const std::string& path, std::string& out, std::string& why);

} // namespace eng
