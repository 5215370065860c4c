#!/usr/bin/env bash
# Takes pictures of the screens on a virtual X display, with the sample program folder: the start
# screen (also under the pointer), the group selection, the test screen before and after "Inicio",
# an answer list with the focus, the exit question, the test by the keyboard (a page down, the focus
# frame on the document button), and a test of two groups (the selection with its parts, the test
# built). The program takes the pictures of its own windows, and one of the whole screen with the
# test screen's title bar, under openbox on Xvfb. Spanish desktop, so the message box says "Sí" and
# "No".
#
#   tools/screenshots.sh [FOLDER]     pictures into FOLDER (default build/screenshots/pictures)
#   BUILD=DIR JOBS=N                  the build folder (an existing one keeps its settings; a new
#                                     one builds in Release) and the number of compile jobs
# Then the whole cycle of tests/screens/cycle_walk_test.cpp (the bank, an import, a test of two
# groups with versions and answer sheets, the sheets filled in, the grades) on the X display with a
# window manager, into FOLDER/cycle.
#
#   WINDOWS_BUILD=DIR                 also the pictures of quorvane.exe of that Windows build
#                                     (scripts/windows-build.sh) on Windows' own platform under
#                                     Wine, into FOLDER/windows
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# A new build folder configures the tests too.
install_missing "${QUORVANE_BUILD_PACKAGES[@]}" "${QUORVANE_TEST_PACKAGES[@]}" openbox

build=${BUILD:-build/screenshots}
out=${1:-$build/pictures}
if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" >/dev/null
else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target quorvane -j "${JOBS:-$(nproc)}" >/dev/null

rm -rf "$out"
mkdir -p "$out"
# The pictures are a first start's: the choices an earlier tour kept for its next start go.
rm -f "$build/bin/datos configuracion/ultima-prueba.txt"
# Under a window manager, so that the test screen has its title bar and frame.
LANG=es_ES.UTF-8 LANGUAGE=es QUORVANE_SCREENSHOTS="$out" \
    timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" \
    sh -c 'openbox >/dev/null 2>&1 & sleep 1; exec "$0" -platform xcb' "$build/bin/quorvane"
ls "$out"

if cmake --build "$build" --target screens_cycle_tests -j "${JOBS:-$(nproc)}" >/dev/null 2>&1; then
    mkdir -p "$out/cycle"
    LANG=es_ES.UTF-8 LANGUAGE=es QUORVANE_SCREENSHOTS="$out/cycle" \
        timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" \
        sh -c 'openbox >/dev/null 2>&1 & sleep 1; exec "$0" -platform xcb' \
        "$build/tests/screens/screens_cycle_tests" >"$out/cycle/walk.log" 2>&1 ||
        echo "The walk of the whole cycle failed: $out/cycle/walk.log" >&2
    ls "$out/cycle"
fi
if [ -n "${WINDOWS_BUILD:-}" ]; then
    mkdir -p "$out/windows"
    rm -f "$WINDOWS_BUILD/bin/datos configuracion/ultima-prueba.txt"
    QUORVANE_SCREENSHOTS="Z:$(realpath "$out/windows")" timeout 120 \
        tests/windows/run-on-desktop.sh "$WINDOWS_BUILD/wine-desktop-prefix" \
        "$WINDOWS_BUILD/bin/quorvane.exe" -platform windows >/dev/null 2>&1
    ls "$out/windows"
fi
