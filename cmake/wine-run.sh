#!/usr/bin/env bash
# Runs a Windows program under Debian's wine64 (not on PATH) in the prefix WINEPREFIX, which is made
# on first use: headless if DISPLAY is unset then, for that display otherwise. Used as the
# cross-build's CMAKE_CROSSCOMPILING_EMULATOR and by the Windows test scripts. Exits with the
# program's status.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix to use}"
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko, which Wine would offer to download, and no menu entries on this desktop for the
# shortcuts Windows programs make.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}
wine=/usr/lib/wine/wine64

# Test programs start side by side (ctest -j): one of them makes the prefix, the others wait.
mkdir -p "$WINEPREFIX"
{
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        "$wine" wineboot -i > /dev/null 2>&1
        # Headless, Wine's null graphics driver must be named: left to fail to reach X, Wine loses
        # messages posted to a window from other threads, and JUCE's message loop with them.
        if [ -z "${DISPLAY:-}" ]; then
            "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f > /dev/null 2>&1
        fi
        /usr/lib/wine/wineserver -w
    fi
} 9> "$WINEPREFIX.lock"

exec "$wine" "$@"
