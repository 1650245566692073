#!/usr/bin/env bash
# Runs every shell example of the README and docs/ as written (scripts/doc-examples.sh picks them)
# as a reader meets them: the README first, then each page in the order the pages before it first
# link it, every block in ONE folder of generated files named as the examples name them, with the
# built corvane-render on PATH. So an example that needs a file no block made, or that writes over
# what an earlier one wrote, fails here. Then checks the figures the pages quote beside the blocks
# against what the blocks wrote and printed.
# Usage: doc-examples.sh RENDERER SOURCE_DIR
set -uo pipefail
render=$1
source_dir=$2
status=0
fail() { echo "$*" >&2; status=1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
reader="$scratch/clone"
said="$scratch/said.txt"
mkdir -p "$reader" "$scratch/bin"
PATH="$scratch/bin:$(cd "$(dirname "$render")" && pwd):$PATH"
export PATH

# The pages in reading order: a page's links to docs/*.md, breadth first from the README, then any
# page that no page links.
reading_order() {
    local queue=(README.md) seen=" README.md " next=0 page link target
    while ((next < ${#queue[@]})); do
        page=${queue[next]}
        next=$((next + 1))
        echo "$page"
        for link in $(grep -oE '\]\([^)#]+\.md' "$page" | cut -c3-); do
            target=$(realpath -m --relative-to=. "$(dirname "$page")/$link")
            [[ $target == docs/*.md && -f $target && $seen != *" $target "* ]] || continue
            seen+="$target "
            queue+=("$target")
        done
    done
    for page in docs/*.md; do
        [[ $seen == *" $page "* ]] || echo "$page"
    done
}
pages=$(cd "$source_dir" && reading_order)

# The files the examples work on, as a reader has them: the demo loop under the names they use, a
# folder of masters, and the manifest docs/catalogue.md shows (its first tsv block).
(
    set -e
    cd "$reader"
    corvane-render demo-loop mix.wav > /dev/null
    cp mix.wav master.wav
    cp mix.wav song.wav
    corvane-render demo-loop album/side-a.flac > /dev/null
    corvane-render demo-loop album/side-b.wav > /dev/null
    corvane-render demo-loop bonus.flac > /dev/null
    corvane-render demo-loop "masters/01 Opening.wav" > /dev/null
    corvane-render demo-loop "masters/02 Second.wav" > /dev/null
    corvane-render demo-loop "masters/03 Live.aiff" > /dev/null
    awk '/^```tsv/ { inside = 1; next } inside && /^```/ { exit } inside' "$source_dir/docs/catalogue.md" > catalogue.tsv
    [[ -s catalogue.tsv ]]
) || { echo "could not make the examples' files" >&2; exit 1; }

# What stands in for the machine: scripts/setup.sh builds and installs (here the renderer under
# test is on PATH already); xdg-open opens a page in a browser (here it must be a file).
mkdir -p "$reader/scripts"
printf '#!/bin/sh\necho "setup.sh: corvane-render is on the PATH"\n' > "$reader/scripts/setup.sh"
printf '#!/bin/sh\ntest -f "$1" || { echo "xdg-open: no file $1" >&2; exit 1; }\n' > "$scratch/bin/xdg-open"
chmod +x "$reader/scripts/setup.sh" "$scratch/bin/xdg-open"

declare -A blocks
run_block() {
    blocks[$page]=$((${blocks[$page]:-0} + 1))
    if ! output=$(cd "$reader" && timeout 300 bash -euo pipefail -c "$block" 2>&1); then
        fail "the example at $where fails:"$'\n'"$block"$'\n'"--- it printed:"$'\n'"$output"
    fi
    printf '%s\n' "$output" >> "$said"
}

for page in $pages; do
    examples=$(cd "$source_dir" && scripts/doc-examples.sh "$page") || exit 1

    # One block at a time, in the page's order: a block may use what an earlier one wrote.
    where="" block=""
    while IFS= read -r line; do
        if [[ $line == "#@ "* ]]; then
            [[ -z $where ]] || run_block
            where=${line#"#@ "} block=""
        else
            block+=$line$'\n'
        fi
    done <<< "$examples"
    [[ -z $where ]] || run_block
done

for page in README.md docs/renderer.md docs/catalogue.md; do
    [[ ${blocks[$page]:-0} -gt 0 ]] || fail "found no examples to run in $page"
done

# A figure a page quotes: the first group of the extended regex's first match on the page, its
# lines joined (a figure may stand across a line break).
quoted() {
    tr '\n' ' ' < "$source_dir/$1" | sed 's/  */ /g' | grep -m 1 -oE -- "$2" | head -n 1 | sed -E "s/$2/\\1/"
}
check() { # PAGE WHAT QUOTED MEASURED
    [[ -n $3 && $3 == "$4" ]] || fail "$1 quotes $2 as '$3'; the example gives '$4'"
}
# A figure of the summary line of the render into FILE: loudness, true peak, in or out.
summary() {
    grep -m 1 "^$1 (" "$said" | sed -nE "s/.* $2 (-?[0-9.]+) -> (-?[0-9.]+) .*/\\$3/p"
}
# A column of the sweep's table, for the rows that match an awk condition.
sweep_column() {
    awk -F'\t' -v column="$1" "NR > 1 && ($2) { print \$column }" "$reader/master-sweep/sweep.tsv"
}
difference() { # A B: A - B to one decimal
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f\n", a - b }'
}
round() { # DECIMALS, and numbers on stdin; then STEP rounds to a multiple of it
    awk -v decimals="$1" -v step="${2:-0}" '{ x = step ? step * int($1 / step + 0.5) : $1; printf "%.*f\n", decimals, x }'
}

page=docs/renderer.md
check $page "the sweep's loudness at drive 0" "$(quoted $page '\((-[0-9.]+) LUFS at 0 dB to -[0-9.]+ at 24 dB with colour N\)')" \
    "$(sweep_column 3 '$1 == 0 && $2 == "N"' | round 1)"
check $page "the sweep's loudness at drive 24" "$(quoted $page 'LUFS at 0 dB to (-[0-9.]+) at 24 dB with colour N')" \
    "$(sweep_column 3 '$1 == 24 && $2 == "N"' | round 1)"
check $page "the PLR at drive 0" "$(quoted $page 'ratio drops from ([0-9]+ to [0-9]+) LU at 0 dB')" \
    "$(sweep_column 7 '$1 == 0' | round 0 | sort -n | sed -n '1p;$p' | paste -sd' ' | sed 's/ / to /')"
lowest=$(awk -F'\t' 'NR > 1 && (! ($2 in plr) || $7 < plr[$2]) { plr[$2] = $7; at[$2] = $1 }
                     END { for (colour in plr) print plr[colour], at[colour] }' "$reader/master-sweep/sweep.tsv")
check $page "the lowest PLR" "$(quoted $page 'to its lowest, ([0-9.]+ to [0-9.]+) LU')" \
    "$(cut -d' ' -f1 <<< "$lowest" | round 1 0.5 | sort -n | sed -n '1p;$p' | sed 's/\.0$//' | paste -sd' ' | sed 's/ / to /')"
check $page "the drive of the lowest PLR" "$(quoted $page 'LU, at ([0-9]+ to [0-9]+) dB of drive')" \
    "$(cut -d' ' -f2 <<< "$lowest" | round 0 | sort -n | sed -n '1p;$p' | paste -sd' ' | sed 's/ / to /')"

loudness_in=$(summary master-12.flac loudness 1) loudness_out=$(summary master-12.flac loudness 2)
peak_in=$(summary master-12.flac 'true peak' 1) peak_out=$(summary master-12.flac 'true peak' 2)
check $page "the compared render's true peak" "$(quoted $page 'the render has ([0-9.]+) dB less true peak')" \
    "$(difference "$peak_in" "$peak_out")"
check $page "the compared render's PLR" "$(quoted $page 'ratio of ([0-9.]+) LU')" "$(difference "$peak_out" "$loudness_out")"
check $page "the input's PLR" "$(quoted $page 'LU instead of ([0-9.]+)\)')" "$(difference "$peak_in" "$loudness_in")"
check $page "the target's loudness" "$(quoted $page 'names the Output that landed on (-[0-9]+) LUFS')" \
    "$(summary master-14.flac loudness 2 | round 0)"

page=README.md
check $page "the target's loudness" "$(quoted $page '# Delivery at (-[0-9]+) LUFS')" "$(summary mix-14.flac loudness 2 | round 0)"
check $page "the number of factory presets" "$(quoted $page '(Ten) presets, the same')" \
    "$(grep -m 1 -oE '^[0-9]+ versions and the original' "$said" | cut -d' ' -f1 | sed 's/^10$/Ten/')"

exit $status
