#!/usr/bin/env bash
# Builds the Debian package from the tree that scripts/test.sh has built and checks it with lintian,
# then installs it and checks what hosts, the shell and the desktop find, purges it and checks that
# none of its files is left. The install part is skipped when not root, and when the package is
# already on the machine: it is not this test's to replace or remove.
# Usage: scripts/test-package.sh [BUILD_DIR=build/release]
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build/release}
# The build's output goes on to stderr through the inherited descriptor: reopening /dev/stderr would
# truncate a log file that it is redirected to.
deb=$(scripts/package.sh --reuse "$tree" | tee >(cat >&2) | tail -n 1)
name=$(dpkg-deb --field "$deb" Package)
version=$(dpkg-deb --field "$deb" Version)

if [[ $(id -u) -ne 0 ]]; then
    echo "package test: built and lintian clean; install checks skipped: they need root"
    exit 0
fi

state=$(dpkg-query --show --showformat='${db:Status-Status} ${Version}' "$name" 2>/dev/null || true)
if [[ -n "$state" && "$state" != not-installed* ]]; then
    echo "package test: built and lintian clean; install checks skipped: $name is already here ($state)"
    exit 0
fi

failures=0
check() {
    local what=$1; shift
    if "$@"; then echo "ok:   $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

# From here on the package is the test's own: never leave it behind, even when a step fails.
trap 'apt-get purge -y -qq "$name" > /dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb"
mapfile -t files < <(dpkg-query --listfiles "$name")

owned() { printf '%s\n' "${files[@]}" | grep -E "$1" | head -n 1; }
vst3=$(owned '^/usr/lib/vst3/[^/]+\.vst3$')
lv2=$(owned '^/usr/lib/lv2/[^/]+\.lv2$')
desktop=$(owned '^/usr/share/applications/.+\.desktop$')
vst3_presets="/usr/share/vst3/presets/Halvek/Corvane Mastering Tape Saturator"
uri=$(sed -n 's/^set(CORVANE_LV2_URI "\(.*\)")$/\1/p' CMakeLists.txt)

check "lv2ls finds $uri in /usr/lib/lv2" bash -c 'LV2_PATH=/usr/lib/lv2 lv2ls | grep -qxF "$1"' lv2ls "$uri"
check "lv2_validate finds no error in $lv2" bash -c 'cd "$1" && lv2_validate ./*.ttl 2>&1 | grep -q "^Found 0 errors"' lv2_validate "$lv2"
# One preset file per preset of the bank, owned by the package.
check "the package installs one .vstpreset per preset in $vst3_presets" bash -c \
    'diff <("$2" presets | sed "s/  .*//" | sort) <(printf "%s\n" "${@:3}" | sed -n "s|^$1/\(.*\)\.vstpreset$|\1|p" | sort)' \
    diff "$vst3_presets" "$tree/bin/corvane-render" "${files[@]}"

# The test host loads the VST3 from its bundle and the LV2 by its URI, and compares their audio with
# the processor's, sample for sample; it applies each installed LV2 preset and .vstpreset.
host_home=$(mktemp -d)
check "the console host loads and plays the installed VST3 and LV2" \
    env HOME="$host_home" "$tree/tests/hosted/CorvaneTestHost_artefacts/Release/CorvaneTestHost" --gtest_brief=1 \
        --vst3 "$vst3" --lv2 "$lv2" --lv2-uri "$uri" --reference "$tree/tests/hosted/reference.bin" \
        --vst3-presets "$vst3_presets"
rm -rf "$host_home"

check "corvane-render runs from PATH and reports $version" \
    bash -c '[[ $(command -v corvane-render) == /usr/bin/corvane-render && $(corvane-render --version) == "corvane-render $1" ]]' \
        version "${version%%-*}"
check "man finds corvane-render(1)" man -w corvane-render
check "$desktop is valid" desktop-file-validate "$desktop"

entry() { sed -n "s/^$1=//p" "$desktop"; }
check "the desktop entry's command is installed" test -x "/usr/bin/$(entry Exec)"
check "the desktop entry's icon is installed" test -f "/usr/share/icons/hicolor/256x256/apps/$(entry Icon).png"

apt-get purge -y -qq "$name" > /dev/null
trap - EXIT

# A folder may stay only if another package owns it.
leftovers=()
for path in "${files[@]}"; do
    if [[ -e "$path" && ( ! -d "$path" || -z "$(ls -A "$path")" ) ]] && ! dpkg-query --search "$path" > /dev/null 2>&1; then
        leftovers+=("$path")
    fi
done
check "purge leaves none of its files" test ${#leftovers[@]} -eq 0
printf 'left over: %s\n' "${leftovers[@]}" | grep -v '^left over: $' || true

echo "package test: $failures failed"
[[ $failures -eq 0 ]]
