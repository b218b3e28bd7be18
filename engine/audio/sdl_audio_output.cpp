// The browser's sound device: SDL's own audio, which plays through Web Audio (SDL_mixer is not built
// for the web). The browser starts it only after the first touch; the page resumes it then.
#include "engine/audio/audio_output.h"
#include "engine/audio/sound_recipe.h"
#include <SDL.h>

namespace eng {

namespace {

class SdlAudioOutput final : public AudioOutput {
public:
    explicit SdlAudioOutput(Fill fill) : m_fill(std::move(fill)) {}
    ~SdlAudioOutput() override {
        if (m_device) SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool open(std::string& why) {
        SDL_AudioSpec want{}, have{};
        want.freq = SoundClip::kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioOutput::pull;
        want.userdata = this;
        // SDL converts to the device's own rate and format.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!m_device) {
            why = std::string("no audio device: ") + SDL_GetError();
            return false;
        }
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

private:
    static void pull(void* self, Uint8* stream, int bytes) {
        auto* o = static_cast<SdlAudioOutput*>(self);
        o->m_fill(reinterpret_cast<int16_t*>(stream), bytes / int(2 * sizeof(int16_t)), 2);
    }
    Fill m_fill;
    SDL_AudioDeviceID m_device = 0;
};

} // namespace

std::unique_ptr<AudioOutput> openSoundDevice(AudioOutput::Fill fill, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    auto out = std::make_unique<SdlAudioOutput>(std::move(fill));
    if (!out->open(why)) return nullptr;
    return out;
}

} // namespace eng
