// The store's value parsers on hostile text: the store tool's typed values (int, float, string,
// picked by the first byte) and the saved lists of whole numbers ("LastUsedLevelsDatas", the
// shop's lists). What parses must read back unchanged from its own text.
#include "engine/core/log.h"
#include "engine/services/key_value_store.h"
#include "game/core/saved_int_list.h"
#include <cstdint>
#include <string>

// Silent: every skipped piece of a list is a warning, and millions of inputs would write gigabytes to stderr.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::setSilent(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto type = eng::KeyValueStore::Type(data[0] % 3);
    eng::KeyValueStore::Value value, again;
    std::string error;
    if (eng::parseStoreValue(type, text, value, error)) {
        if (!eng::parseStoreValue(type, eng::storeValueText(value), again, error) || again.index() != value.index())
            __builtin_trap();
        // Floats compare by their text: the shortest exact form round-trips bit for bit.
        if (eng::storeValueText(again) != eng::storeValueText(value)) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }

    const std::vector<int> list = tb::parseSavedIntList(text, "Fuzz");
    if (tb::parseSavedIntList(tb::savedIntListText(list), "Fuzz") != list) __builtin_trap();
    eng::log::resetCounters(); // the skipped pieces' warnings would pile up over millions of inputs
    return 0;
}
