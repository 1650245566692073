#!/usr/bin/env bash
# Measures the plug-in's automation in Ardour 7 (headless, Debian's ardour7-lua and ardour7-export):
# an Output fade from 0 to -24 dB over 5 s on a 1 kHz sine (against the same session left at 0 dB)
# and on a steady signal, then Color N -> R -> S -> O and Oversample OFF -> 2x ... 16x on a
# 100 Hz sine, each a lane in Play, exported at 48 kHz as 32-bit float.
# Usage: scripts/ardour-automation.sh LV2_FOLDER [WORK_DIR]
#   LV2_FOLDER holds the bundle, e.g. build/release/CorvaneMasteringTapeSaturator_artefacts/Release/LV2;
#   it is the only place Ardour looks for LV2s, so no other copy of the plug-in stands in.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)

source "$scripts/ardour-lv2-folder.sh"
work=${2:-$(mktemp -d)}
mkdir -p "$work"
# Debian's python, which Debian's numpy is for.
measure() { /usr/bin/python3 "$scripts/ardour-automation.py" "$@"; }

# NAME SIGNAL SECONDS LANE POINTS [STEPPED]: a session, exported to WORK_DIR/NAME.wav
session() {
    local name=$1
    rm -rf "${work:?}/$name"
    measure signal "$work/$name-input.wav" "$2" "$3"
    SESSION_DIR=$work/$name SESSION_NAME=$name SOURCE_WAV=$work/$name-input.wav LENGTH=$3 LANE=$4 POINTS=$5 \
        STEPPED=${6:-0} ardour7-lua "$scripts/ardour-automation.lua" > "$work/$name-lua.log" 2>&1 ||
        { cat "$work/$name-lua.log" >&2; exit 1; }
    # ardour7-export 7.3 now and then aborts (munmap_chunk(): invalid pointer): once more, then give up.
    ardour7-export -b float -o "$work/$name.wav" "$work/$name" "$name" > "$work/$name-export.log" 2>&1 ||
        ardour7-export -b float -o "$work/$name.wav" "$work/$name" "$name" > "$work/$name-export.log" 2>&1 ||
        { cat "$work/$name-export.log" >&2; exit 1; }
}

session fade sine1k 6.5 output "0.5:0,5.5:-24"
session reference sine1k 6.5 output ""
session steady steady 6.5 output "0.5:0,5.5:-24"
session color sine100 4.5 color "0:0,1:1,2:2,3:3" 1
session oversample sine100 5.5 oversample "0:0,1:1,2:2,3:3,4:4" 1

# Both tools start Ardour's dummy backend at its defaults; a stepping gain shows the cycle in the export.
echo "Ardour's cycle: $(grep -m1 'block size' "$work/fade-lua.log" | cut -d' ' -f3) samples at 48 kHz; plug-in from $LV2_PATH"
echo "Output fade, 1 kHz sine over the 0 dB export: $(measure fade "$work/fade.wav" "$work/reference.wav")"
echo "Output fade, steady signal: $(measure steady "$work/steady.wav")"
echo "Color N -> R -> S -> O: $(measure jumps "$work/color.wav" 1,2,3)"
echo "Oversample OFF -> 2x ... 16x: $(measure jumps "$work/oversample.wav" 1,2,3,4)"
echo "(anywhere: with Ardour's own shift when it realigns the track to a new latency, some time after the switch)"
