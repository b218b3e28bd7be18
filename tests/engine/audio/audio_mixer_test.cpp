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

TEST(AudioMixer, LoudMixesClipInsteadOfWrapping) {
    AudioMixer m;
    SoundClip loud;
    loud.samples.assign(100, 30000);
    for (int i = 0; i < 3; ++i) m.play(loud, i, 1, 1);
    int16_t out[4];
    m.mix(out, 4, 1);
    // The three plays sum to 90000; wrapped to 16 bits that would read 24464.
    EXPECT_EQ(out[0], 32767);
}
