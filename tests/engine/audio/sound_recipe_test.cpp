// Recipes synthesise to the length and loudness they ask for, the same samples every time, and broken
// recipes are refused at load naming the field.
#include "../../support/temp_content.h"
#include "engine/audio/sound_recipe.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace eng;

namespace {

// Root mean square over [from, to), scaled so that a full-scale square wave gives 1. The range
// must not be empty, because the sum is divided by its length.
double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from)) / 32767.0;
}

// Largest magnitude on either side of zero, in raw sample units rather than the 0 to 1 scale of
// rms().
int peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(int(v)));
    return p;
}

} // namespace

TEST(SoundRecipe, SynthesisesItsLengthAndLoudness) {
    struct Case {
        Waveform waveform;
        float volume;
        double sustainRms; // over the sustain, relative to full scale
    };
    // At amplitude v a square wave has an RMS of v, a sine v / sqrt(2), and a triangle or sawtooth
    // v / sqrt(3). For the triangle at 0.8 that is about 0.462.
    for (const Case& c : std::vector<Case>{{Waveform::Square, 0.5f, 0.5},
                                           {Waveform::Sine, 0.5f, 0.5 / std::sqrt(2.0)},
                                           {Waveform::Triangle, 0.8f, 0.8 / std::sqrt(3.0)},
                                           {Waveform::Sawtooth, 0.8f, 0.8 / std::sqrt(3.0)}}) {
        SoundRecipe r;
        r.waveform = c.waveform;
        r.volume = c.volume;
        r.frequency = 441; // a whole number of periods in the sustain
        r.attack = 0.05f;
        r.sustain = 0.2f;
        r.decay = 0.1f;
        std::vector<int16_t> s = synthesise(r);
        ASSERT_EQ(s.size(), size_t(std::lround(0.35 * SoundClip::kSampleRate)));
        // a and b mark the sustain, from 0.05 s to 0.25 s. The ramps on either side are quieter
        // and would pull the RMS below the expected value.
        const size_t a = size_t(0.05 * SoundClip::kSampleRate), b = size_t(0.25 * SoundClip::kSampleRate);
        EXPECT_NEAR(rms(s, a, b), c.sustainRms, 0.01) << int(c.waveform);
        // One unit of slack for rounding to whole samples.
        EXPECT_LE(peak(s), int(std::lround(c.volume * 32767)) + 1);
        // The attack rises from silence and the decay falls to it.
        EXPECT_LT(rms(s, 0, 50), 0.02);
        // Only the outer 50 samples are measured, where the ramp has barely left silence or has
        // almost reached it.
        EXPECT_LT(rms(s, s.size() - 50, s.size()), 0.02);
    }
}

TEST(SoundRecipe, PunchAndNoiseShapeTheSound) {
    SoundRecipe r;
    r.sustain = 0.2f;
    // Without a decay the clip ends inside the sustain, so its last 400 samples can show the level
    // the punch fades to.
    r.decay = 0;
    r.punch = 1;
    r.volume = 0.4f;
    std::vector<int16_t> s = synthesise(r);
    // Punch doubles the start of the sustain and fades to the plain volume by its end.
    EXPECT_NEAR(rms(s, 0, 400), 0.8, 0.03);
    EXPECT_NEAR(rms(s, s.size() - 400, s.size()), 0.4, 0.03);

    SoundRecipe n;
    n.waveform = Waveform::Noise;
    n.frequency = 5000;
    std::vector<int16_t> first = synthesise(n);
    // Noise is drawn from the recipe's seed: the same recipe gives identical samples, and changing
    // nothing but the seed gives different ones.
    EXPECT_EQ(synthesise(n), first);
    n.seed = 2;
    EXPECT_NE(synthesise(n), first);
}

// Loads the shipped content and checks each named clip against the recipe stored with it, so
// retuning a sound does not break the test as long as it stays audible.
TEST(SoundRecipe, ShippedSoundsAreAudibleAndRepeatable) {
    EngineConfig cfg;
    cfg.contentDir = TB_CONTENT_DIR;
    Engine engine(cfg);
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadContent(errors)) << (errors.empty() ? "" : errors[0]);
    for (const char* name : {"throw_small", "throw_large", "catch", "hit", "kill", "win_jingle", "fail_jingle"}) {
        const SoundClip* clip = engine.audio.clip(name);
        ASSERT_NE(clip, nullptr) << name;
        const SoundRecipe& r = clip->recipe;
        EXPECT_EQ(clip->samples.size(), size_t(std::lround((r.attack + r.sustain + r.decay) * SoundClip::kSampleRate)))
            << name;
        // The RMS covers the whole clip, quiet attack and decay included, so the floor is a low 2
        // % of full scale.
        EXPECT_GT(rms(clip->samples, 0, clip->samples.size()), 0.02) << name;
        // Synthesising the stored recipe again must reproduce the loaded samples exactly.
        EXPECT_EQ(synthesise(r), clip->samples) << name;
    }
}

// Each recipe has one fault and must yield exactly one error. Timings that are all zero would make
// a sound of no length, and that error is expected to name sustain.
TEST(SoundRecipe, RefusesBrokenRecipesNamingTheField) {
    struct Case {
        const char* json;
        const char* field;
    };
    for (const Case& c : std::vector<Case>{{R"({"frequency": 5})", "frequency"},
                                           {R"({"waveform": "organ"})", "waveform"},
                                           {R"({"volume": 1.5})", "volume"},
                                           {R"({"voices": 0})", "voices"},
                                           {R"({"attack": 0, "sustain": 0, "decay": 0})", "sustain"},
                                           {R"({"notes": [0, 60]})", "notes"},
                                           {R"({"loudness": 1})", "loudness"},
                                           {R"([1, 2])", ""}}) {
        TempContent tc;
        tc.write("sounds/bad.json", c.json);
        Engine engine(tc.config());
        std::vector<std::string> errors;
        EXPECT_FALSE(engine.loadContent(errors)) << c.json;
        ASSERT_EQ(errors.size(), 1u) << c.json;
        // rfind with position 0 tries only the start of the text, so this is a "starts with"
        // check.
        EXPECT_EQ(errors[0].rfind("sounds/bad.json: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.field), std::string::npos) << errors[0];
        // A refused recipe must not be left registered under its file name.
        EXPECT_FALSE(engine.audio.has("bad"));
    }
}
