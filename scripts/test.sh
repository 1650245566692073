#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-test.txt

jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# The Windows build and its tests under Wine; the presets' generator is the one just built.
CORVANE_NATIVE_BUILD=build/release scripts/windows-test.sh build/windows

# The plug-in without the renderer, where libsndfile and libebur128 cannot be found: the VST3 and LV2
# only, unoptimised (about 3.5 minutes on two cores, `taskset -c 0,1` without ccache).
scripts/plugin-only-build.sh build/plugin-only

# The Debian package, from the tree just built rather than compiling the plug-in again, installed
# into a dpkg root of its own, checked where hosts and the shell look there, and purged.
scripts/test-package.sh build/release

scripts/sanitize.sh

# The state fuzzer builds its own instrumented tree (build/fuzz) and runs for a bounded time.
scripts/fuzz.sh
