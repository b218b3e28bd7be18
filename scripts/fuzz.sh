#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for SECONDS (default 60), all at once, on its seed corpus fuzz/corpus/<name>/. New inputs go to
# a scratch corpus, never into the repository. Any crash, sanitizer report, leak or timeout fails the
# script and leaves its reproducer in build/fuzz/crashes/ (replay: build/fuzz/fuzz/<name>_fuzz FILE).
#   usage: scripts/fuzz.sh [SECONDS] [-- extra libFuzzer flags]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
[ "${1:-}" = "--" ] && shift
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

mkdir -p build/fuzz/crashes
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
names=()
for seeds in fuzz/corpus/*/; do
    name=$(basename "$seeds")
    names+=("$name")
    mkdir -p "$scratch/$name"
    build/fuzz/fuzz/"${name}"_fuzz "$scratch/$name" "$seeds" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build/fuzz/crashes/"$name"- "$@" \
        >"$scratch/$name.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!names[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name.log")
        echo "fuzz: $name: ${runs:-?} inputs in ${seconds} s, no fault"
    else
        failed=1
        echo "fuzz: $name FAILED:"
        grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$scratch/$name.log" | head -20
    fi
done
exit $failed
