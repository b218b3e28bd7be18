#!/usr/bin/env bash
# Builds the web page and runs its browser tests (tests/web/) in Debian's Chromium through
# playwright-core; shots and figures go to build/web/test/. Needs a native player for the desktop
# shot: TB_PLAYER (default build/dev/tossbrawl).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
./scripts/web.sh --no-serve
built=$(date +%s)
out=build/web/test
mkdir -p "$out/npm"
# playwright-core only: it drives the system's Chromium and downloads no browser of its own.
[ -e "$out/npm/node_modules/playwright-core/package.json" ] ||
  npm install --prefix "$out/npm" --no-audit --no-fund --silent playwright-core@1.66.1
TB_SITE=$PWD/build/web/site TB_OUT=$PWD/$out TB_PLAYER=${TB_PLAYER:-$PWD/build/dev/tossbrawl} \
  NODE_PATH=$PWD/$out/npm/node_modules node --test --test-concurrency=1 tests/web/
echo "web_test: build $((built - start)) s, browser tests $(($(date +%s) - built)) s; figures in $out/figures.json"
