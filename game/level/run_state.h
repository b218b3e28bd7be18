#pragma once
// Class-wide state of the game lives for one run of the app: the level controller's shared state
// (GameController::run), the settings object's cached counters, the registries of fighters and
// throwables, the current hero, controller and screens, the advert service and the hooks the
// subsystems filled (CharacterLinks, HeroLinks). A process that starts a second run (the tests do,
// one per test) forgets all of it with this before building its engine; a type that adds
// class-wide state resets it here.
namespace tb {
void resetRunState();
}
