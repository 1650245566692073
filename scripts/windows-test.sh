#!/usr/bin/env bash
# Cross-builds the Windows VST3, standalone app and installer (scripts/windows-build.sh) and runs
# their tests under Wine: the processor's tests, the same bits as the Linux build, the imports,
# Steinberg's validator, the installer and the standalone app.
# Usage: scripts/windows-test.sh [BUILD_DIR=build/windows]; settings as for scripts/windows-build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-windows.txt

dir=${1:-build/windows}
scripts/windows-build.sh "$dir"
ctest --test-dir "$dir/cross" --output-on-failure -j "${JOBS:-$(nproc)}"
