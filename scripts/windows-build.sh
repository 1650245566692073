#!/usr/bin/env bash
# Cross-builds the plug-in for Windows x86-64 with Debian's MinGW-w64 against upstream JUCE 7.0.5:
# the VST3 bundle, the standalone app, the factory .vstpresets, the installer (with Debian's makensis)
# and the tests that run under Wine (scripts/windows-test.sh runs them).
# Usage: scripts/windows-build.sh [BUILD_DIR=build/windows]
# Settings, from the environment:
#   CORVANE_JUCE_DIR     a JUCE checkout at tag 7.0.5; by default the archive below is unpacked into BUILD_DIR
#   CORVANE_THIRDPARTY   the folder of juce-7.0.5.tar.gz, vst3sdk-3.7.14.tar.gz and clap-juce-extensions'
#                        archive (default: ../shared/thirdparty)
#   CORVANE_VST3SDK_DIR  a VST 3 SDK 3.7.14 checkout, with its submodules, whose validator the tests run; by
#                        default the archive above is unpacked into BUILD_DIR, and without either the
#                        build has no validator and no tests that need it
#   CORVANE_NATIVE_BUILD a native (Linux) build of this tree whose corvane-bundle-files writes the presets;
#                        by default the generator alone is built natively in BUILD_DIR/native
#   JOBS                 parallel jobs (default: nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build/windows}
thirdparty=${CORVANE_THIRDPARTY:-../shared/thirdparty}
jobs=${JOBS:-$(nproc)}
mkdir -p "$dir"
# Also for the builds that JUCE and the SDK start of their own (juceaide).
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

juce=${CORVANE_JUCE_DIR:-}
if [ -z "$juce" ]; then
    juce=$dir/juce-7.0.5
    if [ ! -f "$juce/CMakeLists.txt" ]; then
        if [ ! -f "$thirdparty/juce-7.0.5.tar.gz" ]; then
            echo "windows-build: no $thirdparty/juce-7.0.5.tar.gz; set CORVANE_JUCE_DIR to a clone of JUCE at tag 7.0.5" >&2
            exit 1
        fi
        tar -xzf "$thirdparty/juce-7.0.5.tar.gz" -C "$dir"
    fi
fi

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The preset generator runs on this machine, so it comes from a native build.
native=${CORVANE_NATIVE_BUILD:-}
if [ -z "$native" ]; then
    native=$dir/native
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_RENDERER=OFF \
        "${launcher[@]}" > /dev/null
    cmake --build "$native" -j "$jobs" --target corvane-bundle-files
fi

# Steinberg's validator, cross-built from the SDK, for the tests under Wine.
sdk=${CORVANE_VST3SDK_DIR:-$dir/vst3sdk}
if [ -z "${CORVANE_VST3SDK_DIR:-}" ] && [ ! -f "$sdk/CMakeLists.txt" ] && [ -f "$thirdparty/vst3sdk-3.7.14.tar.gz" ]; then
    tar -xzf "$thirdparty/vst3sdk-3.7.14.tar.gz" -C "$dir"
fi
validator=
if [ -f "$sdk/CMakeLists.txt" ]; then
    cmake -S "$sdk" -B "$dir/validator" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_PROJECT_INCLUDE="$PWD/cmake/vst3sdk-mingw.cmake" \
        -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
        -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON "${launcher[@]}" > /dev/null
    cmake --build "$dir/validator" -j "$jobs" --target validator
    validator=$(realpath "$(find "$dir/validator/bin" -name validator.exe | head -n 1)")
else
    echo "windows-build: no VST 3 SDK in $sdk: no validator, and no tests that need it" >&2
fi

cmake -S . -B "$dir/cross" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCORVANE_JUCE_DIR="$(realpath "$juce")" \
    -DCORVANE_BUILD_RENDERER=OFF \
    -DCORVANE_THIRDPARTY="$(realpath "$thirdparty")" \
    -DCORVANE_BUNDLE_FILES="$(realpath "$native/tools/presets/corvane-bundle-files")" \
    -DCORVANE_VST3_VALIDATOR="$validator" \
    "${launcher[@]}" > /dev/null
cmake --build "$dir/cross" -j "$jobs"
