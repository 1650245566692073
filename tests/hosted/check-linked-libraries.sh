#!/usr/bin/env bash
# Fails, naming it, on any shared library that one of the given plug-in binaries needs beyond a
# short list. Linux (ELF): the C and C++ runtimes, libm, libgcc_s, zlib, and the font and image
# libraries JUCE's graphics use; audio file codecs belong to the offline renderer alone. Windows (PE):
# Windows' own DLLs only, so no libstdc++, libgcc or winpthread DLL must travel with the binary.
# Usage: tests/hosted/check-linked-libraries.sh BINARY...
set -euo pipefail

elf_allowed='^(libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|ld-linux-[a-z0-9_-]+\.so\.[0-9]|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|libz\.so\.1|libfreetype\.so\.6|libfontconfig\.so\.1|libpng16\.so\.16|libjpeg\.so\.62)$'
# Those JUCE and the MinGW runtime use; msvcrt.dll is the system's C runtime.
pe_allowed='^(advapi32|bcrypt|comctl32|comdlg32|crypt32|d2d1|d3d11|dwmapi|dwrite|dxgi|gdi32|imm32|iphlpapi|kernel32|mpr|msvcrt|netapi32|ole32|oleaut32|opengl32|rpcrt4|setupapi|shell32|shlwapi|user32|userenv|uxtheme|version|winmm|winspool\.drv|wininet|ws2_32|wsock32)\.dll$'

status=0
for binary in "$@"; do
    if [[ $(head -c 2 "$binary") == MZ ]]; then
        needed=$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
        allowed=$pe_allowed
    else
        needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
        allowed=$elf_allowed
    fi
    if [[ -z "$needed" ]]; then
        echo "$binary: no shared libraries listed; is it a dynamically linked ELF or PE file?"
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
