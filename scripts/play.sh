#!/usr/bin/env bash
# Sets up, builds the optimised build and runs the game: in a window when a display is present,
# otherwise one headless autoplayed session with its report and a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tossbrawl
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/tossbrawl "$@"
fi
echo "play: no display found; running the game headless with the autoplayer instead"
out=build/release/headless
mkdir -p "$out"
# SHOT (default 5) picks the second of the screenshot, drawn offscreen with no display.
./build/release/tossbrawl --headless --autoplay --levels 3 --data-dir "$out/data" \
  --report "$out/report.json" --screenshot "${SHOT:-5}:$out/screenshot.png" "$@"
echo "play: report in $out/report.json, screenshot in $out/screenshot.png"
