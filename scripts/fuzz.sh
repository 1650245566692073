#!/usr/bin/env bash
# Builds the state-block fuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in build/fuzz
# and runs it on the committed seeds for a bounded time. Fails on any crash, leak or sanitizer report.
# Usage: scripts/fuzz.sh [seconds]   (default 60; extra arguments go to libFuzzer)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Release \
    -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_FUZZER=ON
cmake --build build/fuzz --target corvane_state_fuzzer -j "$(nproc)"

# New inputs go to the build tree and the committed seeds are only read. Running inside build/fuzz
# keeps the logs of -jobs there too.
cd build/fuzz
mkdir -p corpus findings
fuzz/corvane_state_fuzzer -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -artifact_prefix=findings/ "$@" corpus ../../fuzz/corpus
