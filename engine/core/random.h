#pragma once
// The engine's one seedable random generator (xoshiro128**). Every random draw of the game goes
// through it so that a run is a pure function of content, seed and input.
#include "engine/math/vec.h"
#include <array>
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);

    uint32_t nextU32();
    // Uniform in [0, 1], both ends included.
    float value();
    // Float range includes both ends.
    float range(float min, float max) { return min + (max - min) * value(); }
    // Int range excludes its upper end; returns min when max <= min.
    int range(int min, int max);
    Vec3 insideUnitSphere();
    Vec3 onUnitSphere();
    Vec2 insideUnitCircle();
    // The whole state, to compare runs: two generators with the same state draw the same from now on.
    std::array<uint32_t, 4> state() const { return {m_s[0], m_s[1], m_s[2], m_s[3]}; }

private:
    uint32_t m_s[4];
};

} // namespace eng
