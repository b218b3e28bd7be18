#include "game/opponents/enemy.h"

namespace tb {

ENG_COMPONENT(Enemy, 0);

} // namespace tb
