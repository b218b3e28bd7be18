/*
 * Builds a new scene in full before touching the old one, then swaps them and tells the listeners,
 * either at once or when the frame loop asks for the pending load.
 */
#include "engine/loop/scene_manager.h"
#include "engine/core/log.h"

namespace eng {

bool SceneManager::loadSceneNow(const std::string& name) {
    std::vector<SceneObject*> roots;
    std::vector<std::string> errors;
    if (!m_content.buildScene(name, roots, errors)) {
        for (const std::string& e : errors) log::error("%s", e.c_str());
        log::error("scene '%s' was not loaded", name.c_str());
        return false;
    }
    m_world.resetActiveScene(name);
    m_world.attachRoots(roots);
    ++m_loads;
    auto listeners = m_listeners; // listeners may add or remove listeners
    for (auto& [id, fn] : listeners) fn(m_world.activeScene());
    return true;
}

void SceneManager::processPendingLoad() {
    if (m_pending.empty()) return;
    std::string name = std::move(m_pending);
    // Emptied before the load, so a listener that calls loadScene() queues another load for the
    // next frame instead of having its request wiped.
    m_pending.clear();
    loadSceneNow(name);
}

int SceneManager::addSceneLoadedListener(std::function<void(Scene&)> fn) {
    m_listeners.emplace_back(m_nextListener, std::move(fn));
    return m_nextListener++;
}

void SceneManager::removeSceneLoadedListener(int id) {
    std::erase_if(m_listeners, [id](auto& l) { return l.first == id; });
}

} // namespace eng
