#!/usr/bin/env bash
# Cross-builds the Windows side (the core libraries, the exam maker and their tests) with
# MinGW-w64 and runs the tests under Wine, in a private Wine prefix inside the build folder.
# The Qt screens are not built: Debian has no Qt for MinGW.
# Usage: scripts/windows-build.sh [BUILD_FOLDER]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

install_missing cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev \
    wine64 googletest util-linux

build=${1:-build/windows}
jobs=${QUORVANE_JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DQUORVANE_GUI=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs"

# Wine's server for the prefix is stopped when the script ends, whatever happens.
prefix=$(sed -n 's/^QUORVANE_WINEPREFIX:PATH=//p' "$build/CMakeCache.txt")
wineserver=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver)
trap 'WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true' EXIT
# A new prefix takes some seconds to make; made here, before any test's time limit runs.
"$build/wine-run" cmd /c exit

ctest --test-dir "$build" --output-on-failure -j "$jobs"
