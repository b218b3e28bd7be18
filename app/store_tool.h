#pragma once
#include <string>
#include <vector>

// "usage: tossbrawl store ...", the line its bad-command messages end with.
const char* storeToolUsage();

// `tossbrawl store list|get KEY|set KEY int|float|string VALUE|delete KEY|clear [--data-dir DIR]`:
// reads and edits a data directory's saved values. `words` are the command and its arguments; an
// empty `dataDir` is the default data directory. Returns 0, 1 when the store cannot be read or
// written, or 2 on a bad command, key, type or value (with a one-line message).
int runStoreTool(std::string dataDir, const std::vector<std::string>& words);
