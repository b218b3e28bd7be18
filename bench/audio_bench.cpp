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
