// The mixer: voices per sound and stealing, pitch and the clock's rate, volume.
#include "engine/audio/audio_mixer.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {

// Samples climb by 10 per index, so a mixed value shows which source sample was read: 30 is index
// 3. The longest ramp used here ends at 9990, well inside int16_t.
SoundClip ramp(size_t length, int voices) {
    SoundClip c;
    c.recipe.voices = voices;
    for (size_t i = 0; i < length; ++i) c.samples.push_back(int16_t(i * 10));
    return c;
}

// Frames mixed until nothing plays.
int framesUntilSilent(AudioMixer& m) {
    int16_t out[2];
    int frames = 0;
    // The cap ends the loop if a voice never finishes, so the caller's frame count fails instead
    // of the test hanging.
    while (m.playing() > 0 && frames < 100000) {
        m.mix(out, 1, 1);
        ++frames;
    }
    return frames;
}

} // namespace

TEST(AudioMixer, AVoiceLimitReplacesTheOldestPlayOfThatSound) {
    AudioMixer m;
    SoundClip two = ramp(1000, 2), other = ramp(1000, 8);
    int first = m.play(two, 0, 1, 1);
    m.play(other, 1, 1, 1);
    int second = m.play(two, 0, 1, 1);
    // Sound 0 already holds its two voices, so the third play takes over the channel of the older
    // one. The play of sound 1 in between is left alone, which is why the total stays at 3.
    EXPECT_EQ(m.play(two, 0, 1, 1), first);
    EXPECT_EQ(m.playingOf(0), 2);
    EXPECT_EQ(m.play(two, 0, 1, 1), second);
    EXPECT_EQ(m.playing(), 3);
}

TEST(AudioMixer, AFullMixerStealsTheOldestPlay) {
    AudioMixer m;
    SoundClip c = ramp(1000, 8);
    std::vector<int> channels;
    for (int i = 0; i < AudioMixer::kChannels; ++i) channels.push_back(m.play(c, i, 1, 1));
    EXPECT_EQ(m.playing(), AudioMixer::kChannels);
    EXPECT_EQ(m.play(c, 99, 1, 1), channels[0]);
    // The play that stole channels[0] is now the youngest, so the next theft falls on channels[1].
    EXPECT_EQ(m.play(c, 100, 1, 1), channels[1]);
    EXPECT_EQ(m.playingOf(0), 0);
}

TEST(AudioMixer, MixesSamplesAtPitchRateAndVolume) {
    AudioMixer m;
    SoundClip c = ramp(101, 3);
    m.play(c, 0, 1, 1);
    int16_t out[8];
    m.mix(out, 4, 2);
    // With two output channels each source sample is written twice, once per side.
    EXPECT_EQ(std::vector<int16_t>(out, out + 8), (std::vector<int16_t>{0, 0, 10, 10, 20, 20, 30, 30}));

    struct Case {
        float pitch, rate;
        // 101 samples span 100 steps, and a frame advances pitch * rate of them: 100 / (1 * 0.5) =
        // 200, and 100 / (1.25 * 0.8) = 100.
        int frames;
    };
    // Slow motion (rate 0.5) stretches a play; a higher pitch shortens it.
    for (const Case& k : std::vector<Case>{{1, 1, 100}, {2, 1, 50}, {1, 0.5f, 200}, {1.25f, 0.8f, 100}}) {
        AudioMixer n;
        n.setRate(k.rate);
        n.play(c, 0, k.pitch, 1);
        EXPECT_EQ(framesUntilSilent(n), k.frames) << k.pitch << " " << k.rate;
    }

    AudioMixer v;
    v.setVolume(0.5f);
    v.play(c, 0, 1, 0.5f);
    v.play(c, 1, 1, 1);
    v.mix(out, 4, 1);
    // Master volume multiplies play volume: 0.5 * 0.5 = 0.25 for the first, 0.5 * 1 for the
    // second. Sample 3 is 30, so 7.5 + 15 = 22.5, cut to 22.
    EXPECT_EQ(out[3], int16_t(30 * 0.25 + 30 * 0.5));
    v.stopAll();
    v.mix(out, 4, 1);
    EXPECT_EQ(out[3], 0);
}

// Loud stacks are turned down under full scale, never wrapped or squared off at it; a sum under the
// ceiling passes exactly, and the gain comes back once the stack is over.
TEST(AudioMixer, ALimiterHoldsLoudStacksUnderFullScaleAndRecovers) {
    auto recipe = [](Waveform w, float frequency, float punch) {
        SoundClip c;
        c.recipe.waveform = w;
        c.recipe.frequency = frequency;
        c.recipe.punch = punch;
        c.recipe.volume = 1;
        c.recipe.sustain = 0.2f;
        c.recipe.voices = 8;
        c.samples = synthesise(c.recipe);
        return c;
    };
    SoundClip square = recipe(Waveform::Square, 220, 1), noise = recipe(Waveform::Noise, 900, 0.6f),
              saw = recipe(Waveform::Sawtooth, 110, 0.5f), held;
    held.samples.assign(20000, 30000);
    struct Case {
        const char* name;
        std::vector<const SoundClip*> stack;
    };
    const std::vector<Case> cases = {{"three held at 30000", {&held, &held, &held}},
                                     {"sixteen loud voices", {&square, &noise, &saw, &square, &noise, &saw, &square,
                                                              &noise, &saw, &square, &noise, &saw, &square, &noise,
                                                              &saw, &square}}};
    constexpr int kFrames = SoundClip::kSampleRate / 60;
    std::vector<int16_t> out(kFrames);
    for (const Case& k : cases) {
        AudioMixer m;
        int sound = 0;
        for (const SoundClip* c : k.stack) {
            m.play(*c, sound, 1 + 0.01f * float(sound), 1);
            ++sound;
        }
        m.mix(out.data(), kFrames, 1);
        if (k.stack[0] == &held) { // the sum's sign kept
            EXPECT_NEAR(out[0], AudioMixer::kCeiling, 1);
        }
        int peak = 0;
        while (m.playing() > 0) {
            for (int16_t s : out) peak = std::max(peak, std::abs(int(s)));
            m.mix(out.data(), kFrames, 1);
        }
        EXPECT_LE(peak, int(AudioMixer::kCeiling)) << k.name;
        EXPECT_GT(peak, int(0.8f * AudioMixer::kCeiling)) << k.name; // turned down, not silenced

        // Half a second later (five time constants) a clip comes back at its own level, within 1 %.
        for (int i = 0; i < 30; ++i) m.mix(out.data(), kFrames, 1);
        SoundClip quiet;
        quiet.samples.assign(1000, 10000);
        m.play(quiet, 0, 1, 1);
        m.mix(out.data(), 10, 1);
        EXPECT_NEAR(out[9], 10000, 100) << k.name;
    }

    // Just under the ceiling is left exactly as it is.
    AudioMixer m;
    SoundClip under;
    under.samples.assign(100, int16_t(AudioMixer::kCeiling - 1));
    m.play(under, 0, 1, 1);
    m.mix(out.data(), 10, 1);
    EXPECT_EQ(out[9], int16_t(AudioMixer::kCeiling - 1));
}
