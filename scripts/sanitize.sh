#!/usr/bin/env bash
# Builds the plug-in, window, lane, renderer and host tests with AddressSanitizer and UndefinedBehaviorSanitizer, and the
# threads tests with ThreadSanitizer, and runs them: the tests labelled asan and tsan (cmake/CorvaneTests.cmake).
# Each build holds only what it runs.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
# The programs that hold those tests. The renderer's tests run the instrumented renderer on broken
# files and odd paths.
asan_programs=(corvane_plugin_tests corvane_window_tests corvane_lanes_tests corvane_preset_tests corvane-render-tests corvane-loudness-tests corvane_clap_tests)
tsan_programs=(corvane_plugin_tests)

# Line tables are all that a sanitizer's report reads (every frame's file and line, inlined ones too);
# full debug information takes a quarter longer to compile.
configure() {
    local dir=$1 flags=$2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
        -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" > /dev/null
}

configure build/asan "-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
# The LV2 manifest helper loads the instrumented plug-in from an uninstrumented program at build time.
ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 cmake --build build/asan -j "$jobs" --target "${asan_programs[@]}" CorvaneTestHost
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
echo "== build/asan: the tests labelled asan"
ctest --test-dir build/asan -L asan -j "$jobs" --output-on-failure
echo "== build/asan: the plug-in formats in the test host"
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" ctest --test-dir build/asan -R '^hosted\.(Formats/HostedFormat|HostedClap\.)' --output-on-failure
unset ASAN_OPTIONS UBSAN_OPTIONS

configure build/tsan "-fsanitize=thread"
cmake --build build/tsan -j "$jobs" --target "${tsan_programs[@]}" corvane-render
echo "== build/tsan: the tests labelled tsan"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -L tsan --output-on-failure

# A batch renders files on several threads: copies of the demo loop and one broken file, matched
# in loudness and reported. ThreadSanitizer's own exit status (66) tells a race from the 1 that
# the broken file gives.
echo "== build/tsan: a batch of renders on four threads"
batch=$(mktemp -d)
trap 'rm -rf "$batch"' EXIT
mkdir "$batch/in" "$batch/out"
for n in 1 2 3 4 5; do cp demo/loop.flac "$batch/in/loop-$n.flac"; done
echo "not audio" > "$batch/in/broken.wav"
status=0
TSAN_OPTIONS=halt_on_error=1 build/tsan/bin/corvane-render "$batch/in" --out-dir "$batch/out" -j 4 --set oversample=2x \
    --match-loudness --report "$batch/report.json" > /dev/null || status=$?
[ "$status" -eq 1 ] || { echo "the batch under ThreadSanitizer ended with $status, not 1" >&2; exit 1; }

# A single render measures both sides on a second thread while it renders.
echo "== build/tsan: a single render, measured on a second thread"
TSAN_OPTIONS=halt_on_error=1 build/tsan/bin/corvane-render demo/loop.flac "$batch/single.wav" --set oversample=2x \
    --match-loudness > /dev/null

echo "sanitizers: all clean"
