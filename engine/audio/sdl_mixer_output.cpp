// The only file that talks to SDL_mixer (and SDL's audio).
#include "engine/audio/audio_output.h"
#include "engine/audio/sound_recipe.h"
#include <SDL.h>
#include <SDL_mixer.h>

namespace eng {

namespace {

class SdlMixerOutput final : public AudioOutput {
public:
    explicit SdlMixerOutput(Fill fill) : m_fill(std::move(fill)) {}
    ~SdlMixerOutput() override {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void start() { Mix_HookMusic(&SdlMixerOutput::pull, this); }

private:
    static void pull(void* self, Uint8* stream, int bytes) {
        auto* o = static_cast<SdlMixerOutput*>(self);
        o->m_fill(reinterpret_cast<int16_t*>(stream), bytes / int(2 * sizeof(int16_t)), 2);
    }
    Fill m_fill;
};

} // namespace

std::unique_ptr<AudioOutput> openSoundDevice(AudioOutput::Fill fill, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    // The game's own mixer makes the frames; SDL_mixer owns the device and converts for it.
    if (Mix_OpenAudioDevice(SoundClip::kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        why = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto out = std::make_unique<SdlMixerOutput>(std::move(fill));
    out->start();
    return out;
}

} // namespace eng
