#pragma once
// The item picture of the reward screens: one WinFSItem per item that can be shown (each a scene
// object named exactly like the shop item), of which one at a time is shown, filled up to a
// percentage; at 100 % the finished picture shows behind turning rays, pulsing and rocking.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Image;
class Text;
} // namespace eng

namespace tb {

class WinFSItem : public eng::Component {
public:
    eng::Ref<eng::SceneObject> itemObj;    // the finished picture
    eng::Ref<eng::SceneObject> outlineObj; // shown while unfinished
    eng::Ref<eng::Image> fillObj;          // its fill amount shows the progress
    bool inited = false;

    // Finds the children and hides the finished picture; runs once.
    void init();
    void activate();
    void deactivate();
    void setFillPerc(float perc);
    void setCompleted();

    void awake() override { init(); }
};

class ItemProgress : public eng::Component {
public:
    eng::Ref<eng::SceneObject> raysObj1;
    eng::Ref<eng::SceneObject> raysObj2;
    eng::Ref<eng::Text> percTF;
    std::vector<eng::Ref<WinFSItem>> allItems;
    eng::Ref<WinFSItem> activeItem;

    // Shows the named item at `perc` without animating.
    void preInit(const std::string& itemName, float perc);
    // Animates the named item's fill from wasPerc to curPerc (both clamped to 0..100) in game time;
    // at 100 % the completion display plays. Without a picture of that name nothing runs and
    // onAnimEnd is not called.
    void init(const std::string& itemName, float wasPerc, float curPerc, std::function<void()> onAnimEnd);
    // Whether a picture carries the item's name.
    bool hasPicture(const std::string& itemName) const;

    void awake() override;
    void update() override;

private:
    bool chooseItem(const std::string& itemName);
    void showPerc(float perc);
    void playCompletion();

    float m_value = 0, m_endPerc = 0; // the running fill and where it ends
    std::function<void()> m_onAnimEnd;
};

} // namespace tb
