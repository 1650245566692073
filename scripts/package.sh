#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage and debhelper, checks it with lintian and prints
# the .deb's path as the last line. The package and its build records go to build/deb.
# Usage: scripts/package.sh [--reuse BUILD_DIR]
#   --reuse packages a tree that scripts/test.sh has already configured and built, instead of
#   compiling the plug-in again with Debian's build flags in a tree of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

built_tree=
case "${1:-}" in
    "") ;;
    --reuse) built_tree=${2:?"--reuse needs a build directory"} ;;
    *) echo "usage: scripts/package.sh [--reuse BUILD_DIR]" >&2; exit 2 ;;
esac

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-package.txt
scripts/check-build-depends.sh

name=$(dpkg-parsechangelog -SSource)
version=$(dpkg-parsechangelog -SVersion)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
out="$PWD/build/deb"
rm -rf "$out"
mkdir -p "$out"

CORVANE_BUILT_TREE="$built_tree" CORVANE_DEB_DIR="$out" dpkg-buildpackage -b -us -uc -j"$(nproc)" \
    --buildinfo-option=-u"$out" --buildinfo-file="$out/${name}_${version}_${arch}.buildinfo" \
    --changes-option=-u"$out" --changes-file="$out/${name}_${version}_${arch}.changes"

lintian --fail-on error,warning "$out/${name}_${version}_${arch}.changes"

deb="$out/${name}_${version}_${arch}.deb"
install="apt install $deb"
[[ $(id -u) -eq 0 ]] || install="sudo $install"
echo
echo "Debian package, lintian clean (install with: $install):"
echo "$deb"
