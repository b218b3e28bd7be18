#pragma once
// The engine's sound service: every recipe under content/sounds/ synthesised at load, played by name.
//
//   eng::audio().play("catch");
//
// Every play is counted by name whether or not it is heard (the headless report's "sounds" section),
// so muting, a run without a device and a headless run all play the same game. A play is heard when
// the output is open, the player's switch is on and no full-screen advert is showing; its pitch is
// drawn within the recipe's variation from the service's own stream of the seeded generator (so a
// sound never moves the game's random draws) and follows the game clock's scale while it plays.
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/sound_recipe.h"
#include "engine/core/random.h"
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Content;

class Audio {
public:
    explicit Audio(uint64_t seed);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Synthesises every sound of the content (content/sounds/*.json); false with errors naming the file.
    bool load(Content& content, std::vector<std::string>& errors);
    // Opens the sound device. Without one the run goes on silent: logged once, false, and the report
    // says so; later calls do not try again.
    bool openOutput();

    // Plays the sound `name` at `volume` times its own. An unknown name is logged once and ignored.
    void play(std::string_view name, float volume = 1);
    void stopAll();

    // The player's sound switch.
    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }

    // Once a frame: the game clock's scale (pitch) and whether a full-screen advert is showing.
    void frame(float timeScale, bool advertShowing);

    bool has(std::string_view name) const { return m_index.find(name) != m_index.end(); }
    const SoundClip* clip(std::string_view name) const;
    // How often `name` was played so far.
    int plays(std::string_view name) const;
    // "sounds": name -> plays, for the sounds played at least once.
    void writeReport(nlohmann::ordered_json& out) const;
    // "audio": the output's state ("none", "device" or "unavailable") and failed opens.
    void writeOutputReport(nlohmann::ordered_json& out) const;

    // The names of the last plays (at most kRecent), oldest first.
    static constexpr int kRecent = 32;
    std::vector<std::string> recentPlays() const;

    // The mixer as the device hears it, for tests; lock with mixerLock() while the device is open.
    AudioMixer& mixer() { return m_mixer; }
    std::mutex& mixerLock() { return m_lock; }

private:
    bool audible() const { return m_output && m_enabled && !m_advert; }

    struct Sound {
        std::shared_ptr<const SoundClip> clip;
        int plays = 0;
    };
    std::vector<Sound> m_sounds;                      // by name
    std::map<std::string, int, std::less<>> m_index;  // name -> m_sounds
    std::vector<std::string> m_unknownLogged;
    int m_recent[kRecent] = {};
    int m_totalPlays = 0;
    Random m_random;
    AudioMixer m_mixer;
    std::mutex m_lock; // the device pulls frames on its own thread
    std::unique_ptr<AudioOutput> m_output;
    bool m_outputTried = false;
    int m_openFailures = 0;
    bool m_enabled = true;
    bool m_advert = false;
};

} // namespace eng
