#!/usr/bin/env bash
# The standalone app under Wine on a virtual X display: it carries its icon, starts, shows its
# window (saved as standalone.png in WORK_DIR, and not a blank one), and quits cleanly, with status
# 0, when Windows asks it to close.
# Usage: tests/windows/test-standalone.sh WORK_DIR STANDALONE_EXE
set -euo pipefail

work=$1 app=$2
here=$(cd "$(dirname "$0")" && pwd)
name="Corvane Mastering Tape Saturator"

# The icon Windows shows for the .exe: a group-icon resource (type 14).
x86_64-w64-mingw32-objdump -p "$app" | grep -q 'Entry: ID: 0x00000e' || { echo "FAIL: the app has no icon"; exit 1; }

rm -rf "$work"
mkdir -p "$work/home"
export HOME=$work/home WINEPREFIX=$work/prefix

xvfb-run --auto-servernum --server-args="-screen 0 1280x720x24" bash -c '
    set -euo pipefail
    wine_run=$1 app=$2 name=$3 work=$4
    fail() { echo "FAIL: $*"; exit 1; }

    # A prefix for this display. No sound card here: input muting, and the banner that announces
    # it, would only hide part of the window.
    "$wine_run" cmd /c exit 0 > /dev/null 2>&1
    settings=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -path "*/AppData/Roaming" ! -path "*/Public/*" | head -n 1)
    [ -n "$settings" ] || fail "the prefix has no AppData folder"
    settings=$settings/$name
    mkdir -p "$settings"
    printf "%s\n" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" "<PROPERTIES>" \
        "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>" "</PROPERTIES>" > "$settings/$name.settings"

    "$wine_run" "$app" > "$work/app.log" 2>&1 &
    pid=$!
    trap "kill $pid 2> /dev/null || true" EXIT

    window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$name\$" | head -n 1) || fail "no window appeared"
    sleep 2 # let it finish painting
    xwd -silent -id "$window" | /usr/bin/convert xwd:- "png:$work/standalone.png"
    size=$(/usr/bin/identify -format "%wx%h" "$work/standalone.png")
    deviation=$(/usr/bin/convert "$work/standalone.png" -colorspace Gray -format "%[fx:standard_deviation]" info:)
    echo "window: $size, grey-level deviation $deviation, saved as $work/standalone.png"
    awk -v d="$deviation" "BEGIN { exit !(d > 0.05) }" || fail "the window is blank"

    # WM_CLOSE, as when the user closes the window. Wine can take a while to wind a process down on
    # a loaded machine: a minute before it counts as hanging.
    "$wine_run" taskkill /im "$name.exe" > /dev/null
    for _ in $(seq 300); do
        kill -0 $pid 2> /dev/null || break
        sleep 0.2
    done
    kill -0 $pid 2> /dev/null && fail "the app did not quit"
    trap - EXIT
    wait $pid || fail "the app quit with status $?"
    echo "quit cleanly"
' standalone "$here/../../cmake/wine-run.sh" "$app" "$name" "$work"
