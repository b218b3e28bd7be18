/*
 * Turns a tween's linear progress into eased progress as a pure function of t, with no state kept
 * between calls. Two curves are answered before the switch. Apart from InOutSine, the in-out
 * curves split at t = 0.5 and are scaled so that both halves meet at 0.5, and the bounce curves
 * mirror or halve one shared piecewise parabola. Some curves pin their ends; the others simply
 * continue their formula when t leaves [0, 1].
 */
#pragma once
// The standard easing curves. Each maps progress t in [0, 1] to eased progress, 0 at 0 and 1 at 1;
// back and elastic overshoot on the way. Back uses the usual overshoot of 1.70158; elastic the usual
// period of a third (in, out) and 1/4.5 (in-out) of the duration.
//
// Header-only on purpose: the tween update loop evaluates a curve per tween per frame, so the switch
// must inline there.
#include <cmath>
#include <cstdint>

namespace eng {

// Count must stay last. It is not a curve, and evaluateEase treats it as linear.
enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Count
};

// "InOutQuad" etc.; null for Count.
const char* easeName(Ease e);

namespace detail {
// Four parabolas of equal steepness that meet at height 1. The first reaches it at t = 1 / 2.75,
// where 7.5625 * t * t = 1.
inline float outBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        // Shifts t to the middle of this bounce. At either edge the shifted t is 0.5 / 2.75 in
        // size, so the result is 0.25 + 0.75 = 1 and joins its neighbours without a jump.
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}
} // namespace detail

// Always inlined: the tween loop calls it once per tween per frame.
[[gnu::always_inline]] inline float evaluateEase(Ease e, float t) {
    constexpr float kHalfPi = 1.57079632679489662f, kPi = 3.14159265358979324f;
    constexpr float kBack = 1.70158f, kBackInOut = kBack * 1.525f;
    constexpr float kElastic = 2.0f * kPi / 3.0f, kElasticInOut = 2.0f * kPi / 4.5f;
    // The default and the plainest curve skip the jump table: most tweens use one of them.
    if (e == Ease::OutQuad) return t * (2.0f - t);
    if (e == Ease::Linear) return t;
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine:
        return std::sin(t * kHalfPi);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4.0f * t * t * t;
        float u = 1.0f - t;
        return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart: {
        float u = 1.0f - t;
        return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
        if (t < 0.5f) return 8.0f * t * t * t * t;
        float u = 1.0f - t;
        return 1.0f - 8.0f * u * u * u * u;
    }
    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint: {
        float u = 1.0f - t;
        return 1.0f - u * u * u * u * u;
    }
    case Ease::InOutQuint: {
        if (t < 0.5f) return 16.0f * t * t * t * t * t;
        float u = 1.0f - t;
        return 1.0f - 16.0f * u * u * u * u * u;
    }
    case Ease::InExpo:
        // The formula gives 2^-10, about 0.001, at t = 0, so the start is pinned to an exact 0.
        // OutExpo pins its end for the same reason.
        return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo:
        return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc:
        // Rounding can carry t slightly past 1. Without fmax the square root would then get a
        // negative number and return NaN.
        return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
    case Ease::OutCirc:
        return std::sqrt(std::fmax(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
    case Ease::InOutCirc:
        return t < 0.5f
                   ? (1.0f - std::sqrt(std::fmax(0.0f, 1.0f - 4.0f * t * t))) * 0.5f
                   : (std::sqrt(std::fmax(0.0f, 1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t))) + 1.0f) * 0.5f;
    case Ease::InBack:
        // The cubic minus the square dips below 0 first: t = 0.5 gives about -0.088.
        return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
        float u = t - 1.0f;
        return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
        if (t < 0.5f) {
            float u = 2.0f * t;
            return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) * 0.5f;
        }
        float u = 2.0f * t - 2.0f;
        return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) * 0.5f;
    }
    case Ease::InElastic:
        // Without these two tests a residue of about 0.0005 would remain at t = 0.
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
    case Ease::OutElastic:
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic:
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        return t < 0.5f
                   ? -(std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut)) * 0.5f
                   : std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut) * 0.5f +
                         1.0f;
    case Ease::InBounce:
        // An in curve is the out curve turned around in both time and value.
        return 1.0f - detail::outBounce(1.0f - t);
    case Ease::OutBounce:
        return detail::outBounce(t);
    case Ease::InOutBounce:
        // The first half runs the in bounce at double speed into 0 to 0.5, the second the out
        // bounce into 0.5 to 1. At t = 0.25 the inner argument is 0.5.
        return t < 0.5f ? (1.0f - detail::outBounce(1.0f - 2.0f * t)) * 0.5f
                        : (1.0f + detail::outBounce(2.0f * t - 1.0f)) * 0.5f;
    case Ease::Count:
        break;
    }
    return t;
}

} // namespace eng
