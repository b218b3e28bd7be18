/*
 * Looks its text up when enabled and compares it with the shop's money on each update.
 */
#include "game/ui/money_ui.h"
#include "engine/content/reflection.h"
#include "engine/ui/text.h"
#include "game/core/scene_object_helper.h"
#include "game/ui/shop.h"
#include <string>

namespace tb {

ENG_COMPONENT(MoneyUI, 0);

void MoneyUI::onEnable() {
    if (coinsTF) return;
    if (eng::SceneObject* tf = SceneObjectHelper::getChildByName(object(), "CoinsTF"))
        coinsTF.reset(tf->getComponent<eng::Text>());
}

void MoneyUI::update() {
    if (!Shop::current() || !coinsTF) return;
    const std::string text = std::to_string(Shop::getNumMoney());
    // Setting the text just on a change spares the text element needless work each frame.
    if (coinsTF->text != text) coinsTF->setText(text);
}

} // namespace tb
