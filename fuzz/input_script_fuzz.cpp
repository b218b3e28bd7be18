// The headless input script parser on hostile text: it must answer with a message, never crash,
// and a script that parses must play its first frames.
#include "engine/input/input_script.h"
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::InputScript script;
    std::string error;
    if (!script.parse(std::string(reinterpret_cast<const char*>(data), size), error)) {
        if (error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    // A script that parses plays: its start screen, steps and first frames' actions.
    eng::Input input;
    script.applyStartScreen(input);
    for (uint64_t frame = 1; frame <= 3; ++frame) {
        script.apply(double(frame) * script.stepFor(frame, 0.01), frame, input, {});
        input.poll();
    }
    return 0;
}
