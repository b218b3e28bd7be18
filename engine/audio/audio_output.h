#pragma once
// The sound device. While it is open it pulls frames from `fill` on the device's own thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class AudioOutput {
public:
    // Frames of `channels` interleaved 16-bit samples at SoundClip::kSampleRate.
    using Fill = std::function<void(int16_t* out, int frames, int channels)>;
    virtual ~AudioOutput() = default; // closes the device
};

// Opens the machine's sound device (SDL_mixer on the desktop, SDL's own audio on Web Audio in a
// browser); null with the reason when there is none.
std::unique_ptr<AudioOutput> openSoundDevice(AudioOutput::Fill fill, std::string& why);

} // namespace eng
