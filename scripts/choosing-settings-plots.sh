#!/usr/bin/env bash
# Draws the "Choosing settings" pictures of docs/renderer.md with the renderer's own commands: a sweep of the
# demo loop (docs/plots/sweep-demo-loop.png) and a compare of the loop against one render of it
# (docs/plots/compare-demo-loop.png).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-plots.txt

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target corvane-render -j "$(nproc)"
render=build/release/bin/corvane-render

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$render" sweep demo/loop.flac --vary drive=0:24:3 --vary color=N,R,S --set oversample=2x --out "$work"
cp "$work/sweep.png" docs/plots/sweep-demo-loop.png

"$render" demo/loop.flac "$work/loop-drive-12-R.flac" --set drive=12 --set color=R --set oversample=2x --match-loudness
mkdir "$work/compare"
"$render" compare demo/loop.flac "$work/loop-drive-12-R.flac" --out "$work/compare"
cp "$work/compare/compare.png" docs/plots/compare-demo-loop.png

echo "Written to docs/plots/sweep-demo-loop.png and docs/plots/compare-demo-loop.png"
