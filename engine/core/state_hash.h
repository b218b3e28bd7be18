#pragma once
// A running 64-bit hash (FNV-1a) of simulation state, for comparing two runs frame by frame.
// Numbers go in by their bits, so any difference at all shows, down to the last bit of a float.
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include <bit>
#include <cstdint>

namespace eng {

class StateHash {
public:
    void addInt(int64_t v) { addBits(uint64_t(v)); }
    void addBool(bool v) { addBits(v ? 1 : 0); }
    void addFloat(float v) { addBits(std::bit_cast<uint32_t>(v)); }
    void addDouble(double v) { addBits(std::bit_cast<uint64_t>(v)); }
    void addVec(Vec3 v) {
        addFloat(v.x);
        addFloat(v.y);
        addFloat(v.z);
    }
    void addQuat(Quat q) {
        addFloat(q.x);
        addFloat(q.y);
        addFloat(q.z);
        addFloat(q.w);
    }
    uint64_t value() const { return m_h; }

private:
    void addBits(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            m_h ^= (v >> (8 * i)) & 0xFF;
            m_h *= 0x100000001B3ull;
        }
    }
    uint64_t m_h = 0xCBF29CE484222325ull;
};

} // namespace eng
