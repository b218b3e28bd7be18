#include "game/ui/store_select_btn.h"
#include "engine/content/reflection.h"
#include "engine/ui/button.h"
#include "game/ui/shop.h"
#include "game/ui/store.h"

namespace tb {

ENG_COMPONENT(StoreSelectBtn, 0);

void StoreSelectBtn::reflect(eng::ComponentReflector& r) { r.field("store", &StoreSelectBtn::store); }

void StoreSelectBtn::awake() {
    // The first child of each kind wins; later ones with the same prefix are left alone.
    for (eng::Transform* t : transform().children()) {
        eng::SceneObject* c = t->object();
        if (!normalState && c->name.starts_with("Normal"))
            normalState.reset(c);
        else if (!selectedState && c->name.starts_with("Selected"))
            selectedState.reset(c);
    }
    if (selectedState) selectedState->setActive(false);
    eng::Button* b = object()->getComponent<eng::Button>();
    if (!b) b = object()->addComponent<eng::Button>();
    button.reset(b);
    eng::Ref<StoreSelectBtn> ref(this);
    b->onClick.addListener([ref] {
        if (StoreSelectBtn* tab = ref.get()) tab->onClick();
    });
}

void StoreSelectBtn::select() {
    if (selected) return;
    selected = true;
    if (selectedState) selectedState->setActive(true);
    if (normalState) normalState->setActive(false);
}

void StoreSelectBtn::deselect() {
    if (!selected) return;
    selected = false;
    if (selectedState) selectedState->setActive(false);
    if (normalState) normalState->setActive(true);
}

void StoreSelectBtn::onClick() {
    Shop* shop = Shop::current();
    if (selected || !shop) return;
    // A click during the switch animation is dropped, not queued.
    if (Store* active = shop->activeStore.get(); active && active->isSwitchStoreAnim) return;
    select();
    shop->setActiveStore(store.get(), true);
}

} // namespace tb
