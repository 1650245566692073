#!/usr/bin/env bash
# Writes the figures the README and docs/renderer.md quote from docs/benchmark.md (which
# scripts/benchmark.sh and scripts/benchmark-sweep.sh write), so that the quotes are the latest
# measurements and never a copy that goes stale; --check only says whether they are current (for
# the tests).
# Usage: scripts/benchmark-figures.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [[ ${1:-} == --check ]]; then check=true; fi

source=docs/benchmark.md

# A cell of the table row whose first cell is FIRST (cells counted from 1), or a failure naming it.
cell() {
    awk -F' *[|] *' -v first="$1" -v column="$2" '$2 == first { print $(column + 1); found = 1; exit } END { exit ! found }' "$source" \
        || { echo "$source has no row '$1'" >&2; exit 1; }
}
# The first line sed -n EXPRESSION prints, or a failure naming what is missing.
line_of() {
    local found
    found=$(sed -n "$1" "$source" | head -n 1)
    [[ -n $found ]] || { echo "$source has no $2" >&2; exit 1; }
    echo "$found"
}

measured=$(line_of 's/^Measured on \([0-9-]*\) on \(.*\), \([0-9]*\) cores, by `scripts\/benchmark.sh`$/\1 on \2, \3 cores/p' "date and machine of scripts/benchmark.sh")
sweep_measured=$(line_of 's/^Measured on \([0-9-]*\) on \(.*\), \([0-9]*\) cores available, by `scripts\/benchmark-sweep.sh`$/\1 on \2, \3 cores/p' "date and machine of scripts/benchmark-sweep.sh")
calf=$(line_of 's/^Calf Saturator .*: \([0-9.]* ns\) .*/\1/p' "figure of Calf Saturator")
memory=$(line_of 's/^Peak memory of a 1-hour render .*: \([0-9.]* MB\) .*/\1/p' "peak memory")
r_2x=$(cell 2x 3)
r_16x=$(cell 16x 3)
r_to_calf=$(cell '"R" at 2x: plug-in / Calf Saturator' 2)
render_s=$(cell '`corvane-render IN OUT` with its summary' 2)
to_loudgain=$(cell 'render / loudgain' 2)
two_cores_to_loudgain=$(cell 'render on two cores / loudgain' 2)
singles=$(cell '16 single renders in a row (`corvane-render IN OUT`, each writing its file)' 2)
sweep=$(cell '`corvane-render sweep` on all cores (figures only)' 2)

# "23.9 ns (870x)": the time and the realtime factor apart.
time_of() { echo "${1% (*}"; }
realtime_of() { local factor=${1##*(}; echo "${factor%x)}"; }

readme_block="Measured on $measured (\`scripts/benchmark.sh\`, medians;
[docs/benchmark.md](docs/benchmark.md) has every figure): at 48 kHz, colour R at 2x oversampling
takes $(time_of "$r_2x") per stereo frame ($(realtime_of "$r_2x") times real time), ${r_to_calf%x} of the time
Calf Saturator takes ($calf), and $(time_of "$r_16x") at 16x; a render of 5 minutes of 48 kHz
audio with its summary takes $render_s on one core."

renderer_block="Measured on $measured, by \`scripts/benchmark.sh\` ([benchmark.md](benchmark.md)):
on 5 minutes of stereo 48 kHz 24-bit audio (drive 6 dB, \"R\", 2x), a render with its summary
took ${to_loudgain%x} of the time \`loudgain -q\` takes to measure the same file, on one core; with a
second core free it measures both sides there while it renders and took ${two_cores_to_loudgain%x} of that
time. One render of an hour at 48 kHz held $memory. Measured on $sweep_measured, by
\`scripts/benchmark-sweep.sh\`: a sweep of 16 settings over a 5-minute file on all cores took
$sweep, the 16 single renders in a row $singles."

status=0
# Replaces (or checks) what stands between FILE's two marker lines.
update() {
    local file=$1 name=$2 block=$3
    local begin="<!-- $name: scripts/benchmark-figures.sh -->" end="<!-- end of $name -->"
    grep -qxF "$begin" "$file" && grep -qxF "$end" "$file" || { echo "$file has no '$begin' ... '$end'" >&2; exit 1; }
    local current
    current=$(awk -v begin="$begin" -v end="$end" '$0 == end { inside = 0 } inside { print } $0 == begin { inside = 1 }' "$file")

    if $check; then
        [[ "$current" == "$block" ]] && return
        echo "$file quotes stale benchmark figures: run scripts/benchmark-figures.sh" >&2
        diff <(echo "$current") <(echo "$block") >&2
        status=1
        return
    fi

    awk -v begin="$begin" -v end="$end" -v block="$block" '
        $0 == begin { print; print block; skipping = 1; next }
        $0 == end { skipping = 0 }
        ! skipping { print }' "$file" > "$file.partial"
    mv "$file.partial" "$file"
}

update README.md "benchmark figures" "$readme_block"
update docs/renderer.md "renderer figures" "$renderer_block"
$check && [[ $status == 0 ]] && echo "the quoted benchmark figures are current"
exit $status
