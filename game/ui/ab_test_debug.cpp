/*
 * Runs the testers' A/B panel: start finds the text and wires the buttons, and update keeps the
 * text in step with the current group. The handlers never touch the text themselves, because the
 * next update sees the difference.
 */
#include "game/ui/ab_test_debug.h"
#include "engine/content/reflection.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/core/scene_object_helper.h"
#include "game/services/ab_test.h"

namespace tb {

ENG_COMPONENT(ABTestDebug, 0);

// Without an ABTest instance the group reads as 0.
std::string ABTestDebug::panelText() {
    const ABTest* m = ABTest::instance();
    return "ABTestID = " + std::to_string(m ? m->curABTestID : 0) + "\r\n" +
           "Analytics build = " + ABTest::trackingVersion();
}

void ABTestDebug::start() {
    for (eng::Text* t : object()->getComponentsInChildren<eng::Text>(true))
        if (t->object()->name.starts_with("VersionNameTF")) versionText.reset(t);

    eng::Ref<ABTestDebug> self(this);
    // A child that is missing or has no button is skipped. The listener holds a Ref, so a click
    // after the panel is gone does nothing.
    auto bind = [&](const char* name, void (ABTestDebug::*handler)()) {
        eng::SceneObject* o = SceneObjectHelper::getChildByName(object(), name);
        if (auto* b = o ? o->getComponent<eng::Button>() : nullptr)
            b->onClick.addListener([self, handler] {
                if (ABTestDebug* d = self.get()) (d->*handler)();
            });
    };
    bind("ClearBtn", &ABTestDebug::onClearClick);
    bind("ChangeTestBtn", &ABTestDebug::onChangeTestClick);
}

void ABTestDebug::update() {
    if (!versionText) return;
    std::string text = panelText();
    if (versionText->text != text) versionText->setText(std::move(text));
}

void ABTestDebug::onClearClick() {
    // This empties the whole store, not just the A/B group.
    eng::store().deleteAll();
    eng::store().save();
}

void ABTestDebug::onChangeTestClick() {
    if (ABTest* m = ABTest::instance()) m->nextABTest();
}

} // namespace tb
