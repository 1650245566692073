#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-test.txt

# Ninja schedules a whole tree at once, where Make compiles a target only once everything it links is
# built; a tree configured before keeps its own generator.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

jobs=$(nproc)

# Trees that no stage reads are built beside the stages at the lowest priority, on the cores that
# tests and links leave idle; what such a build prints is shown when it is waited for. Each is a
# process group of its own (set -m), ended with this script, in this session: the kernel weighs
# nice only among one session's processes.
beside=()
start_beside() {
    local log=$1
    shift
    set -m
    nice -n 19 "$@" > "$log" 2>&1 < /dev/null &
    beside+=($!)
    set +m
}
trap 'for group in "${beside[@]}"; do kill -- -"$group" 2> /dev/null || true; done' EXIT
# Waits for the build started last.
wait_beside() {
    local log=$1 status=0
    wait "${beside[-1]}" || status=$?
    cat "$log"
    [ "$status" -eq 0 ] || { echo "$log: the build beside the stages failed ($status)" >&2; exit "$status"; }
}

mkdir -p build
start_beside build/fuzz-build.log scripts/fuzz.sh --build

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# The Windows build and its tests under Wine; the presets' generator is the one just built.
CORVANE_NATIVE_BUILD=build/release scripts/windows-test.sh build/windows

# The Debian package, from the tree just built rather than compiling the plug-in again, installed
# into a dpkg root of its own, checked where hosts and the shell look there, and purged.
scripts/test-package.sh build/release

scripts/sanitize.sh

echo "== the fuzzers' build, beside the stages above"
wait_beside build/fuzz-build.log

# Each fuzzer is one process, which leaves a core to the plug-in without the renderer, where
# libsndfile and libebur128 cannot be found: the VST3 and LV2 only, unoptimised.
start_beside build/plugin-only.log scripts/plugin-only-build.sh build/plugin-only
scripts/fuzz.sh
echo "== the plug-in-only build, beside the fuzzers"
wait_beside build/plugin-only.log
