#!/usr/bin/env bash
# The built LV2 bundle's Turtle: running the generator again changes nothing (the build's additions
# are there once), and lv2_validate finds no error in the bundle.
# Usage: lv2-bundle-turtle.sh GENERATOR BUNDLE
set -euo pipefail

generator=$1 bundle=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

cp -a "$bundle" "$work/bundle"
"$generator" lv2 "$work/bundle"
for file in "$bundle"/*.ttl; do
    cmp -s "$file" "$work/bundle/${file##*/}" || fail "amending the amended bundle again changed ${file##*/}"
done

output=$(cd "$bundle" && lv2_validate ./*.ttl 2>&1) || true
grep -q '^Found 0 errors' <<< "$output" || fail "lv2_validate on $bundle: $output"
echo "lv2_validate: 0 errors"
