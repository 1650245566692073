#!/usr/bin/env bash
# Redraws the editor's face into resources/artwork.png (rebuild the plug-in afterwards to compile it in)
# and the application icon into resources/icons/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-artwork.txt

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target corvane_artwork -j "$(nproc)"
build/release/tools/artwork/corvane_artwork_artefacts/Release/corvane_artwork resources/artwork.png resources/icons
