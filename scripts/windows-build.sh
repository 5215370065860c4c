#!/usr/bin/env bash
# Cross-builds the Windows side (the core libraries, the exam maker, the screens and the program,
# and their tests) with MinGW-w64 and runs the tests under Wine, in a private Wine prefix inside
# the build folder. Debian has no Qt for MinGW: scripts/windows-qt.sh builds one from Debian's
# source once and keeps it in a cache outside the clone.
# Then quorvane-examen.exe under Wine makes an exam that LibreOffice on Linux must read with the
# same text as the Linux exam maker's for the same seed.
# Usage: scripts/windows-build.sh [BUILD_FOLDER [LINUX_BUILD_FOLDER]]
#   (default build/windows; the Linux exam maker of LINUX_BUILD_FOLDER, else one built in
#   BUILD_FOLDER-linux)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

install_missing cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev \
    wine64 googletest util-linux binutils qt6-translations-l10n fonts-liberation2

build=${1:-build/windows}
linux_build=${2:-$build-linux}
jobs=${QUORVANE_JOBS:-$(nproc)}
qt=$(scripts/windows-qt.sh)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_PREFIX_PATH="$qt" -DQUORVANE_GUI=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs"

# Wine's server for the prefix is stopped when the script ends, whatever happens.
prefix=$(sed -n 's/^QUORVANE_WINEPREFIX:PATH=//p' "$build/CMakeCache.txt")
wineserver=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver)
trap 'WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true' EXIT
# A new prefix takes some seconds to make; made here, before any test's time limit runs.
"$build/wine-run" cmd /c exit

ctest --test-dir "$build" --output-on-failure -j "$jobs"

# ---------------------------------------------------------------------------------------------
# The same exam from both exam makers, read back by LibreOffice with a private profile.
linux_examen="$linux_build/bin/quorvane-examen"
if [ ! -x "$linux_examen" ]; then
    install_missing "${QUORVANE_BUILD_PACKAGES[@]}"
    cmake -S . -B "$linux_build" -DQUORVANE_GUI=OFF -DQUORVANE_TESTS=OFF \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$linux_build" -j "$jobs" --target quorvane-examen
fi
command -v soffice >/dev/null 2>&1 || install_missing libreoffice-writer-nogui
compare=$(mktemp -d)
trap 'rm -rf "$compare"; WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true' EXIT
request=(--grupo "Geografía" --preguntas 6 --semilla 20261223 --dos-columnas
         --linea-entre-columnas --reducir-margenes --negrita 1,4 --versiones 2 --clave)
# Into a folder whose name Windows-1252 cannot hold: arguments and paths must stay UTF-16.
mkdir "$compare/Ωμέγα 日本"
"$build/wine-run" "$build/bin/quorvane-examen.exe" --carpeta "Z:$PWD/sample" "${request[@]}" \
    --salida "Z:$compare/Ωμέγα 日本/windows.docx"
mv "$compare/Ωμέγα 日本/windows.docx" "$compare/windows.docx"
"$linux_examen" --carpeta "$PWD/sample" "${request[@]}" --salida "$compare/linux.docx"
soffice -env:UserInstallation="file://$compare/profile" --headless --convert-to txt:Text \
    --outdir "$compare" "$compare/windows.docx" "$compare/linux.docx" >/dev/null 2>&1
if [ ! -s "$compare/linux.txt" ] || ! cmp -s "$compare/windows.txt" "$compare/linux.txt"; then
    echo "FAILED: the Windows exam maker's document does not read as the Linux one's" >&2
    diff "$compare/windows.txt" "$compare/linux.txt" >&2 || true
    exit 1
fi
echo "quorvane-examen.exe: LibreOffice reads the same text as from the Linux exam maker" \
     "($(wc -l <"$compare/linux.txt") lines)"
# The version resource: file and product version 1.00, in Spanish.
for program in quorvane-examen quorvane; do
    if ! strings -e l "$build/bin/$program.exe" | grep -qx "1.00"; then
        echo "FAILED: $program.exe carries no version resource" >&2
        exit 1
    fi
done

# ---------------------------------------------------------------------------------------------
# The installer, made with NSIS and tried under Wine in a prefix of its own; the installed
# program's pictures of the screenshot tour are kept in $build/pictures.
install_missing nsis xvfb xauth
setup=$(scripts/windows-installer.sh "$build")
tests/windows/installer-test.sh "$setup" "$build/pictures"
