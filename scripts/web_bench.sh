#!/usr/bin/env bash
# Measures the web build's simulation frame against the native player's (bench/web/sim_frame.mjs):
# builds the page and an optimised native player (build/release), then prints the figures as JSON.
#   LEVEL, SEED, ROUNDS, WARM_FROM, WARM_TO: see bench/web/sim_frame.mjs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/web.sh --no-serve >/dev/null
cmake --preset release >/dev/null && cmake --build --preset release -j "${JOBS:-4}" --target tossbrawl >/dev/null
npm=build/web/test/npm
[ -e "$npm/node_modules/playwright-core/package.json" ] ||
  npm install --prefix "$npm" --no-audit --no-fund --silent playwright-core@1.66.1
echo "web_bench: load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
TB_SITE=$PWD/build/web/site TB_PLAYER=$PWD/build/release/tossbrawl NODE_PATH=$PWD/$npm/node_modules \
  node bench/web/sim_frame.mjs
