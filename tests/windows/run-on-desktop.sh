#!/usr/bin/env bash
# Runs a Windows test program on the windows platform, on a virtual X display of its own, in the
# Wine prefix PREFIX (made on first use; its user folders real folders, never links to the Linux
# home, and Arial, Times New Roman and Courier New replaced by their Liberation fonts).
# Usage: tests/windows/run-on-desktop.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
prefix=$(realpath -m "$1")
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
wine=$(command -v wine64 2>/dev/null || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver)
trap '"$wineserver" -k 2>/dev/null || true' EXIT
(
    flock 9
    if [ ! -e "$prefix/.ready" ]; then
        rm -rf "$prefix"
        "$wine" wineboot -i </dev/null >/dev/null 2>&1
        "$wineserver" -w
        for link in "$prefix/drive_c/users/$(id -un)"/*; do
            if [ -L "$link" ]; then
                rm "$link"
                mkdir "$link"
            fi
        done
        for pair in "Arial=Liberation Sans" "Times New Roman=Liberation Serif" \
                    "Courier New=Liberation Mono"; do
            "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" \
                /d "${pair#*=}" /f </dev/null >/dev/null 2>&1
        done
        "$wineserver" -w
        touch "$prefix/.ready"
    fi
) 9>"$prefix.lock"
# Spanish desktop, as a teacher's; the program's report comes on its output streams.
LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8 xvfb-run -a -s "-screen 0 1024x768x24" "$wine" "$@" </dev/null
