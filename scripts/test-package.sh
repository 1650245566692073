#!/usr/bin/env bash
# Builds the Debian package from the tree that scripts/test.sh has built and checks it with lintian,
# then installs it into a dpkg root of its own (a temporary folder, never the system: a copy the
# user installed is not touched) and checks what hosts, the shell and the desktop find there, purges
# it and checks that none of its files is left. Without root, dpkg runs under fakeroot.
# Usage: scripts/test-package.sh [BUILD_DIR=build/release]
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build/release}
# The build's output goes on to stderr through the inherited descriptor: reopening /dev/stderr would
# truncate a log file that it is redirected to.
deb=$(scripts/package.sh --reuse "$tree" | tee >(cat >&2) | tail -n 1)
name=$(dpkg-deb --field "$deb" Package)
version=$(dpkg-deb --field "$deb" Version)

# The package's dependencies are the build's, already on this machine; the root holds only the package.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(fakeroot)
in_root() { "${as_root[@]}" dpkg --root="$root" --log=/dev/null --force-depends --force-not-root "$@"; }

failures=0
check() {
    local what=$1; shift
    if "$@"; then echo "ok:   $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

# dpkg warns of the dependencies that the root lacks: its words matter only when it fails.
if ! said=$(in_root --install "$deb" 2>&1); then
    echo "$said" >&2
    exit 1
fi
mapfile -t files < <(dpkg-query --admindir="$root/var/lib/dpkg" --listfiles "$name")

# Where the package puts them, then the same place in the root.
owned() { printf '%s\n' "${files[@]}" | grep -E "$1" | head -n 1; }
vst3=$root$(owned '^/usr/lib/vst3/[^/]+\.vst3$')
lv2=$root$(owned '^/usr/lib/lv2/[^/]+\.lv2$')
desktop=$root$(owned '^/usr/share/applications/.+\.desktop$')
vst3_presets="$root/usr/share/vst3/presets/Halvek/Corvane Mastering Tape Saturator"
clap_args=()
if [[ -f "$tree/CorvaneMasteringTapeSaturator_artefacts/Release/CLAP/Corvane Mastering Tape Saturator.clap" ]]; then
    clap=$root$(owned '^/usr/lib/clap/[^/]+\.clap$')
    check "the package installs the CLAP in /usr/lib/clap" test -f "$clap"
    clap_args=(--clap "$clap")
fi
uri=$(sed -n 's/^set(CORVANE_LV2_URI "\(.*\)")$/\1/p' CMakeLists.txt)

check "lv2ls finds $uri in /usr/lib/lv2" bash -c 'LV2_PATH=$2/usr/lib/lv2 lv2ls | grep -qxF "$1"' lv2ls "$uri" "$root"
check "lv2_validate finds no error in ${lv2#"$root"}" bash -c 'cd "$1" && lv2_validate ./*.ttl 2>&1 | grep -q "^Found 0 errors"' lv2_validate "$lv2"
# One preset file per preset of the bank, owned by the package (the user's own follow the bank).
check "the package installs one .vstpreset per preset in ${vst3_presets#"$root"}" bash -c \
    'diff <("$2" presets | sed "/^User presets/,\$d" | grep "^[^ ]" | sort) <(printf "%s\n" "${@:3}" | sed -n "s|^$1/\(.*\)\.vstpreset$|\1|p" | sort)' \
    diff "${vst3_presets#"$root"}" "$tree/bin/corvane-render" "${files[@]}"

# The test host loads the VST3 from its bundle, the LV2 by its URI and the CLAP from its file, and
# compares their audio with the processor's, sample for sample; it applies each installed LV2
# preset and .vstpreset.
host_home=$(mktemp -d)
check "the console host loads and plays the installed VST3 and LV2" \
    env HOME="$host_home" "$tree/tests/hosted/CorvaneTestHost_artefacts/Release/CorvaneTestHost" --gtest_brief=1 \
        --vst3 "$vst3" --lv2 "$lv2" --lv2-uri "$uri" --reference "$tree/tests/hosted/reference.bin" \
        --vst3-presets "$vst3_presets" "${clap_args[@]}"
rm -rf "$host_home"

check "corvane-render runs from PATH and reports $version" \
    env PATH="$root/usr/bin:$PATH" bash -c '[[ $(command -v corvane-render) == "$2/usr/bin/corvane-render" && $(corvane-render --version) == "corvane-render $1" ]]' \
        version "${version%%-*}" "$root"
check "man finds corvane-render(1)" \
    bash -c '[[ $(MANPATH=$1/usr/share/man man -w corvane-render) == "$1"/usr/share/man/man1/corvane-render.1* ]]' man "$root"
check "man corvane-render fits 80 columns" \
    bash -c '! MANWIDTH=80 man -l "$1"/usr/share/man/man1/corvane-render.1* 2> /dev/null | awk "length > 80 { found = 1 } END { exit ! found }"' \
        man "$root"

# The documents as the source has them, uncompressed, so that their names and links hold, and their
# pictures (which dh_strip_nondeterminism rewrites).
docs=$root/usr/share/doc/$name
check "the documents and their pictures are in ${docs#"$root"}" bash -c '
    for page in README.md docs/*.md; do cmp -s "$page" "$1/$page" || { echo "not installed: $page"; exit 1; }; done
    for picture in docs/*.png docs/plots/*.png; do [[ -s $1/$picture ]] || { echo "not installed: $picture"; exit 1; }; done' \
    docs "$docs"
# Every document the help and the man pages name: a path under the documents' folder, docs/NAME.md
# or a bare NAME.md, which is one of docs/.
named_documents() {
    { env PATH="$root/usr/bin:$PATH" corvane-render --help-all; zcat "$root"/usr/share/man/man1/*.gz | sed 's/\\-/-/g'; } \
        | grep -oE "/usr/share/doc/$name/[^ ,:;)]*|[A-Za-z/-]+\.md" | sort -u
}
check "what --help and the man pages point to is installed" bash -c '
    named=$(cat)
    [[ -n $named ]] || { echo "the help and the man pages name no document"; exit 1; }
    for named in $named; do
        case $named in
            /*) where=$1$named ;;
            */*) where=$2/$named ;;
            README.md) where=$2/README.md ;;
            *) where=$2/docs/$named ;;
        esac
        [[ -e $where ]] || { echo "named but not installed: $named"; exit 1; }
    done' named "$root" "$docs" < <(named_documents)
check "${desktop#"$root"} is valid" desktop-file-validate "$desktop"

entry() { sed -n "s/^$1=//p" "$desktop"; }
check "the desktop entry's command is installed" test -x "$root/usr/bin/$(entry Exec)"
check "the desktop entry's icon is installed" test -f "$root/usr/share/icons/hicolor/256x256/apps/$(entry Icon).png"

in_root --purge "$name" > /dev/null

# Nothing else owns anything in the root: every file and folder of the package must be gone.
leftovers=()
for path in "${files[@]}"; do
    if [[ -e "$root$path" && ( ! -d "$root$path" || -z "$(ls -A "$root$path")" ) ]]; then
        leftovers+=("$path")
    fi
done
check "purge leaves none of its files" test ${#leftovers[@]} -eq 0
printf 'left over: %s\n' "${leftovers[@]}" | grep -v '^left over: $' || true

echo "package test: $failures failed"
[[ $failures -eq 0 ]]
