#!/usr/bin/env bash
# Fails when debian/control's Build-Depends and the package lists in scripts/ disagree: every package
# that a plain build needs must be a build dependency, and every build dependency must be in a list.
set -euo pipefail
cd "$(dirname "$0")/.."

names() { grep -v -e '^#' -e '^$' "$@" | sort -u; }

# build-essential is implied by Debian; debhelper-compat is provided by debhelper.
build_list=$(names scripts/packages-build.txt | grep -vx build-essential)
package_list=$(names scripts/packages-package.txt)
build_depends=$(perl -MDpkg::Control::Info -MDpkg::Deps -e '
    my $source = Dpkg::Control::Info->new("debian/control")->get_source();
    deps_iterate(deps_parse($source->{"Build-Depends"}, build_dep => 1),
                 sub { print $_[0]->{package} =~ s/^debhelper-compat$/debhelper/r, "\n"; 1 });' | sort -u)

missing=$(comm -23 <(echo "$build_list") <(echo "$build_depends"))
unlisted=$(comm -23 <(echo "$build_depends") <(sort -u <(echo "$build_list") <(echo "$package_list")))

[[ -z "$missing" ]] || echo "debian/control: Build-Depends lacks what scripts/packages-build.txt lists:" $missing >&2
[[ -z "$unlisted" ]] || echo "debian/control: Build-Depends has what no list in scripts/ has:" $unlisted >&2
[[ -z "$missing" && -z "$unlisted" ]]
