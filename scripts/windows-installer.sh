#!/usr/bin/env bash
# Makes the Windows installer, quorvane-1.00-setup.exe, with NSIS from a Windows build folder
# (scripts/windows-build.sh): what `cmake --install` lays out (bin\quorvane.exe,
# bin\quorvane-examen.exe, share\quorvane with the sample program folder and its sounds, the
# licence) goes under Program Files\Quorvane.
# Usage: scripts/windows-installer.sh [WINDOWS_BUILD_FOLDER [OUTPUT_FOLDER]]
#   (default build/windows, and the installer is written into it)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
# Its output goes to the error stream: the standard output is the installer's name alone.
install_missing nsis cmake >&2

build=${1:-build/windows}
out=${2:-$build}
for program in quorvane quorvane-examen; do
    [ -f "$build/bin/$program.exe" ] || { echo "windows-installer: no $build/bin/$program.exe" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
# Without their symbol tables, which a teacher's computer never reads: half the size.
cmake --install "$build" --prefix "$stage" --strip >/dev/null

# The files to install, and, for the uninstaller, those same files and then their folders,
# deepest first, each removed only when empty. NSIS names folders with backslashes.
windows_path() { printf '%s' "${1//\//\\}"; }
{
    while IFS= read -r dir; do
        rel=${dir#"$stage"}
        printf 'SetOutPath "$INSTDIR%s"\n' "$(windows_path "$rel")"
        find "$dir" -maxdepth 1 -type f -print0 | sort -z | while IFS= read -r -d '' file; do
            printf 'File "%s"\n' "$file"
        done
    done < <(find "$stage" -type d | sort)
    printf 'SetOutPath "$INSTDIR"\n'
} >"$work/files.nsh"
{
    find "$stage" -type f | sort | while IFS= read -r file; do
        printf 'Delete "$INSTDIR%s"\n' "$(windows_path "${file#"$stage"}")"
    done
    find "$stage" -mindepth 1 -type d | sort -r | while IFS= read -r dir; do
        printf 'RMDir "$INSTDIR%s"\n' "$(windows_path "${dir#"$stage"}")"
    done
} >"$work/remove.nsh"
size_kb=$(du -sk "$stage" | cut -f1)

mkdir -p "$out"
setup="$(cd "$out" && pwd)/quorvane-1.00-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DSTAGE="$stage" -DOUTFILE="$setup" \
    -DICON="$PWD/src/screens/pictures/icon.ico" -DFILES="$work/files.nsh" \
    -DREMOVE="$work/remove.nsh" -DSIZE_KB="$size_kb" packaging/windows/quorvane.nsi >&2
echo "$setup"
