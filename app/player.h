#pragma once
#include "player_options.h"

// Runs the game. Returns the process exit status: 0, or 2 on bad input (nothing written then).
int runPlayer(const PlayerOptions& options);
