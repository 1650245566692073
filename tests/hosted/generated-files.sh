#!/usr/bin/env bash
# What the build generated: running the generator again changes neither the LV2 bundle's Turtle
# (the additions are there once) nor the .vstpreset files, and lv2_validate finds no error in the bundle.
# Usage: generated-files.sh GENERATOR BUNDLE VST3_PRESETS
set -euo pipefail

generator=$1 bundle=$2 vst3_presets=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

cp -a "$bundle" "$work/bundle"
"$generator" lv2 "$work/bundle"
for file in "$bundle"/*.ttl; do
    cmp -s "$file" "$work/bundle/${file##*/}" || fail "amending the amended bundle again changed ${file##*/}"
done

cp -a "$vst3_presets" "$work/vst3-presets"
"$generator" vst3 "$work/vst3-presets"
diff -r "$vst3_presets" "$work/vst3-presets" > /dev/null || fail "writing the .vstpreset files again changed them"

output=$(cd "$bundle" && lv2_validate ./*.ttl 2>&1) || true
grep -q '^Found 0 errors' <<< "$output" || fail "lv2_validate on $bundle: $output"
echo "lv2_validate: 0 errors"
