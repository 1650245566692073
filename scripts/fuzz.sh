#!/usr/bin/env bash
# Builds the fuzzers (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in build/fuzz and runs
# each on its seeds for a bounded time: the state-block fuzzer, the .vstpreset fuzzer, then the
# renderer's file fuzzer.
# Fails on any crash, leak or sanitizer report.
# Usage: scripts/fuzz.sh [seconds] [state|preset|file] [libFuzzer arguments...]
#        (default 60 seconds for each of the three; naming one runs only that one)
#        scripts/fuzz.sh --build builds all three and runs none
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=false
if [[ "${1:-}" == --build ]]; then
    build_only=true
    shift
fi
seconds=${1:-60}
shift || true
fuzzers=(state preset file)
if [[ "${1:-}" == state || "${1:-}" == preset || "${1:-}" == file ]]; then
    fuzzers=("$1")
    shift
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Release \
    -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_FUZZER=ON
cmake --build build/fuzz -j "$(nproc)" --target $(printf "corvane_%s_fuzzer " "${fuzzers[@]}")
$build_only && exit 0

# The file fuzzer's seeds: the reference inputs and the corpus of broken files, each behind a byte
# that picks the settings, so that the seeds spread over the choices.
file_seeds() {
    rm -rf build/fuzz/file-seeds build/fuzz/bad-audio
    mkdir -p build/fuzz/file-seeds
    python3 tests/render/corpus/make-corpus.py build/fuzz/bad-audio demo/loop.flac
    local choice=0 seed
    for seed in tests/fixtures/render/input/* build/fuzz/bad-audio/*; do
        [[ "$seed" == *.tsv ]] && continue
        { printf "\\x$(printf %02x $((choice % 256)))"; cat "$seed"; } > "build/fuzz/file-seeds/$(basename "$seed")"
        choice=$((choice + 37))
    done
}

# Leaks inside the libraries the renderer calls, each said in the file, are not the renderer's.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"

# New inputs go to the build tree and the committed seeds are only read. Running inside build/fuzz
# keeps the logs of -jobs there too.
for fuzzer in "${fuzzers[@]}"; do
    case $fuzzer in
        state) seeds=../../fuzz/corpus ;;
        preset) seeds=../../fuzz/preset-corpus ;;
        file) file_seeds; seeds=file-seeds ;;
    esac
    echo "== the $fuzzer fuzzer, $seconds s"
    (
        cd build/fuzz
        mkdir -p "$fuzzer-corpus" findings
        "fuzz/corvane_${fuzzer}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
            -artifact_prefix="findings/$fuzzer-" "$@" "$fuzzer-corpus" "$seeds"
        # Every file input once more with each new heap block filled with 0x55 (ASan's allocator
        # stands in for glibc's, so this is its MALLOC_PERTURB_): output that depends on what the
        # heap held shows there (see FileFuzzer.cpp).
        if [[ $fuzzer == file ]]; then
            echo "== the file fuzzer's inputs once, the heap filled with 0x55"
            ASAN_OPTIONS=malloc_fill_byte=85:max_malloc_fill_size=2147483647 "fuzz/corvane_file_fuzzer" -runs=0 -timeout=10 \
                -artifact_prefix="findings/file-heap-" "$fuzzer-corpus" "$seeds"
        fi
    )
done
