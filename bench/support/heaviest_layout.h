#pragma once
// The shipped layout that draws the most, for the benchmarks of "the heaviest shipped layout".
// Chosen by playing every layout rather than named, so the choice follows the layouts as they are
// added and tuned.

// One-based level number. Each layout is played headless for a few seconds by the built-in player
// (the hero kept in super mode) and its draw list gathered every few frames without a GPU; the
// layout with the most meshes per gathered frame wins. Found once per process.
int heaviestShippedLayout();
