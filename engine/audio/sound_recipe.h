#pragma once
// A sound effect as a recipe of numbers (content/sounds/<name>.json), synthesised into PCM once when
// it loads, the same samples on every machine and every run:
//   {"waveform": "square", "frequency": 440, "sweep": -2, "attack": 0, "sustain": 0.05,
//    "decay": 0.2, "punch": 0.3, "noise": 0, "vibratoDepth": 0, "vibratoSpeed": 0,
//    "notes": [0, 4, 7], "volume": 0.5, "pitchVariation": 0.05, "voices": 3}
// Length = attack + sustain + decay. `sweep` bends the pitch in octaves per second; `notes` (semitones
// over `frequency`) split the length into equal steps, for jingles. `noise` mixes white noise into
// the tone; the "noise" waveform is noise held for one period of the frequency.
#include "engine/content/field_codecs.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

template <class Base> class Reflector;

enum class Waveform { Square, Sawtooth, Sine, Triangle, Noise };
template <> struct EnumNames<Waveform> {
    static constexpr std::pair<const char*, Waveform> values[] = {{"square", Waveform::Square},
                                                                  {"sawtooth", Waveform::Sawtooth},
                                                                  {"sine", Waveform::Sine},
                                                                  {"triangle", Waveform::Triangle},
                                                                  {"noise", Waveform::Noise}};
};

struct SoundRecipe {
    Waveform waveform = Waveform::Square;
    float frequency = 440;   // Hz at the start
    float sweep = 0;         // octaves per second
    float duty = 0.5f;       // square: the share of the period spent high
    float attack = 0;        // seconds rising to full volume
    float sustain = 0.1f;    // seconds at full volume
    float decay = 0.2f;      // seconds falling to silence
    float punch = 0;         // extra volume at the start of the sustain, fading over it
    float noise = 0;         // 0: pure tone, 1: pure noise
    float vibratoDepth = 0;  // share of the frequency
    float vibratoSpeed = 0;  // Hz
    std::vector<float> notes; // semitones over `frequency`, one equal step each
    float volume = 0.5f;
    float pitchVariation = 0; // each play's pitch is drawn within 1 +- this
    int voices = 3;           // plays of this sound heard at once; a new one replaces the oldest
    int seed = 1;             // of the noise

    static void reflect(Reflector<SoundRecipe>& r);
};

// The synthesised sound, as the content cache shares it.
struct SoundClip {
    static constexpr const char* kAssetFolder = "sounds";
    static constexpr int kSampleRate = 44100;
    static std::shared_ptr<SoundClip> loadAsset(const Json& file, LoadContext& ctx);

    std::string name;
    SoundRecipe recipe;
    std::vector<int16_t> samples; // mono, kSampleRate

    double seconds() const { return double(samples.size()) / kSampleRate; }
};

// The samples of a recipe; the same recipe gives the same samples.
std::vector<int16_t> synthesise(const SoundRecipe& recipe);

} // namespace eng
