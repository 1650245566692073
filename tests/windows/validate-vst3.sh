#!/usr/bin/env bash
# Runs Steinberg's validator in extended mode on a VST3 bundle and passes only when it reports that
# every test passed, and when every .vstpreset in PRESETS_DIR names the audio module class that the
# validator found in the bundle (a host offers a preset only for the class it names). The bundle's
# path is handed over as Wine's Windows name for it.
# Usage: tests/windows/validate-vst3.sh BUNDLE PRESETS_DIR VALIDATOR_COMMAND...
set -euo pipefail

bundle=$1 presets=$2
shift 2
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

# A .vstpreset starts with "VST3", a version and the class ID as 32 hexadecimal characters.
class=$(echo "$output" | tr -d '\r' | awk '/Class Info/ { audio = 0 } /category = Audio Module Class/ { audio = 1 }
                                       audio && $1 == "cid" && ! found { print $3; found = 1 }')
[[ -n "$class" ]] || { echo "the validator names no audio module class"; exit 1; }
count=0
for preset in "$presets"/*.vstpreset; do
    named=$(dd if="$preset" bs=1 skip=8 count=32 status=none)
    if [[ "$named" != "$class" ]]; then
        echo "$preset names class $named, the bundle's is $class"
        exit 1
    fi
    count=$((count + 1))
done
[[ $count -gt 0 ]] || { echo "no .vstpreset files in $presets"; exit 1; }
echo "$count presets name the bundle's audio module class $class"
