#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-test.txt

# Ninja schedules a whole tree at once, where Make compiles a target only once everything it links is
# built; a tree configured before keeps its own generator.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

jobs=$(nproc)

# No stage reads the plug-in-only tree or the fuzzers' tree, so they are built beside the stages
# below at the lowest priority, on the cores that tests and links leave idle; their output is shown
# when they are waited for. The plug-in-only build is the VST3 and LV2 without the renderer, where
# libsndfile and libebur128 cannot be found, unoptimised. A process group of its own (set -m), ended
# with the script, in this session: the kernel weighs nice only among one session's processes.
mkdir -p build
set -m
nice -n 19 bash -c 'scripts/plugin-only-build.sh build/plugin-only && scripts/fuzz.sh --build' \
    > build/beside.log 2>&1 < /dev/null &
beside=$!
set +m
trap 'kill -- -"$beside" 2> /dev/null || true' EXIT

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# The Windows build and its tests under Wine; the presets' generator is the one just built.
CORVANE_NATIVE_BUILD=build/release scripts/windows-test.sh build/windows

# The Debian package, from the tree just built rather than compiling the plug-in again, installed
# into a dpkg root of its own, checked where hosts and the shell look there, and purged.
scripts/test-package.sh build/release

scripts/sanitize.sh

echo "== the builds beside the stages: the plug-in only, the fuzzers"
status=0
wait "$beside" || status=$?
cat build/beside.log
[ "$status" -eq 0 ] || { echo "the builds beside the stages failed ($status)" >&2; exit "$status"; }

# The fuzzers, in their instrumented tree (build/fuzz), each for a bounded time.
scripts/fuzz.sh
