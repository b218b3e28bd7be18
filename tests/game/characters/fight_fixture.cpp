/*
 * Registers TestFighter with execution order 0, so templates can name it.
 */
#include "fight_fixture.h"

namespace tbtest {
ENG_COMPONENT(TestFighter, 0);
}
