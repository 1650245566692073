#!/usr/bin/env bash
# Times a sweep of 16 settings over a 5-minute file on all cores against the same 16 settings as
# single renders one after another, and writes the figures into the "Sweep" section of
# docs/benchmark.md. Wall-clock time: on a shared machine the figures move with its load.
# Usage: scripts/benchmark-sweep.sh [repetitions]    (default 3; the medians are reported)
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=${1:-3}

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-benchmark.txt
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target corvane-render -j "$(nproc)"
render=build/release/bin/corvane-render

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Fifty turns of the demo loop: 300 s of 44.1 kHz stereo, 24-bit.
sox demo/loop.flac -b 24 "$work/five-minutes.wav" repeat 49

drives=(0 8 16 24)
colours=(N R S O)

seconds() { local start=$(date +%s%N); "$@" > /dev/null 2>&1; awk -v ns=$(( $(date +%s%N) - start )) 'BEGIN { print ns / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }

sweep_once() {
    rm -rf "$work/sweep" && mkdir "$work/sweep"
    "$render" sweep "$work/five-minutes.wav" --vary drive=0:24:8 --vary color=N,R,S,O --set oversample=2x --out "$work/sweep" "$@"
}

singles_once() {
    for drive in "${drives[@]}"; do
        for colour in "${colours[@]}"; do
            "$render" "$work/five-minutes.wav" "$work/single.wav" --set drive="$drive" --set color="$colour" --set oversample=2x --force
        done
    done
}

sweep_times=() kept_times=() single_times=()

# Interleaved, so that a busy moment of the machine falls on all three alike.
for _ in $(seq "$repetitions"); do
    sweep_times+=("$(seconds sweep_once)")
    kept_times+=("$(seconds sweep_once --keep-audio)")
    single_times+=("$(seconds singles_once)")
done

sweep=$(median "${sweep_times[@]}")
kept=$(median "${kept_times[@]}")
singles=$(median "${single_times[@]}")
cores=$(nproc)
rounds=$(( (16 + cores - 1) / cores ))
model=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)

section=$(cat <<SECTION
## Sweep

Measured on $(date -u +%Y-%m-%d) on $model, $cores cores available, by \`scripts/benchmark-sweep.sh\`
(medians of $repetitions interleaved runs, wall-clock time). The machine was shared with other
builds, so the figures are a lower bound on what the sweep saves on a quiet one.

16 settings (drive 0, 8, 16, 24 dB by colour N, R, S, O; 2x oversampling) over 5 minutes of 44.1 kHz
stereo, 24-bit (the demo loop fifty times):

| Run | Wall time | Against 16 single renders |
|---|---:|---:|
| 16 single renders in a row (\`corvane-render IN OUT\`, each writing its file) | $(printf '%.1f' "$singles") s | 1.0x |
| \`corvane-render sweep\` on all cores (figures only) | $(printf '%.1f' "$sweep") s | $(ratio "$singles" "$sweep")x faster |
| \`corvane-render sweep --keep-audio\` on all cores (16 files written) | $(printf '%.1f' "$kept") s | $(ratio "$singles" "$kept")x faster |

Each setting renders on one thread, exactly as a single render ($(ratio "$singles" 16) s each here), so
on $cores cores the sweep takes at least $rounds of them in a row: at best $(ratio 16 "$rounds")x faster.
SECTION
)

# Everything before this section stays as scripts/benchmark.sh wrote it.
existing=$(sed '/^## Sweep$/,$d' docs/benchmark.md)
printf '%s\n\n%s\n' "$existing" "$section" > docs/benchmark.md
# docs/renderer.md quotes the figures just written.
scripts/benchmark-figures.sh

echo "$section"
echo
echo "Written to docs/benchmark.md"
