#!/usr/bin/env bash
# Runs the output printer into a fresh folder and compares every file's SHA-256 with the golden list
# made by the Linux build: any file that differs, or is missing, fails the test by name. Files named
# in CORVANE_PRINTS_NOT_COMPARED (space-separated shell patterns) are left out, each said so: those
# whose difference on this system docs/windows.md states.
# Usage: tests/prints/check-output-prints.sh GOLDEN.sha256 DIR COMMAND...
set -euo pipefail

golden=$1
dir=$2
shift 2

# A relative name: a Windows program under Wine reads Linux paths as relative ones.
rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
(cd "$(dirname "$dir")" && "$@" "$(basename "$dir")")
cd "$dir"

compared=()
while read -r hash name; do
    for pattern in ${CORVANE_PRINTS_NOT_COMPARED:-}; do
        # shellcheck disable=SC2053 # a pattern, on purpose
        if [[ $name == $pattern ]]; then
            echo "$name: not compared on this system"
            continue 2
        fi
    done
    compared+=("$hash  $name")
done < "$golden"
printf '%s\n' "${compared[@]}" | sha256sum --check --strict
