/*
 * Turns a play request into bookkeeping first and sound second. Loading fills a list of clips and
 * a name index into it; a play looks up its index, raises the counters, draws a pitch and only
 * then, if audible, hands the clip to the mixer. The device callback drains that mixer under the
 * same lock that plays, stops and rate changes take. The reports read the counters alone, so they
 * need no lock.
 */
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include <algorithm>


namespace eng {

// Its own stream: the seed's bits turned so the sequence differs from the game's generator.
Audio::Audio(uint64_t seed) : m_random(seed ^ 0xA5D10C0FFEEull) {}

Audio::~Audio() {
    m_output.reset(); // the device stops pulling before the mixer goes
}

bool Audio::load(Content& content, std::vector<std::string>& errors) {
    m_sounds.clear();
    m_index.clear();
    // The recent-play ring holds indices into the list just cleared; a zero total keeps
    // recentPlays() from reading old ones.
    m_totalPlays = 0;
    // The caller's list may already hold errors, so only ones added here make the load fail.
    const size_t before = errors.size();
    const std::vector<std::string> names = content.assetNames(SoundClip::kAssetFolder, errors);
    LoadContext ctx;
    ctx.errors = &errors;
    ctx.content = &content;
    ctx.file = SoundClip::kAssetFolder;
    for (const std::string& n : names) {
        auto clip = loadAssetByName<SoundClip>(n, ctx);
        if (!clip) continue;
        m_index.emplace(n, int(m_sounds.size()));
        m_sounds.push_back({std::move(clip), 0});
    }
    return errors.size() == before;
}

bool Audio::openOutput() {
    // Later calls return the first attempt's result.
    if (m_outputTried) return bool(m_output);
    m_outputTried = true;
    std::string why;
    m_output = openSoundDevice(
        [this](int16_t* out, int frames, int channels) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_mixer.mix(out, frames, channels);
        },
        why);
    if (!m_output) {
        ++m_openFailures;
        log::warning("audio: %s; the run goes on without sound", why.c_str());
    }
    return bool(m_output);
}

void Audio::play(std::string_view name, float volume) {
    auto it = m_index.find(name);
    if (it == m_index.end()) {
        if (std::find(m_unknownLogged.begin(), m_unknownLogged.end(), name) == m_unknownLogged.end()) {
            m_unknownLogged.emplace_back(name);
            // A string_view need not end in a null, hence the explicit length.
            log::error("audio: no sound '%.*s' in content/sounds", int(name.size()), name.data());
        }
        return;
    }
    Sound& s = m_sounds[size_t(it->second)];
    ++s.plays;
    // With 32 slots, the 33rd play (total 32) overwrites slot 0.
    m_recent[m_totalPlays++ % kRecent] = it->second;
    // Drawn on every play, heard or not, so what is heard never depends on the switch.
    const float variation = s.clip->recipe.pitchVariation;
    // A variation of 0.1 gives a pitch from 0.9 to 1.1; zero draws nothing from the stream.
    const float pitch = variation > 0 ? m_random.range(1 - variation, 1 + variation) : 1.0f;
    if (!audible()) return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_mixer.play(*s.clip, it->second, pitch, volume);
}

void Audio::stopAll() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_mixer.stopAll();
}

void Audio::setEnabled(bool on) {
    m_enabled = on;
    if (!on) stopAll();
}

void Audio::frame(float timeScale, bool advertShowing) {
    // Stops once, as the advert appears; plays during it never reach the mixer. This must precede
    // the lock below: stopAll() takes the same non-recursive mutex.
    if (advertShowing && !m_advert) stopAll();
    m_advert = advertShowing;
    std::lock_guard<std::mutex> hold(m_lock);
    m_mixer.setRate(timeScale);
}

const SoundClip* Audio::clip(std::string_view name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : m_sounds[size_t(it->second)].clip.get();
}

int Audio::plays(std::string_view name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? 0 : m_sounds[size_t(it->second)].plays;
}

std::vector<std::string> Audio::recentPlays() const {
    std::vector<std::string> names;
    // After 40 plays i runs from 8 to 39, reading slots 8 to 31, then 0 to 7.
    for (int i = std::max(0, m_totalPlays - kRecent); i < m_totalPlays; ++i)
        names.push_back(m_sounds[size_t(m_recent[i % kRecent])].clip->name);
    return names;
}

void Audio::writeReport(nlohmann::ordered_json& out) const {
    out = nlohmann::ordered_json::object();
    for (auto& [name, i] : m_index)
        if (m_sounds[size_t(i)].plays > 0) out[name] = m_sounds[size_t(i)].plays;
}

void Audio::writeOutputReport(nlohmann::ordered_json& out) const {
    out = {{"output", m_output ? "device" : m_openFailures > 0 ? "unavailable" : "none"},
           {"openFailures", m_openFailures},
           {"enabled", m_enabled}};
}

} // namespace eng
