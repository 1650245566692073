#!/usr/bin/env bash
# Fails, naming it, on any shared library that one of the given plug-in binaries needs beyond a
# short list: the C and C++ runtimes, libm, libgcc_s, zlib, and the font and image libraries
# JUCE's graphics use. Audio file codecs belong to the offline renderer alone.
# Usage: tests/check-linked-libraries.sh BINARY...
set -euo pipefail

allowed='^(libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|ld-linux-[a-z0-9_-]+\.so\.[0-9]|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|libz\.so\.1|libfreetype\.so\.6|libfontconfig\.so\.1|libpng16\.so\.16|libjpeg\.so\.62)$'

status=0
for binary in "$@"; do
    needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    if [[ -z "$needed" ]]; then
        echo "$binary: no NEEDED entries; is it a dynamically linked ELF file?"
        status=1
    fi
    for library in $needed; do
        if ! grep -Eq "$allowed" <<< "$library"; then
            echo "$binary needs $library, which a plug-in must not link"
            status=1
        fi
    done
    echo "$binary: $(echo $needed)"
done
exit $status
