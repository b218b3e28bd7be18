/*
 * Reads a sound recipe from JSON, checks it and renders it to 16-bit mono samples. loadAsset
 * gathers the recipe's errors and calls synthesise only when none were added. synthesise walks the
 * samples once, working out the pitch, advancing a phase through the waveform, mixing in noise and
 * shaping the result with envelope. Its random values come from a generator seeded by the recipe,
 * so the order of draws is part of the sound.
 */
#include "engine/audio/sound_recipe.h"
#include "engine/content/reflection.h"
#include <algorithm>
#include <cmath>

namespace eng {

ENG_ASSET_KIND(SoundClip);

void SoundRecipe::reflect(Reflector<SoundRecipe>& r) {
    r.field("waveform", &SoundRecipe::waveform)
        .field("frequency", &SoundRecipe::frequency).range(20, 12000)
        .field("sweep", &SoundRecipe::sweep).range(-16, 16)
        .field("duty", &SoundRecipe::duty).range(0.05, 0.95)
        .field("attack", &SoundRecipe::attack).range(0, 4)
        .field("sustain", &SoundRecipe::sustain).range(0, 4)
        .field("decay", &SoundRecipe::decay).range(0, 4)
        .field("punch", &SoundRecipe::punch).range(0, 1)
        .field("noise", &SoundRecipe::noise).range(0, 1)
        .field("vibratoDepth", &SoundRecipe::vibratoDepth).range(0, 1)
        .field("vibratoSpeed", &SoundRecipe::vibratoSpeed).range(0, 50)
        .field("notes", &SoundRecipe::notes)
        .field("volume", &SoundRecipe::volume).range(0, 1)
        .field("pitchVariation", &SoundRecipe::pitchVariation).range(0, 0.5)
        .field("voices", &SoundRecipe::voices).range(1, 8)
        .field("seed", &SoundRecipe::seed);
}

std::shared_ptr<SoundClip> SoundClip::loadAsset(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a sound recipe object");
        return nullptr;
    }
    SoundRecipe r;
    // The context may carry errors from other assets; only new ones reject this recipe.
    size_t before = ctx.errors ? ctx.errors->size() : 0;
    loadFields(recordFields<SoundRecipe>(), &r, j, ctx);
    if (r.attack + r.sustain + r.decay < 0.01f) {
        ctx.field = "sustain";
        ctx.error("the sound lasts under 0.01 s (attack + sustain + decay)");
    }
    // Written as a negated range so that a NaN, which fails both comparisons, is rejected too.
    for (float n : r.notes)
        if (!(n >= -48 && n <= 48)) {
            ctx.field = "notes";
            ctx.error("every note must be within -48..48 semitones");
            break;
        }
    ctx.field.clear();
    if (ctx.errors && ctx.errors->size() != before) return nullptr;
    auto clip = std::make_shared<SoundClip>();
    clip->name = ctx.file.substr(0, ctx.file.size() - 5); // "sounds/x.json" -> "sounds/x"
    // Cuts at the first slash only, so "sounds/ui/x" becomes "ui/x" and a subfolder stays in the
    // name.
    clip->name = clip->name.substr(clip->name.find('/') + 1);
    clip->recipe = r;
    clip->samples = synthesise(r);
    return clip;
}

namespace {

// The noise's own small generator: a recipe's noise never depends on anything but its seed.
struct NoiseSource {
    uint32_t s;
    explicit NoiseSource(int seed) : s(uint32_t(seed) * 2654435761u + 0x9E3779B9u) {
        // Shifts and xors turn zero into zero for ever, so the state must never start there.
        if (s == 0) s = 1;
    }
    float next() { // -1..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) / 2147483648.0f - 1.0f;
    }
};

// Level at t seconds. With attack 0, sustain 0.1 and punch 0.3 it starts at 1.3, is 1.15 at 0.05 s
// and reaches 1 as the decay begins. The strict comparisons skip a stage of zero length, so none
// divides by zero.
float envelope(const SoundRecipe& r, float t) {
    if (t < r.attack) return t / r.attack;
    t -= r.attack;
    if (t < r.sustain) return 1 + r.punch * (1 - t / r.sustain);
    t -= r.sustain;
    if (t < r.decay) return 1 - t / r.decay;
    return 0;
}

} // namespace

std::vector<int16_t> synthesise(const SoundRecipe& r) {
    constexpr double kRate = SoundClip::kSampleRate;
    const float seconds = r.attack + r.sustain + r.decay;
    const size_t count = size_t(std::lround(seconds * kRate));
    std::vector<int16_t> out(count);
    NoiseSource noise(r.seed);
    const size_t steps = r.notes.empty() ? 1 : r.notes.size();
    double phase = 0;
    // Drawn before the loop so the noise waveform has a value for its first period.
    float held = noise.next();
    for (size_t i = 0; i < count; ++i) {
        const float t = float(i / kRate);
        // Three notes over 13230 samples change at samples 4410 and 8820.
        const size_t step = std::min(steps - 1, i * steps / count);
        // A sweep of -2 takes 440 Hz to 220 Hz after half a second.
        double f = r.frequency * std::exp2(double(r.sweep) * t);
        if (!r.notes.empty()) f *= std::exp2(double(r.notes[step]) / 12.0);
        if (r.vibratoDepth > 0) f *= 1 + r.vibratoDepth * std::sin(2 * M_PI * r.vibratoSpeed * t);
        f = std::clamp(f, 20.0, 20000.0);
        // Phase is accumulated, not computed from t, so the wave stays continuous while sweep,
        // notes and vibrato change f. The clamp above keeps each step under half a period.
        phase += f / kRate;
        if (phase >= 1) {
            phase -= std::floor(phase);
            held = noise.next();
        }
        float v = 0;
        switch (r.waveform) {
        case Waveform::Square:
            v = phase < r.duty ? 1.0f : -1.0f;
            break;
        case Waveform::Sawtooth:
            v = float(2 * phase - 1);
            break;
        case Waveform::Sine:
            v = float(std::sin(2 * M_PI * phase));
            break;
        case Waveform::Triangle:
            // Rises from -1 to 1 over the first half of the period and falls back over the second.
            v = float(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
            break;
        case Waveform::Noise:
            v = held;
            break;
        }
        // A crossfade: noise at 0.25 keeps three quarters of the tone. It draws a fresh value per
        // sample, unlike held.
        if (r.noise > 0) v = v * (1 - r.noise) + noise.next() * r.noise;
        // Punch can lift the level above 1, up to 2 at full volume, so the product is clamped
        // before conversion to 16 bits.
        const float s = std::clamp(v * envelope(r, t) * r.volume, -1.0f, 1.0f);
        out[i] = int16_t(std::lround(s * 32767.0f));
    }
    return out;
}

} // namespace eng
