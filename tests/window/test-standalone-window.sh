#!/usr/bin/env bash
# The standalone app's real window on a virtual X display, driven by the mouse and keys as a user
# drives it: it opens at 100 %; a drag on a knob changes the face, Ctrl+Z puts back exactly the
# face it had and Ctrl+Shift+Z the dragged one; the next preset arrow changes the face and Ctrl+Z
# puts it back; the window sized to 150 % shows the window at 150 %, and a new start opens at
# that size. Screenshots are kept in WORK_DIR.
# Usage: tests/window/test-standalone-window.sh WORK_DIR STANDALONE_APP
set -euo pipefail

work=$1 app=$(realpath "$2")
name="Corvane Mastering Tape Saturator"
rm -rf "$work"
mkdir -p "$work/home/.config"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
# No sound card here: input muting, and the banner that announces it, would only hide part of the window.
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<PROPERTIES>' '  <VALUE name="shouldMuteInput" val="0"/>' \
    '</PROPERTIES>' > "$XDG_CONFIG_HOME/$name.settings"

xvfb-run --auto-servernum --server-args="-screen 0 1920x1200x24" bash -c '
    set -euo pipefail
    app=$1 name=$2 work=$3
    source "$4"
    cd "$work"

    start() {
        "$app" > app.log 2>&1 &
        pid=$!
        trap "kill $pid 2> /dev/null || true" EXIT
        window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$name\$" | head -n 1) || fail "no window appeared"
        sleep 2 # let it finish painting
    }
    stop() { kill $pid; wait $pid 2> /dev/null || true; }
    size() { size_of "$window"; }
    # Pixels of the face (800 x 400 at 100 %, under the 40-pixel bar) that differ between two shots;
    # JUCE draws the standalone window with a 4-pixel border and a 26-pixel title bar. A repaint of
    # part of the face resamples the artwork at its clip edge a step or two apart: not a difference.
    face() { /usr/bin/convert "$1.png" -crop 800x400+4+70 +repage "png:$1-face.png"; }
    differing() { face "$1"; face "$2"; /usr/bin/compare -metric AE -fuzz 2% "$1-face.png" "$2-face.png" null: 2>&1 || true; }

    start
    [ "$(size)" = "872x474" ] || fail "the window at 100 % is $(size), not the 864 x 440 window in its frame"
    shot "$window" opened

    # Drive: a drag upwards from its knob, at (634, 179) on the face.
    read -r x y < <(xdotool getwindowgeometry --shell "$window" | awk -F= "/^X=/ {x=\$2} /^Y=/ {y=\$2} END {print x, y}")
    xdotool mousemove $((x + 4 + 634)) $((y + 30 + 40 + 179)) mousedown 1
    for step in 1 2 3 4 5 6; do xdotool mousemove_relative -- 0 -10; sleep 0.05; done
    xdotool mouseup 1
    shot "$window" dragged
    [ "$(differing opened dragged)" -gt 100 ] || fail "the drag did not turn the knob"

    xdotool key ctrl+z
    shot "$window" undone
    [ "$(differing opened undone)" = "0" ] || fail "Ctrl+Z left $(differing opened undone) pixels of the face changed"
    xdotool key ctrl+shift+z
    shot "$window" redone
    [ "$(differing dragged redone)" = "0" ] || fail "Ctrl+Shift+Z left $(differing dragged redone) pixels unlike the drag"

    # The preset bar: the next arrow, at (409, 20) in the bar, loads the first factory preset, one
    # undo step; the name opens the menu of presets, which Escape closes.
    xdotool mousemove $((x + 4 + 409)) $((y + 30 + 20)) click 1
    shot "$window" preset
    [ "$(differing redone preset)" -gt 100 ] || fail "the next preset arrow did not change the knobs"
    xdotool key ctrl+z
    shot "$window" preset-undone
    [ "$(differing redone preset-undone)" = "0" ] || fail "Ctrl+Z after a preset left $(differing redone preset-undone) pixels changed"
    xwd -silent -root | /usr/bin/convert xwd:- "png:menu-closed.png"
    xdotool mousemove $((x + 4 + 200)) $((y + 30 + 20)) click 1
    sleep 1
    xwd -silent -root | /usr/bin/convert xwd:- "png:menu.png"
    menu=$(/usr/bin/compare -metric AE -fuzz 2% menu-closed.png menu.png null: 2>&1 || true)
    [ "$menu" -gt 20000 ] || fail "clicking the preset name opened no menu ($menu pixels changed on the screen)"
    xdotool key Escape
    sleep 0.5

    xdotool windowsize "$window" 1304 694
    sleep 1.5
    shot "$window" larger
    [ "$(/usr/bin/identify -format "%wx%h" larger.png)" = "1304x694" ] || fail "the window did not take 150 %"
    stop

    start
    [ "$(size)" = "1304x694" ] || fail "a new start opened at $(size), not at the last size"
    stop
    echo "the window opens, turns, undoes and redoes, steps through presets, scales and keeps its size; screenshots in $work"
' standalone-window "$app" "$name" "$work" "$(cd "$(dirname "$0")" && pwd)/x-window.sh"
