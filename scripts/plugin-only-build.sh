#!/usr/bin/env bash
# Builds the VST3 and LV2 with -DCORVANE_BUILD_RENDERER=OFF where pkg-config cannot see libsndfile
# or libebur128, as on a machine that has neither: the plug-in and its tests must not need them.
# Unoptimised and without debug information, as only whether it builds counts.
# Usage: scripts/plugin-only-build.sh [BUILD_DIR=build/plugin-only]
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build/plugin-only}
pc_dir="$dir/pkgconfig"
rm -rf "$pc_dir"
mkdir -p "$pc_dir"

IFS=: read -r -a search_path <<< "$(pkg-config --variable pc_path pkg-config)"
for folder in "${search_path[@]}"; do
    for pc in "$folder"/*.pc; do
        [ -e "$pc" ] || continue
        case $(basename "$pc") in
            sndfile.pc | libebur128.pc) ;;
            *) [ -e "$pc_dir/$(basename "$pc")" ] || cp "$pc" "$pc_dir/" ;;
        esac
    done
done

export PKG_CONFIG_LIBDIR=$PWD/$pc_dir
unset PKG_CONFIG_PATH
if pkg-config --exists sndfile || pkg-config --exists libebur128; then
    echo "plugin-only build: the renderer's libraries are still visible to pkg-config" >&2
    exit 1
fi

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 \
    -DCORVANE_BUILD_RENDERER=OFF > /dev/null
cmake --build "$dir" -j "$(nproc)" --target CorvaneMasteringTapeSaturator_VST3 CorvaneMasteringTapeSaturator_LV2
