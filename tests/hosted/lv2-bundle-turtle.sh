#!/usr/bin/env bash
# The built LV2 bundle's Turtle: the build's additions are there once, amending again changes
# nothing, and lv2_validate reports no error that it does not report for JUCE's generated Turtle
# alone (JUCE's generator writes a few of its own).
# Usage: lv2-bundle-turtle.sh CMAKE AMEND_SCRIPT ADDITIONS BUNDLE
set -euo pipefail

cmake=$1 amend_script=$2 additions=$3 bundle=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

first_line=$(head -n 1 "$additions")
copies=$(grep -cxF -- "$first_line" "$bundle/dsp.ttl" || true)
[[ $copies == 1 ]] || fail "the additions appear $copies times in $bundle/dsp.ttl"

mkdir "$work/amended" "$work/generated"
cp "$bundle"/*.ttl "$work/amended/"
cp "$bundle"/*.ttl "$work/generated/"

"$cmake" -Dturtle="$work/amended/dsp.ttl" -Dadditions="$additions" -P "$amend_script"
cmp -s "$bundle/dsp.ttl" "$work/amended/dsp.ttl" || fail "amending the amended dsp.ttl again changed it"

awk -v first="$first_line" '$0 == first { exit } { print }' "$bundle/dsp.ttl" > "$work/generated/dsp.ttl"

# One line per report, blank node names dropped (they change with the data). Anything else the
# validator prints, a parse error for one, counts as a report of its own.
reports() {
    local output
    output=$(cd "$1" && lv2_validate ./*.ttl 2>&1) || true
    grep -q '^Found [0-9]* errors' <<< "$output" || fail "lv2_validate did not run: $output"
    awk '/^(Skipping file|Found [0-9]+ errors)/ { next }
         /^[^ ]/ { if (report != "") print report; report = $0; next }
         { sub(/^ +/, ""); if ($0 ~ /^b[0-9]+$/) $0 = "_:blank"; if ($0 != "") report = report " | " $0 }
         END { if (report != "") print report }' <<< "$output" | sort -u
}

reports "$work/generated" > "$work/generated.reports"
reports "$work/amended" > "$work/amended.reports"

added=$(comm -13 "$work/generated.reports" "$work/amended.reports")
[[ -z $added ]] || fail "lv2_validate reports errors that the additions bring:"$'\n'"$added"

echo "lv2_validate: no error from the additions; $(wc -l < "$work/generated.reports") from JUCE's generator:"
cat "$work/generated.reports"
