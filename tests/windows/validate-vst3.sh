#!/usr/bin/env bash
# Runs Steinberg's validator in extended mode on a VST3 bundle and passes only when it reports that
# every test passed. The bundle's path is handed over as Wine's Windows name for it.
# Usage: tests/windows/validate-vst3.sh BUNDLE VALIDATOR_COMMAND...
set -euo pipefail

bundle=$1
shift
windows_path="Z:$(realpath "$bundle" | tr / '\\')"

set +e
output=$("$@" -e "$windows_path" 2>&1)
status=$?
set -e

echo "$output" | grep -E '^\[(Failed|Error)\]|^-> (Failed|Error)|^Result:|tests (passed|failed)' || true
result=$(echo "$output" | grep -E '[0-9]+ tests passed, [0-9]+ tests failed' | tail -n 1)
if [[ $status -ne 0 || -z "$result" || ! "$result" =~ [[:space:]]0\ tests\ failed ]]; then
    echo "$output" | tail -n 40
    echo "validator: exit status $status, result: ${result:-none}"
    exit 1
fi
