// Sound costs: synthesising every shipped recipe (paid once at load; the target is under 20 ms) and
// mixing one 60 Hz frame of output with every channel busy (the target is under 1 % of the frame,
// 167 us).
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include <benchmark/benchmark.h>

static void BM_AudioSynthesiseShippedSounds(benchmark::State& state) {
    for (auto _ : state) {
        eng::Content content(TB_CONTENT_DIR); // a fresh cache: every recipe is read and synthesised
        eng::Audio audio(1);
        std::vector<std::string> errors;
        if (!audio.load(content, errors)) {
            state.SkipWithError(errors.empty() ? "no sounds" : errors[0].c_str());
            return;
        }
        const eng::SoundClip* jingle = audio.clip("win_jingle");
        benchmark::DoNotOptimize(jingle);
    }
}
BENCHMARK(BM_AudioSynthesiseShippedSounds)->Unit(benchmark::kMillisecond);

static void BM_AudioMixFrameAllChannels(benchmark::State& state) {
    eng::SoundClip clip;
    clip.recipe.sustain = 2;
    clip.recipe.decay = 0;
    clip.recipe.voices = 8;
    clip.samples = eng::synthesise(clip.recipe);
    eng::AudioMixer mixer;
    mixer.setRate(0.7f); // fractional steps, as in slow motion
    constexpr int kFrames = eng::SoundClip::kSampleRate / 60;
    static int16_t out[kFrames * 2];
    for (auto _ : state) {
        // Restarting the plays when they run out costs sixteen slot writes, next to nothing.
        if (mixer.playing() < eng::AudioMixer::kChannels)
            for (int i = 0; i < eng::AudioMixer::kChannels; ++i) mixer.play(clip, i, 0.9f + 0.01f * float(i), 0.5f);
        mixer.mix(out, kFrames, 2);
        benchmark::DoNotOptimize(out);
    }
    state.counters["channels"] = eng::AudioMixer::kChannels;
}
BENCHMARK(BM_AudioMixFrameAllChannels)->Unit(benchmark::kMicrosecond);

// A busy moment of a fight: the loudest shipped sounds started in pairs 20 ms apart, mixed for a second
// in 60 Hz frames. Its counters are the loudness of the output, in shares of full scale: the peak, the
// RMS, and the share of samples stuck at full scale (clipped).
static void BM_AudioMixStackedLoudSounds(benchmark::State& state) {
    eng::Content content(TB_CONTENT_DIR);
    eng::Audio audio(1);
    std::vector<std::string> errors;
    if (!audio.load(content, errors)) {
        state.SkipWithError(errors.empty() ? "no sounds" : errors[0].c_str());
        return;
    }
    const char* stack[] = {"tower_shot", "giant_stomp", "hit",         "crate_break", "kill",     "critical_hit",
                           "throw_large", "fatality",   "ragdoll_land", "shield_hit", "tree_cut", "win_jingle"};
    constexpr int kFrames = eng::SoundClip::kSampleRate / 60;
    static int16_t out[eng::SoundClip::kSampleRate];
    for (auto _ : state) {
        eng::AudioMixer mixer;
        int mixed = 0;
        for (int i = 0; i < 12; i += 2) {
            for (int k = i; k < i + 2; ++k) mixer.play(*audio.clip(stack[k]), k, 1, 1);
            const int frames = eng::SoundClip::kSampleRate / 50;
            mixer.mix(out + mixed, frames, 1);
            mixed += frames;
        }
        for (; mixed < eng::SoundClip::kSampleRate; mixed += kFrames)
            mixer.mix(out + mixed, std::min(kFrames, eng::SoundClip::kSampleRate - mixed), 1);
        benchmark::DoNotOptimize(out);
    }
    double peak = 0, squares = 0, clipped = 0;
    for (int16_t s : out) {
        const double v = std::abs(double(s)) / 32767.0;
        peak = std::max(peak, v);
        squares += v * v;
        clipped += v >= 1.0;
    }
    state.counters["peak"] = peak;
    state.counters["rms"] = std::sqrt(squares / eng::SoundClip::kSampleRate);
    state.counters["clipped"] = clipped / eng::SoundClip::kSampleRate;
}
BENCHMARK(BM_AudioMixStackedLoudSounds)->Unit(benchmark::kMicrosecond);
