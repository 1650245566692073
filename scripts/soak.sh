#!/usr/bin/env bash
# Soak test: runs SECONDS of audio at 48 kHz through the processor twice with one seed and checks
# that both runs pass and give the same output hash.
# Usage: scripts/soak.sh [SECONDS=3600] [SOAK_BINARY] [SEED=1]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-3600}
binary=${2:-build/release/tests/soak/corvane-soak}
seed=${3:-1}

first=$("$binary" "$seconds" "$seed")
second=$("$binary" "$seconds" "$seed")
echo "$first"
if [[ "$first" != "$second" ]]; then
    echo "soak: two runs with seed $seed differ: $second" >&2
    exit 1
fi
