#!/usr/bin/env bash
# The installer as a studio's deployment script runs it, under Wine in a prefix of its own: a silent
# install puts every file where Windows hosts look and registers the uninstaller; the validator passes
# the installed bundle; an upgrade while a program holds the plug-in loaded fails and changes nothing;
# an install over an older version replaces it; a newer version is not replaced; a silent uninstall
# leaves the machine as it was, the user's own presets included, also after an install elsewhere.
# Usage: tests/windows/test-installer.sh WORK_DIR INSTALLER BUNDLE PRESETS_DIR STANDALONE_EXE LICENSE VALIDATOR HOLD_LIBRARY_EXE [CLAP]
set -euo pipefail

work=$1 installer=$2 bundle=$3 presets=$4 standalone=$5 licence=$6 validator=$7 hold_library=$8 clap=${9:-}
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
installed_clap="$drive/Program Files/Common Files/CLAP/Corvane Mastering Tape Saturator.clap"
app_dir="$drive/Program Files/Halvek/Corvane Mastering Tape Saturator"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Corvane Mastering Tape Saturator.lnk"

# Every file and folder of the machine outside Windows' own folder and the temporary files; with
# each file's checksum, and the uninstall key, for an install that must change nothing.
snapshot() { (cd "$drive" && find . -path ./windows -prune -o -ipath '*/temp' -prune -o -print | sort); }
full_snapshot() {
    (cd "$drive" && find . -path ./windows -prune -o -ipath '*/temp' -prune -o -type f -print0 | sort -z | xargs -0 md5sum)
    run reg query "$key"
}

# Runs the installer silently with the arguments given, expecting it to refuse with the status given
# and a line on its standard error that matches the pattern given, having changed nothing.
expect_refusal() {
    local status=$1 pattern=$2 before_refusal
    shift 2
    before_refusal=$(full_snapshot)
    local got=0
    run "$installer" /S "$@" 2> "$work/setup.err" || got=$?
    [ "$got" = "$status" ] || fail "the installer exited with $got, not $status: $(cat "$work/setup.err")"
    grep -q "$pattern" "$work/setup.err" || fail "the installer did not say why: $(cat "$work/setup.err")"
    diff <(echo "$before_refusal") <(full_snapshot) || fail "the refused install changed these (> after)"
    echo "refused, with status $status, changing nothing: $(tr -d '\r' < "$work/setup.err" | tr '\n' ' ')"
}

check_installed() {
    diff -r "$bundle" "$installed_bundle" || fail "the installed VST3 bundle differs from the built one"
    diff -r "$presets" "$installed_presets" || fail "the installed factory presets differ from the built ones"
    [ -z "$clap" ] || cmp "$clap" "$installed_clap" || fail "the installed CLAP differs from the built one"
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
echo "installed: $(find "$installed_presets" -name '*.vstpreset' | wc -l) presets, the bundle, ${clap:+the CLAP, }the app, the Start-menu entry, the uninstall key"

"$here/validate-vst3.sh" "$installed_bundle" "$installed_presets" "$wine_run" "$validator"

size=$(run reg query "$key" /v EstimatedSize 2> /dev/null | sed -n 's/.*REG_DWORD[[:space:]]*0x\([0-9a-f]*\).*/\1/p' || true)
installed_kib=$(du -skc "$installed_bundle" "$installed_presets" "$app_dir" ${clap:+"$installed_clap"} | tail -n 1 | cut -f 1)
# Within a tenth of what the files take on disk (blocks round up).
if [ -z "$size" ] || ! awk -v s=$((16#$size)) -v d="$installed_kib" 'BEGIN { exit !(s > 0.9 * d && s < 1.1 * d) }'; then
    fail "the list of programs shows a size of ${size:-no} KiB for $installed_kib KiB installed"
fi
run reg query "$key" /v URLInfoAbout | grep -q 'https://' || fail "the list of programs shows no web page"
echo "the list of programs shows $((16#$size)) KiB ($installed_kib KiB on disk) and the web page"

# An older version in place: a file the new bundle does not have, and its version in the list.
echo "from an older version" > "$installed_bundle/Contents/Resources-0.9.txt"
run reg add "$key" /v DisplayVersion /d 0.9.0 /f > /dev/null

# A host has the plug-in open: the upgrade must not start, or it would leave the old DLL and report
# the new version, or remove the old version and then fail.
dll='C:\Program Files\Common Files\VST3\Corvane Mastering Tape Saturator.vst3\Contents\x86_64-win\Corvane Mastering Tape Saturator.vst3'
mkfifo "$work/hold"
run "$hold_library" "$dll" < "$work/hold" > "$work/hold.log" 2>&1 &
holder=$!
exec 3> "$work/hold"
for _ in $(seq 100); do
    grep -q loaded "$work/hold.log" && break
    kill -0 $holder 2> /dev/null || fail "the holding program ended: $(cat "$work/hold.log")"
    sleep 0.1
done
grep -q loaded "$work/hold.log" || fail "the holding program did not load the plug-in"
expect_refusal 4 'Corvane Mastering Tape Saturator.vst3: in use by corvane_hold_library.exe'
exec 3>&-
wait $holder || fail "the holding program failed"
settle

status=0
run "$installer" /S 2> "$work/setup.err" || status=$?
settle
[ "$status" = 0 ] || fail "the upgrade once the plug-in was let go exited with $status: $(cat "$work/setup.err")"
[ ! -e "$installed_bundle/Contents/Resources-0.9.txt" ] || fail "an install over an older version kept its files"
check_installed 1.0.0
echo "an install over version 0.9.0 replaced it"

run reg add "$key" /v DisplayVersion /d 1.10.0 /f > /dev/null
expect_refusal 3 'version 1.10.0 is installed, newer than this one'
run reg add "$key" /v DisplayVersion /d 1.0.0 /f > /dev/null

run "$app_dir/Uninstall.exe" /S
settle
if run reg query "$key" > /dev/null 2>&1; then
    fail "the uninstall key is still there"
fi
diff <(echo "$before") <(snapshot) || fail "the uninstaller left these behind (>) or took these away (<)"
[ "$(cat "$user_presets/My Master.vstpreset")" = "a user's own preset" ] || fail "the user's preset was changed"
echo "uninstalled: nothing left, the user's presets kept"

# Installed elsewhere, then again where it belongs: the first folder goes, and its parent with it.
run "$installer" /S '/D=C:\Plug-ins\Corvane'
settle
[ -f "$drive/Plug-ins/Corvane/Uninstall.exe" ] || fail "nothing was installed in the folder given by /D="
run "$installer" /S
settle
check_installed 1.0.0
[ ! -e "$drive/Plug-ins" ] || fail "a reinstall in the default folder left $(cd "$drive" && find Plug-ins)"
run "$app_dir/Uninstall.exe" /S
settle
diff <(echo "$before") <(snapshot) || fail "after an install elsewhere, the uninstaller left these behind (>) or took these away (<)"
echo "installed in another folder, then in the default one: the other folder is gone, and nothing left after uninstalling"
