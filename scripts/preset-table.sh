#!/usr/bin/env bash
# Rewrites the README's table of factory presets from what `corvane-render presets` measures, so the
# figures cannot go stale; --check only says whether the README's table is current (for the tests).
# Usage: scripts/preset-table.sh [--check] [RENDERER=build/release/bin/corvane-render]
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [[ ${1:-} == --check ]]; then check=true; shift; fi
renderer=${1:-build/release/bin/corvane-render}

# Each preset is a block: its name, then indented its purpose, its settings and its figures.
table=$("$renderer" presets | awk '
    BEGIN { RS = ""; FS = "\n"; print "| Preset | Purpose | Loudness | True peak | PLR | THD at 1 kHz |"; print "|---|---|---:|---:|---:|---:|" }
    {
        purpose = $2; sub(/^ +/, "", purpose); figures = $4
        match(figures, /loudness [^ ]+ LU/);  loudness = substr(figures, RSTART + 9, RLENGTH - 9)
        match(figures, /true peak [^ ]+ dB/); peak = substr(figures, RSTART + 10, RLENGTH - 10)
        match(figures, /PLR [^ ]+ LU/);       plr = substr(figures, RSTART + 4, RLENGTH - 4)
        match(figures, /THD [^ ]+ %/);        thd = substr(figures, RSTART + 4, RLENGTH - 4)
        printf "| %s | %s | %s | %s | %s | %s |\n", $1, purpose, loudness, peak, plr, thd
    }')

begin='<!-- preset table: scripts/preset-table.sh -->'
end='<!-- end of preset table -->'
current=$(awk -v begin="$begin" -v end="$end" '$0 == end { inside = 0 } inside { print } $0 == begin { inside = 1 }' README.md)

if $check; then
    [[ "$current" == "$table" ]] || { echo "README's preset table is stale: run scripts/preset-table.sh" >&2; diff <(echo "$current") <(echo "$table") >&2; exit 1; }
    echo "README's preset table is current"
    exit 0
fi

awk -v begin="$begin" -v end="$end" -v table="$table" '
    $0 == begin { print; print table; skipping = 1; next }
    $0 == end { skipping = 0 }
    ! skipping { print }' README.md > README.md.partial
mv README.md.partial README.md
