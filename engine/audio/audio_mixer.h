#pragma once
// Mixes the sounds being heard into the output's frames: a fixed set of channels (voices), each
// playing one clip at its own pitch and volume. A sound is heard at most `voices` times at once (a
// new play replaces its oldest); when every channel is busy the oldest play overall gives way.
// A limiter on the sum keeps loud stacks of sounds under full scale instead of clipping them.
// Not synchronised: the owner locks around it when the output pulls from another thread.
#include "engine/audio/sound_recipe.h"
#include <array>
#include <cstdint>

namespace eng {

class AudioMixer {
public:
    static constexpr int kChannels = 16;

    // Starts `clip` (identified by `sound` for its voice limit) at `pitch` times its speed and
    // `gain` times its volume. Returns the channel it took.
    int play(const SoundClip& clip, int sound, float pitch, float gain);
    void stopAll();
    // Every channel plays at `rate` times its pitch (slow motion lowers it).
    void setRate(float rate) { m_rate = rate; }
    void setVolume(float volume) { m_volume = volume; }

    // Peaks of the sum are held to this (about -1 dB of full scale); quieter sums pass unchanged once the
    // gain has recovered (a time constant of 0.1 s).
    static constexpr float kCeiling = 0.89f * 32767;

    // Adds nothing, writes: `frames` frames of `channels` interleaved samples at SoundClip::kSampleRate.
    void mix(int16_t* out, int frames, int channels);

    int playing() const;
    int playingOf(int sound) const;

private:
    struct Voice {
        const int16_t* samples = nullptr;
        size_t length = 0;
        double position = 0; // in samples of the clip
        float pitch = 1;
        float gain = 1;
        int sound = -1;
        uint64_t started = 0; // order of the plays, for stealing the oldest
    };
    std::array<Voice, kChannels> m_voices{};
    uint64_t m_plays = 0;
    float m_rate = 1;
    float m_volume = 1;
    float m_limit = 1; // the limiter's gain on the sum
};

} // namespace eng
