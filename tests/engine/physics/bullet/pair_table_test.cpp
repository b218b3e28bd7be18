#include "engine/physics/bullet/pair_table.h"
#include <gtest/gtest.h>
#include <map>

namespace {

using eng::phys::PairRecord;
using eng::phys::PairTable;

// Random opens and closes over a few keys, so that probe runs collide, wrap around the table and
// lose entries from their middle; after each, the table must find exactly what a map holds.
TEST(PairTable, FindsExactlyTheOpenPairsThroughInsertsErasesAndGrowth) {
    PairTable table;
    std::map<std::pair<uint64_t, uint64_t>, uint64_t> open;
    uint64_t state = 12345;
    auto next = [&state](uint64_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % n;
    };
    for (int op = 0; op < 20000; ++op) {
        // The key space grows and shrinks, so that the table grows with it.
        uint64_t span = op < 10000 ? 8 + uint64_t(op) / 200 : 8 + uint64_t(20000 - op) / 200;
        uint64_t lo = 1 + next(span);
        uint64_t hi = lo + 1 + next(span);
        const std::pair<uint64_t, uint64_t> key{lo, hi};
        if (PairRecord* r = table.find(lo, hi)) {
            ASSERT_EQ(open.count(key), 1u);
            EXPECT_EQ(r->seen, open[key]);
            table.erase(size_t(r - table.records().data()));
            open.erase(key);
        } else {
            ASSERT_EQ(open.count(key), 0u);
            PairRecord rec;
            rec.lo = lo;
            rec.hi = hi;
            rec.seen = uint64_t(op);
            table.insert(rec);
            open[key] = uint64_t(op);
        }
        ASSERT_EQ(table.size(), open.size());
        if (op % 97 == 0)
            for (auto& [key, tag] : open) {
                PairRecord* r = table.find(key.first, key.second);
                ASSERT_NE(r, nullptr) << "lost " << key.first << "," << key.second << " at op " << op;
                EXPECT_EQ(r->seen, tag);
            }
    }
}

} // namespace
