#pragma once
// A diamond counter of the shop screen: the player's diamonds on its text child "CoinsTF", while
// a shop exists.
#include "engine/scene/component.h"

namespace eng {
class Text;
}

namespace tb {

class MoneyUI : public eng::Component {
public:
    eng::Ref<eng::Text> coinsTF;

    void onEnable() override;
    void update() override;
};

} // namespace tb
