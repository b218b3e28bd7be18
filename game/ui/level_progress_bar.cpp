/*
 * Shows the current and the next level number and moves an icon between two x positions as the
 * level is completed. start finds the parts and fixes the two ends once; update then places the
 * icon from the completion share supplied through LevelLinks.
 */
#include "game/ui/level_progress_bar.h"
#include "engine/content/reflection.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/saved_counter.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include <algorithm>
#include <string>

namespace tb {

ENG_COMPONENT(LevelProgressBar, 0);

namespace {
eng::Text* textChild(eng::SceneObject* parent, const char* name) {
    eng::SceneObject* o = SceneObjectHelper::getChildByName(parent, name);
    return o ? o->getComponent<eng::Text>() : nullptr;
}
} // namespace

void LevelProgressBar::start() {
    leve1TF.reset(textChild(object(), "Level1TXT"));
    leve2TF.reset(textChild(object(), "Level2TXT"));
    progressLine.reset(SceneObjectHelper::getChildByName(object(), "ProgressLine"));
    progressIcon.reset(SceneObjectHelper::getChildByName(object(), "ProgressIcon"));

    const int level = GameSettings::curLevel();
    if (leve1TF) leve1TF->setText(std::to_string(level));
    // Level 7 shows 7 and 8; at the largest int the sum stays there instead of overflowing.
    if (leve2TF) leve2TF->setText(std::to_string(saturatingAdd(level, 1)));

    eng::SceneObject* left = SceneObjectHelper::getChildByName(object(), "ProgressIconLeftPos");
    eng::SceneObject* right = SceneObjectHelper::getChildByName(object(), "ProgressIconRightPos");
    // Both markers are needed; with just one, the bar's edges are used.
    if (left && right) {
        progressIconMinX = left->transform().localPosition().x;
        progressIconMaxX = right->transform().localPosition().x;
    } else if (progressLine) {
        // The bar's edges, in the space of the bar's parent, which the icon shares.
        const eng::Transform& bar = progressLine->transform();
        const auto* rect = progressLine->getComponent<eng::RectTransform>();
        const eng::Rect r = rect ? rect->rect() : eng::Rect();
        // With the bar at x 10, a rect from -100 with width 200 and scale 0.5, the ends are -40
        // and 60.
        progressIconMinX = bar.localPosition().x + r.x * bar.localScale().x;
        progressIconMaxX = bar.localPosition().x + (r.x + r.width) * bar.localScale().x;
    }
    if (left) left->setActive(false);
    if (right) right->setActive(false);
}

void LevelProgressBar::update() {
    if (!progressIcon) return;
    // Without a supplier the share is 0 and the icon rests at the left end; the clamp keeps it
    // between the ends.
    const float c =
        std::clamp(LevelLinks::get().levelCompleteCoef ? LevelLinks::get().levelCompleteCoef() : 0.0f, 0.0f, 1.0f);
    eng::Transform& icon = progressIcon->transform();
    eng::Vec3 p = icon.localPosition();
    // Between -40 and 60, a share of 0.25 gives -15. Only x changes.
    p.x = progressIconMinX + c * (progressIconMaxX - progressIconMinX);
    icon.setLocalPosition(p);
}

} // namespace tb
