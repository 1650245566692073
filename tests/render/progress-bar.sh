#!/usr/bin/env bash
# On a terminal, a render draws its progress bar there. script(1) gives the renderer a terminal of
# its own.
set -euo pipefail
render=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$render" demo-loop "$work/loop.wav" > /dev/null
script -qec "$(printf '%q ' "$render" "$work/loop.wav" "$work/out.wav")" "$work/terminal.txt" > /dev/null
grep -q '\] 100%' "$work/terminal.txt" || { echo "no progress bar reached the terminal:" >&2; cat -v "$work/terminal.txt" >&2; exit 1; }
