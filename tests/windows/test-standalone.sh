#!/usr/bin/env bash
# The standalone app under Wine on a virtual X display with a window manager (twm): it carries its
# icon, starts, shows its window (saved as standalone.png in WORK_DIR, and not a blank one), and
# quits cleanly, with status 0, when Windows asks it to close. Without a window manager Wine waits
# two seconds for each of the app's windows to close.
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
# twm places each new window itself, at once, rather than waiting for a click with the server
# grabbed; and it exits without the fonts it names by default, which a bare X server lacks.
printf '%s\n' RandomPlacement 'UsePPosition "on"' NoGrabServer DontMoveOff \
    'TitleFont "fixed"' 'ResizeFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' > "$work/twmrc"

xvfb-run --auto-servernum --server-args="-screen 0 1280x720x24" bash -c '
    set -euo pipefail
    wine_run=$1 app=$2 name=$3 work=$4
    fail() { echo "FAIL: $*"; exit 1; }

    twm -f "$work/twmrc" > "$work/twm.log" 2>&1 &
    twm=$!

    # A prefix for this display. No sound card here: input muting, and the banner that announces
    # it, would only hide part of the window.
    "$wine_run" cmd /c exit 0 > /dev/null 2>&1
    settings=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -path "*/AppData/Roaming" ! -path "*/Public/*" | head -n 1)
    [ -n "$settings" ] || fail "the prefix has no AppData folder"
    settings=$settings/$name
    mkdir -p "$settings"
    printf "%s\n" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" "<PROPERTIES>" \
        "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>" "</PROPERTIES>" > "$settings/$name.settings"

    kill -0 $twm 2> /dev/null || fail "twm did not start: $(grep -v "font for charset" "$work/twm.log")"
    "$wine_run" "$app" > "$work/app.log" 2>&1 &
    pid=$!
    trap "kill $pid $twm 2> /dev/null || true" EXIT

    window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$name\$" | head -n 1) || fail "no window appeared"
    sleep 2 # let it finish painting
    xwd -silent -id "$window" | /usr/bin/convert xwd:- "png:$work/standalone.png"
    size=$(/usr/bin/identify -format "%wx%h" "$work/standalone.png")
    deviation=$(/usr/bin/convert "$work/standalone.png" -colorspace Gray -format "%[fx:standard_deviation]" info:)
    echo "window: $size, grey-level deviation $deviation, saved as $work/standalone.png"
    awk -v d="$deviation" "BEGIN { exit !(d > 0.05) }" || fail "the window is blank"

    # WM_CLOSE, as when the user closes the window: under a window manager Wine winds the app down
    # in well under a second; ten before it counts as hanging.
    "$wine_run" taskkill /im "$name.exe" > /dev/null
    start=$(date +%s.%N)
    for _ in $(seq 100); do
        kill -0 $pid 2> /dev/null || break
        sleep 0.1
    done
    kill -0 $pid 2> /dev/null && fail "the app did not quit"
    status=0
    wait $pid || status=$?
    [ $status = 0 ] || fail "the app quit with status $status"
    echo "quit cleanly, $(awk -v a="$start" -v b="$(date +%s.%N)" "BEGIN { printf \"%.1f\", b - a }") s after being asked"
    kill $twm 2> /dev/null || true
    trap - EXIT
' standalone "$here/../../cmake/wine-run.sh" "$app" "$name" "$work"
