#!/usr/bin/env bash
# Measures the plug-in's own LV2 window in Ardour 7's GUI on a virtual X display (Xvfb, no window
# manager), with a dummy JACK server: a session made headless (ardour7-lua) has the plug-in on a
# bus; a double-click on it in the mixer strip opens the plug-in's window, which must open at
# 864 x 440 and, when Ardour's window is made 150 %, show the whole window scaled. Then reports
# what Ardour does when the plug-in's corner is dragged and when its window is given a size of
# another aspect. Screenshots are kept in WORK_DIR.
# Usage: scripts/ardour-window.sh LV2_FOLDER [WORK_DIR]
#   LV2_FOLDER holds the bundle, e.g. build/release/CorvaneMasteringTapeSaturator_artefacts/Release/LV2;
#   it is the only place Ardour looks for LV2s.
# Ardour is driven by clicks at the places its 7.3 layout puts the mixer button and the strip's
# first plug-in on a 1920 x 1200 screen: a measurement, not a test for CI.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)

source "$scripts/ardour-lv2-folder.sh"
work=$(realpath -m "${2:-$(mktemp -d)}")
rm -rf "$work"
mkdir -p "$work/home/.config/ardour7"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# A home Ardour has run in before (no first-run wizard), whose last engine was JACK: with a JACK
# server running, Ardour then connects to it without showing its Audio/MIDI Setup.
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="48000"
               buffer-size="512" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output=""
               active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

cat > "$work/session.lua" <<'EOF'
assert(create_session(os.getenv("SESSION_DIR"), "window", 48000), "cannot create the session")
local bus = Session:new_audio_track(2, 2, nil, 1, "Master bus", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true):front()
local plugin = ARDOUR.LuaAPI.new_plugin(Session, os.getenv("PLUGIN_URI"), ARDOUR.PluginType.LV2, "")
assert(not plugin:isnil(), "Ardour finds no LV2 " .. os.getenv("PLUGIN_URI"))
assert(bus:add_processor_by_index(plugin, 0, nil, true) == 0, "cannot add the plug-in")
Session:save_state("", false, false, false, false, false)
close_session()
EOF
source "$scripts/../tests/window/lv2-host-window.sh"
SESSION_DIR=$work/session PLUGIN_URI=$lv2_uri ardour7-lua "$work/session.lua" > "$work/session.log" 2>&1 ||
    { cat "$work/session.log" >&2; exit 1; }

xvfb-run --auto-servernum --server-args="-screen 0 1920x1200x24" bash -c '
    set -euo pipefail
    source "$1"
    cd "$2"
    start_jack
    ardour -n -a session/window.ardour > ardour.log 2>&1 &
    ardour_pid=$!
    trap "kill $ardour_pid $jack_pid 2> /dev/null || true" EXIT
    main=$(timeout 60 xdotool search --sync --onlyvisible --name "^window - Ardour\$" | head -n 1) ||
        fail "Ardour opened no session window: $(tail -n 5 ardour.log)"
    sleep 3 # the session finishes loading
    read -r x y width < <(xdotool getwindowgeometry --shell "$main" | awk -F= "/^X=/ {x=\$2} /^Y=/ {y=\$2} /^WIDTH=/ {w=\$2} END {print x, y, w}")
    xdotool mousemove $((x + width - 23)) $((y + 72)) click 1 # the Mix button
    sleep 2
    xdotool mousemove $((x + 332)) $((y + 206)) click --repeat 2 --delay 80 1 # the strip'"'"'s first plug-in
    top=$(timeout 20 xdotool search --sync --onlyvisible --name "Corvane Mastering Tape Saturator \\(by Halvek\\) \\[LV2\\]\$" | head -n 1) || {
        shot "$main" mixer; fail "no plug-in window after a double-click on the strip'"'"'s plug-in (see mixer.png)"; }
    echo "Ardour opened \"$(xdotool getwindowname "$top")\""
    expect_opened_and_following "$top"

    # Reported, not required: the plug-in asking for a size of its own, and a host size of another aspect.
    # DX DY NAME
    report_drag() {
        drag_corner "$1" "$2"
        shot "$top" "$3"
        echo "after a drag of the plug-in'"'"'s corner by $1, $2: the plug-in'"'"'s X window $(size_of "$plugin"), Ardour'"'"'s window $(size_of "$top") ($3.png)"
    }
    report_drag 200 100 corner-dragged-out
    report_drag -400 -200 corner-dragged-in
    # WIDTH HEIGHT NAME: Ardour'"'"'s window given room for a plug-in of WIDTH x HEIGHT.
    report_host_size() {
        xdotool windowsize "$top" "$1" $(($2 + host_bar))
        sleep 1.5
        shot "$top" "$3"
        echo "Ardour'"'"'s window made $(size_of "$top") for ${1}x$2: the plug-in'"'"'s X window $(size_of "$plugin") ($3.png)"
    }
    report_host_size 1296 475 wider-aspect
    report_host_size 1296 900 taller-aspect
    echo "screenshots in $2"
' ardour-window "$scripts/../tests/window/lv2-host-window.sh" "$work"
