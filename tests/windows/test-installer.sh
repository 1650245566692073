#!/usr/bin/env bash
# The installer as a studio's deployment script runs it, under Wine in a prefix of its own: a silent
# install puts every file where Windows hosts look and registers the uninstaller; the validator passes
# the installed bundle; an install over an older version replaces it; a silent uninstall leaves the
# machine as it was, the user's own presets included.
# Usage: tests/windows/test-installer.sh WORK_DIR INSTALLER BUNDLE PRESETS_DIR STANDALONE_EXE LICENSE VALIDATOR
set -euo pipefail

work=$1 installer=$2 bundle=$3 presets=$4 standalone=$5 licence=$6 validator=$7
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../cmake/wine-run.sh

rm -rf "$work"
mkdir -p "$work/home"
export HOME=$work/home WINEPREFIX=$work/prefix
unset DISPLAY

run() { "$wine_run" "$@"; }
# The installer and the uninstaller return before their work is done; wait for every process to end.
settle() { /usr/lib/wine/wineserver -w; }
fail() { echo "FAIL: $*"; exit 1; }

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvane Mastering Tape Saturator'
drive=$WINEPREFIX/drive_c
installed_bundle="$drive/Program Files/Common Files/VST3/Corvane Mastering Tape Saturator.vst3"
installed_presets="$drive/ProgramData/VST3 Presets/Halvek/Corvane Mastering Tape Saturator"
app_dir="$drive/Program Files/Halvek/Corvane Mastering Tape Saturator"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Corvane Mastering Tape Saturator.lnk"

# Every file and folder of the machine outside Windows' own folder and the temporary files.
snapshot() { (cd "$drive" && find . -path ./windows -prune -o -ipath '*/temp' -prune -o -print | sort); }

check_installed() {
    diff -r "$bundle" "$installed_bundle" || fail "the installed VST3 bundle differs from the built one"
    diff -r "$presets" "$installed_presets" || fail "the installed factory presets differ from the built ones"
    cmp "$standalone" "$app_dir/Corvane Mastering Tape Saturator.exe" || fail "the installed app differs from the built one"
    cmp "$licence" "$app_dir/LICENSE.txt" || fail "the licence is not installed"
    [ -f "$app_dir/Uninstall.exe" ] || fail "no uninstaller"
    [ -f "$shortcut" ] || fail "no Start-menu entry"
    run reg query "$key" /v UninstallString | grep -q 'Uninstall.exe' || fail "no uninstaller in the list of programs"
    run reg query "$key" /v DisplayVersion | grep -q "$1" || fail "the list of programs does not show version $1"
}

run cmd /c exit 0
settle

# Presets the user saved, where Windows hosts save them: the uninstaller must leave them alone.
documents=$(find "$drive/users" -mindepth 2 -maxdepth 2 -name Documents ! -path '*/Public/*' | head -n 1)
[ -n "$documents" ] || fail "the prefix has no Documents folder"
user_presets="$documents/VST3 Presets/Halvek/Corvane Mastering Tape Saturator"
mkdir -p "$user_presets"
echo "a user's own preset" > "$user_presets/My Master.vstpreset"
before=$(snapshot)

run "$installer" /S
settle
check_installed 1.0.0
echo "installed: $(find "$installed_presets" -name '*.vstpreset' | wc -l) presets, the bundle, the app, the Start-menu entry, the uninstall key"

"$here/validate-vst3.sh" "$installed_bundle" "$installed_presets" "$wine_run" "$validator"

# An older version in place: a file the new bundle does not have, and its version in the list.
echo "from an older version" > "$installed_bundle/Contents/Resources-0.9.txt"
run reg add "$key" /v DisplayVersion /d 0.9.0 /f > /dev/null
run "$installer" /S
settle
[ ! -e "$installed_bundle/Contents/Resources-0.9.txt" ] || fail "an install over an older version kept its files"
check_installed 1.0.0
echo "an install over version 0.9.0 replaced it"

run "$app_dir/Uninstall.exe" /S
settle
if run reg query "$key" > /dev/null 2>&1; then
    fail "the uninstall key is still there"
fi
diff <(echo "$before") <(snapshot) || fail "the uninstaller left these behind (>) or took these away (<)"
[ "$(cat "$user_presets/My Master.vstpreset")" = "a user's own preset" ] || fail "the user's preset was changed"
echo "uninstalled: nothing left, the user's presets kept"
