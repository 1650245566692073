#!/usr/bin/env bash
# Runs the output printer into a fresh folder and compares every file's SHA-256 with the golden list
# made by the Linux build: any file that differs, or is missing, fails the test by name.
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
sha256sum --check --strict "$golden"
