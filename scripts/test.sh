#!/usr/bin/env bash
# Sets up, checks that includes point down, builds the sanitizer build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check_layers.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev
