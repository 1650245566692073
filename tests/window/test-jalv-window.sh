#!/usr/bin/env bash
# The LV2 window in a real host, jalv (GTK 3, embedding the plug-in's X11 window through suil), on
# a virtual X display with a dummy JACK server: it opens at 864 x 440; when the host's window is
# made 150 %, the plug-in's window follows and shows the whole window scaled (neither cropped nor
# letterboxed); when the plug-in's own corner is dragged, the host's window follows it, the aspect
# kept. Screenshots are kept in WORK_DIR.
# Usage: tests/window/test-jalv-window.sh WORK_DIR LV2_BUNDLE
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$1 bundle=$(realpath "$2")
rm -rf "$work"
mkdir -p "$work/home/.config"
# The bundle's folder is the only place lilv looks, and a scratch home holds no remembered size.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config LV2_PATH=$(dirname "$bundle")

xvfb-run --auto-servernum --server-args="-screen 0 1920x1200x24" bash -c '
    set -euo pipefail
    source "$1"
    cd "$2"
    start_jack
    jalv.gtk3 "$lv2_uri" > jalv.log 2>&1 &
    jalv_pid=$!
    trap "kill $jalv_pid $jack_pid 2> /dev/null || true" EXIT
    top=$(timeout 30 xdotool search --sync --onlyvisible --name "^Corvane Mastering Tape Saturator\$" | head -n 1) ||
        fail "jalv showed no window: $(cat jalv.log)"
    expect_opened_and_following "$top"
    drag_corner 200 100
    read -r width height < <(size_of "$plugin" | tr x " ")
    [ "$width" -gt 1296 ] || fail "the corner drag left the plug-in at ${width}x$height"
    [ $((height - width * lv2_height / lv2_width)) -le 1 ] && [ $((width * lv2_height / lv2_width - height)) -le 1 ] ||
        fail "the corner drag lost the aspect: ${width}x$height"
    [ "$(size_of "$top")" = "${width}x$((height + host_bar))" ] ||
        fail "jalv did not follow the corner drag: its window is $(size_of "$top") around a ${width}x$height plug-in"
    expect_scaled "$plugin" "${width}x$height" corner-dragged
    echo "jalv follows both ways; screenshots in $2"
' jalv-window "$here/lv2-host-window.sh" "$work"
