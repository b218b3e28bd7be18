#pragma once
// Class-wide state of the game lives for one run of the app. A process that starts a second run
// (the tests do, one per test) forgets the first with this before building its engine.
namespace tb {
void resetRunState();
}
