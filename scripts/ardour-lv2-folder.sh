# Sourced by the scripts that measure the plug-in in Ardour, with their own arguments: checks that
# the first names a folder holding the plug-in's bundle, installs Ardour's packages, and exports
# LV2_PATH as that folder alone, so no other copy of the plug-in stands in.
if [ $# -lt 1 ] || [ ! -f "$1/Corvane Mastering Tape Saturator.lv2/manifest.ttl" ]; then
    echo "usage: $0 LV2_FOLDER [WORK_DIR] (LV2_FOLDER holds the plug-in's .lv2 bundle)" >&2
    exit 2
fi
"$scripts/install-packages.sh" "$scripts/packages-ardour.txt"
LV2_PATH=$(cd "$1" && pwd)
export LV2_PATH
