#pragma once
// A tab of the shop screen: shows its store's page when touched. Its looks are the direct children
// whose names begin with "Normal" and "Selected".
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"

namespace eng {
class Button;
}

namespace tb {

class Store;

class StoreSelectBtn : public eng::Component {
public:
    eng::Ref<Store> store; // authored
    eng::Ref<eng::Button> button;
    bool selected = false;
    eng::Ref<eng::SceneObject> normalState;
    eng::Ref<eng::SceneObject> selectedState;

    void select();
    void deselect();
    // Ignored on the tab already shown and while a page slides.
    void onClick();

    void awake() override;
    static void reflect(eng::ComponentReflector& r);
};

} // namespace tb
