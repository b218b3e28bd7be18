// The headless input script parser on hostile text: it must answer with a message, never crash.
#include "engine/input/input_script.h"
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::InputScript script;
    std::string error;
    if (!script.parse(std::string(reinterpret_cast<const char*>(data), size), error) && error.empty())
        __builtin_trap(); // a refusal always says why
    return 0;
}
