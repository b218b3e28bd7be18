#!/usr/bin/env bash
# Sets up, checks that includes point down, builds the sanitizer build, runs every test, builds the
# web page and runs its browser tests, then fuzzes.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check_layers.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
# A test that passed but whose exit LeakSanitizer's tracer crashed on runs once more; any other
# failure fails the run.
if ! ctest --preset dev; then
    python3 scripts/lsan_tracer_faults.py build/dev/Testing/Temporary/LastTest.log
    ctest --preset dev --rerun-failed --output-on-failure
fi
./scripts/web_test.sh
# A minute of every fuzz target (they run side by side).
./scripts/fuzz.sh 60
