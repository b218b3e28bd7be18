#include "engine/audio/audio_mixer.h"
#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// The limiter gain's recovery per sample.
const float kRelease = float(1 - std::exp(-1.0 / (0.1 * SoundClip::kSampleRate)));
} // namespace

int AudioMixer::play(const SoundClip& clip, int sound, float pitch, float gain) {
    int ofSound = 0, oldestOfSound = -1, free = -1, oldest = 0;
    for (int i = 0; i < kChannels; ++i) {
        const Voice& v = m_voices[size_t(i)];
        if (!v.samples) {
            if (free < 0) free = i;
            continue;
        }
        // The oldest channel is used only when none is free. The second test moves off channel 0
        // if that one is idle, since its start number is stale.
        if (v.started < m_voices[size_t(oldest)].started || !m_voices[size_t(oldest)].samples) oldest = i;
        if (v.sound == sound) {
            ++ofSound;
            if (oldestOfSound < 0 || v.started < m_voices[size_t(oldestOfSound)].started) oldestOfSound = i;
        }
    }
    // The sound's own limit comes first: with voices at 3 and three playing, a fourth play
    // restarts the oldest of them even while other channels are free.
    int at = ofSound >= clip.recipe.voices ? oldestOfSound : free >= 0 ? free : oldest;
    Voice& v = m_voices[size_t(at)];
    v.samples = clip.samples.data();
    v.length = clip.samples.size();
    v.position = 0;
    v.pitch = pitch;
    v.gain = gain;
    v.sound = sound;
    v.started = ++m_plays;
    return at;
}

void AudioMixer::stopAll() {
    for (Voice& v : m_voices) v.samples = nullptr;
}

int AudioMixer::playing() const {
    return int(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.samples; }));
}

int AudioMixer::playingOf(int sound) const {
    return int(std::count_if(m_voices.begin(), m_voices.end(),
                             [sound](const Voice& v) { return v.samples && v.sound == sound; }));
}

void AudioMixer::mix(int16_t* out, int frames, int channels) {
    // One mono sum per frame in a small stack block, then spread over the output's channels.
    constexpr int kBlock = 256;
    float sum[kBlock];
    for (int start = 0; start < frames; start += kBlock) {
        const int n = std::min(kBlock, frames - start);
        std::fill(sum, sum + n, 0.0f);
        for (Voice& v : m_voices) {
            if (!v.samples) continue;
            const double step = double(v.pitch) * m_rate;
            if (step <= 0) continue; // a stopped clock holds the sound where it is
            const float gain = v.gain * m_volume;
            double pos = v.position;
            const double last = double(v.length - 1);
            int i = 0;
            for (; i < n && pos < last; ++i, pos += step) {
                const size_t k = size_t(pos);
                const float frac = float(pos - double(k));
                sum[i] += gain * (float(v.samples[k]) + frac * float(v.samples[k + 1] - v.samples[k]));
            }
            v.position = pos;
            if (pos >= last) v.samples = nullptr;
        }
        for (int i = 0; i < n; ++i) {
            // The gain drops at once to hold a peak at the ceiling (nothing passes above it) and
            // recovers smoothly, so a loud stack is turned down rather than squared off.
            const float peak = std::abs(sum[i]);
            const float target = peak > kCeiling ? kCeiling / peak : 1.0f;
            m_limit = target < m_limit ? target : m_limit + (target - m_limit) * kRelease;
            const int16_t s = int16_t(sum[i] * m_limit);
            for (int c = 0; c < channels; ++c) out[size_t(start + i) * size_t(channels) + size_t(c)] = s;
        }
    }
}

} // namespace eng
