#!/usr/bin/env bash
# The resources Windows reads from the binaries: the VST3's DLL carries a version resource with the
# product's version (shown in the file's properties and by hosts), and the app a manifest that
# declares it aware of each monitor's DPI, so that Windows does not blur it on scaled displays.
# Usage: tests/windows/check-resources.sh VERSION VST3_DLL STANDALONE_EXE
set -euo pipefail

version=$1 dll=$2 app=$3
fail() { echo "FAIL: $*"; exit 1; }
# The resource types of a PE file, from the root of its resource directory, in hex.
types() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^0[0-9a-f]\{2\}   Entry: ID: 0x0000\([0-9a-f]*\),.*/\1/p'; }

types "$dll" | grep -qx 10 || fail "the VST3 has no version resource"
strings -el "$dll" | grep -A1 -x FileVersion | grep -qx "$version" || fail "the VST3's version resource does not say $version"
types "$app" | grep -qx 18 || fail "the app has no manifest"
grep -aq '<dpiAwareness[^>]*>PerMonitorV2' "$app" || fail "the app's manifest does not declare per-monitor DPI awareness"
echo "the VST3 says version $version; the app's manifest declares per-monitor DPI awareness"
