#pragma once
#include <string>
#include <vector>

// `tossbrawl store list|get KEY|set KEY int|float|string VALUE|delete KEY|clear [--data-dir DIR]`:
// reads and edits a data directory's saved values. Returns 0, 1 when the store cannot be read or
// written, or 2 on a bad command, key, type or value (with a one-line message).
int runStoreTool(const std::vector<std::string>& args);
