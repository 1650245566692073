#!/usr/bin/env bash
# Writes docs/colour-oversampling.md from what the processor measures now (the renderer's tests
# check it against the same measurements). Usage: scripts/colour-oversampling-table.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"

cmake --build "$build" --target corvane-render-tests
CORVANE_WRITE_COLOUR_TABLE="$PWD/docs/colour-oversampling.md" \
    "$build/tests/render/corvane-render-tests" --gtest_filter='ColourByOversampling.TheDocumentedTableIsWhatTheProcessorDoes'
