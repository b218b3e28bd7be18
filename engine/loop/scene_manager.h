#pragma once
// Scene loading by name. loadScene() takes effect at the end of the frame: the old scene's
// objects are destroyed (except those that survive loads), the new scene's objects are built,
// all awake()s run in execution order, then the scene-loaded listeners, then start()s before
// the first update.
#include "engine/content/content.h"
#include "engine/scene/world.h"
#include <functional>
#include <string>

namespace eng {

class SceneManager {
public:
    SceneManager(World& world, Content& content) : m_world(world), m_content(content) {}

    // Queues a load for the end of this frame; a later request in the same frame wins.
    void loadScene(const std::string& name) { m_pending = name; }
    // Loads at once (start-up and tests). False, with the old scene kept, when the scene does not build.
    bool loadSceneNow(const std::string& name);
    bool loadPending() const { return !m_pending.empty(); }
    void processPendingLoad();

    const std::string& activeSceneName() const { return m_world.activeScene().name(); }
    int loadCount() const { return m_loads; }

    int addSceneLoadedListener(std::function<void(Scene&)> fn);
    void removeSceneLoadedListener(int id);

private:
    World& m_world;
    Content& m_content;
    std::string m_pending;
    int m_loads = 0;
    int m_nextListener = 1;
    std::vector<std::pair<int, std::function<void(Scene&)>>> m_listeners;
};

} // namespace eng
