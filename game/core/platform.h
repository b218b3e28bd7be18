#pragma once
// The game's doorway to the engine's platform services: the saved-values store, real-time delayed
// calls and the screen. Game code calls these rather than reaching for a service's setup.
#include <functional>
#include <map>
#include <string>

namespace tb::platform {

// Seam (services): replaced by the engine's key-value store when it lands.
class Store {
public:
    bool hasKey(const std::string& key) const { return m_ints.count(key) || m_strings.count(key); }
    int getInt(const std::string& key, int def = 0) const {
        auto it = m_ints.find(key);
        return it == m_ints.end() ? def : it->second;
    }
    std::string getString(const std::string& key, const std::string& def = {}) const {
        auto it = m_strings.find(key);
        return it == m_strings.end() ? def : it->second;
    }
    void setInt(const std::string& key, int v) {
        m_strings.erase(key);
        m_ints[key] = v;
    }
    void setString(const std::string& key, const std::string& v) {
        m_ints.erase(key);
        m_strings[key] = v;
    }
    void deleteKey(const std::string& key) {
        m_ints.erase(key);
        m_strings.erase(key);
    }
    void deleteAll() {
        m_ints.clear();
        m_strings.clear();
    }
    bool save() {
        ++m_saves;
        return true;
    }
    int saveCount() const { return m_saves; }

private:
    std::map<std::string, int> m_ints;
    std::map<std::string, std::string> m_strings;
    int m_saves = 0;
};
Store& store();

// A call after `seconds` of real time, unaffected by the time scale.
void delayedCall(float seconds, std::function<void()> fn);
// Every running tween and delayed call goes, without completing.
void killAllTweens();
// Room for this many tweens and sequences, made once at start-up.
void reserveTweens(int tweens, int sequences);

// The screen's dots per inch; 0 when the platform does not know.
float screenDpi();

// Forgets the run's platform state (a new run of the app in the same process: tests).
void resetForNewRun();

} // namespace tb::platform
