# Shell functions for looking at a real window on a virtual X display, sourced by the window tests
# and scripts/ardour-window.sh. They expect DISPLAY set and the current folder to be where
# screenshots go.

fail() { echo "FAIL: $*"; exit 1; }

# WIDTHxHEIGHT of a window.
size_of() { xdotool getwindowgeometry "$1" | sed -n "s/.*Geometry: //p"; }

# WINDOW as NAME.png once it has stopped changing (two shots alike, for at most six seconds: a busy
# machine paints late), with the pointer away from every control so no tooltip covers it.
shot() {
    xdotool mousemove 0 0
    sleep 0.3
    xwd -silent -id "$1" | /usr/bin/convert xwd:- "png:$2.png"
    for _ in $(seq 20); do
        sleep 0.3
        xwd -silent -id "$1" | /usr/bin/convert xwd:- "png:$2-again.png"
        [ "$(/usr/bin/compare -metric AE "$2.png" "$2-again.png" null: 2>&1 || true)" = 0 ] && break
        mv "$2-again.png" "$2.png"
    done
    rm -f "$2-again.png"
}
