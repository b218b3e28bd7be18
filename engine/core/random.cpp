/*
 * Expands a 64-bit seed into four state words and derives floats, integers and points from
 * nextU32. Each draw advances the shared state, so adding or reordering draws changes all later
 * results.
 */
#include "engine/core/random.h"

namespace eng {

static uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static inline uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// splitmix64 advances seed by reference, so the two calls give different words.
void Random::setSeed(uint64_t seed) {
    uint64_t a = splitmix64(seed), b = splitmix64(seed);
    m_s[0] = uint32_t(a);
    m_s[1] = uint32_t(a >> 32);
    m_s[2] = uint32_t(b);
    m_s[3] = uint32_t(b >> 32);
}

uint32_t Random::nextU32() {
    uint32_t result = rotl(m_s[1] * 5, 7) * 9;
    uint32_t t = m_s[1] << 9;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 11);
    return result;
}

float Random::value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    return float(nextU32() >> 8) / float((1u << 24) - 1);
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    // Scales the draw by multiplying: for range(3, 7) span is 4, and a draw of 2^31 gives 2, hence
    // 5. The largest draw gives 6.
    return int(int64_t(min) + int64_t((uint64_t(nextU32()) * span) >> 32));
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrLength() <= 1.0f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        Vec3 p = insideUnitSphere();
        float l = p.length();
        // Very short vectors are redrawn, since dividing by a length near zero is unreliable.
        if (l > 1e-3f) return p / l;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrLength() <= 1.0f) return p;
    }
}

} // namespace eng
