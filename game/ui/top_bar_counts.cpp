#include "game/ui/top_bar_counts.h"
#include "engine/content/reflection.h"
#include "game/characters/character.h"
#include "game/settings/level_state.h"
#include <algorithm>

namespace tb {

ENG_COMPONENT(TopBarCounts, 0);

void TopBarCounts::reflect(eng::ComponentReflector& r) {
    r.field("enemiesTF", &TopBarCounts::enemiesTF)
        .field("waveTF", &TopBarCounts::waveTF)
        .field("wavePlate", &TopBarCounts::wavePlate)
        .field("giantBar", &TopBarCounts::giantBar)
        .field("giantLabel", &TopBarCounts::giantLabel);
}

void TopBarCounts::update() {
    const int enemies = Character::opponentsLeft();
    if (enemies != m_shownEnemies && enemiesTF) enemiesTF->setText(std::to_string(enemies) + " LEFT");
    m_shownEnemies = enemies;

    const LevelState* level = LevelLinks::current();
    const int waves = level ? level->numWaves : 0;
    if (wavePlate && wavePlate->activeSelf() != (waves > 0)) wavePlate->setActive(waves > 0);
    // The wave count passes the last wave once it is beaten.
    const int wave = waves > 0 ? std::min(level->curWave + 1, waves) : 0;
    if (wave != m_shownWave && waveTF)
        waveTF->setText("WAVE " + std::to_string(wave) + "/" + std::to_string(waves));
    m_shownWave = wave;

    // The name sits on the bar, wherever the bar was placed.
    const bool giantShown = giantBar && giantBar->activeInHierarchy();
    if (giantLabel && giantLabel->activeSelf() != giantShown) giantLabel->setActive(giantShown);
    if (giantShown && giantLabel) giantLabel->transform().setPosition(giantBar->transform().position());
}

} // namespace tb
