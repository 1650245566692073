#!/usr/bin/env bash
# Starts the Standalone app under a virtual X display and saves its window as docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-screenshot.txt

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target CorvaneMasteringTapeSaturator_Standalone -j "$(nproc)"

name="Corvane Mastering Tape Saturator"
app="$PWD/build/release/CorvaneMasteringTapeSaturator_artefacts/Release/Standalone/$name"
mkdir -p docs

# A throwaway home keeps the app away from the user's settings. There is no sound card under Xvfb,
# so input muting, and the banner that announces it, would only hide part of the window.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config"
cat > "$home/.config/$name.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
SETTINGS

# Debian's ImageMagick, by full path: other tools named convert may come first on PATH.
HOME="$home" xvfb-run --auto-servernum --server-args="-screen 0 1280x720x24" bash -c '
    set -euo pipefail
    "$1" &
    app=$!
    trap "kill $app 2>/dev/null || true" EXIT
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "$2" | head -n 1)
    sleep 2 # let it finish painting
    xwd -silent -id "$window" | /usr/bin/convert xwd:- png:docs/screenshot.png
' screenshot "$app" "$name"

echo "Saved docs/screenshot.png"
