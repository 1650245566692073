# Shell functions for driving the plug-in's LV2 window inside a real host on a virtual X display,
# sourced by tests/window/test-jalv-window.sh and scripts/ardour-window.sh. They expect DISPLAY set
# and the current folder to be where screenshots go.

lv2_uri=https://halvek.audio/plugins/corvane-mastering-tape-saturator
lv2_width=864 lv2_height=440

source "$(dirname "${BASH_SOURCE[0]}")/x-window.sh"

# A JACK server of its own, on the dummy driver, named for this run so runs side by side never
# share one. Not real-time: it needs no privileges, and Ardour then skips its locked-memory warning.
start_jack() {
    export JACK_DEFAULT_SERVER=corvane-window-$$ JACK_NO_AUDIO_RESERVATION=1
    jackd -r -d dummy -r 48000 -p 512 > jackd.log 2>&1 &
    jack_pid=$!
    jack_wait -w -t 10 > /dev/null 2>&1 || fail "jackd did not start: $(cat jackd.log)"
}

# The plug-in's own X window: the deepest window under the host's top-level one (the host's
# socket or frame windows sit between them).
plugin_window() {
    xwininfo -tree -id "$1" | awk '/^ *0x[0-9a-f]+ / && $0 !~ / 1x1\+/ {
        match($0, /^ */); if (RLENGTH > depth) { depth = RLENGTH; id = $1 } } END { print id }'
}

# How far (normalised RMSE, 0 to 1) a larger shot, scaled back to 100 %, lies from the shot at
# 100 %: a window scaled as a whole comes back to within resampling; a cropped or letterboxed one
# puts the face elsewhere and lies far off.
scaled_distance() {
    /usr/bin/convert "$2.png" -resize "${lv2_width}x${lv2_height}!" "png:$2-at-100.png"
    /usr/bin/compare -metric RMSE "$1.png" "$2-at-100.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true
}

# Fails unless the plug-in's window WINDOW is WIDTHxHEIGHT and its shot NAME, taken now, is the
# shot at 100 % scaled.
expect_scaled() {
    local window=$1 expected=$2 name=$3 distance
    [ "$(size_of "$window")" = "$expected" ] || fail "the plug-in's window is $(size_of "$window"), not $expected"
    shot "$window" "$name"
    distance=$(scaled_distance opened "$name")
    echo "the plug-in's window at $expected: RMSE $distance from the 100 % window scaled"
    awk -v d="$distance" 'BEGIN { exit !(d < 0.08) }' || fail "$name.png is not the 100 % window scaled (RMSE $distance)"
}

# Fails unless the window at 100 % is 864 x 440 and not blank; keeps its shot as opened.png.
expect_opened() {
    local window=$1 deviation
    [ "$(size_of "$window")" = "${lv2_width}x${lv2_height}" ] ||
        fail "the plug-in's window opened at $(size_of "$window"), not ${lv2_width}x${lv2_height}"
    shot "$window" opened
    deviation=$(/usr/bin/convert opened.png -colorspace Gray -format "%[fx:standard_deviation]" info:)
    awk -v d="$deviation" 'BEGIN { exit !(d > 0.05) }' || fail "the plug-in's window is blank"
    echo "the plug-in's window opened at ${lv2_width}x${lv2_height}"
}

# The plug-in's window inside the host's top-level window TOP opened at 100 %, and follows TOP made
# 150 % (the host's own bars above the plug-in kept). Sets plugin (its X window) and host_bar.
expect_opened_and_following() {
    local top=$1
    sleep 2 # let it finish painting
    plugin=$(plugin_window "$top")
    expect_opened "$plugin"
    host_bar=$(( $(size_of "$top" | cut -dx -f2) - lv2_height ))
    xdotool windowsize "$top" 1296 $((660 + host_bar))
    sleep 1.5
    expect_scaled "$plugin" 1296x660 host-150
}

# DX DY: drags the plug-in's own corner, at its bottom right, by DX, DY in ten steps.
drag_corner() {
    local x y width height
    read -r x y width height < <(xdotool getwindowgeometry --shell "$plugin" |
        awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2} END {print x, y, w, h}')
    xdotool mousemove $((x + width - 3)) $((y + height - 3)) mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove_relative -- $(($1 / 10)) $(($2 / 10)); sleep 0.05; done
    xdotool mouseup 1
    sleep 1.5
}
