#!/usr/bin/env bash
# The Windows installer under Wine, in a new private prefix of its own: a silent install lays the
# programs, the sample program folder and its sounds under Program Files, the Start-menu entry
# with the program's icon and the entry among the installed programs; the installed exam maker
# makes an exam (and the teacher's Documents\Quorvane from the installed sample); the installed
# program starts on the windows platform of a virtual X display and shows its start screen (the
# pictures of the screenshot tour, on a Spanish desktop, are kept in PICTURES when given); a
# silent uninstall leaves no program file and keeps the teacher's folder as it was.
# Usage: tests/windows/installer-test.sh SETUP.EXE [PICTURES]
set -euo pipefail
setup=$(realpath "$1")
pictures=${2:-}

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
wine=$(command -v wine64 2>/dev/null || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver)
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED (installer): $*" >&2
    exit 1
}
run() { "$wine" "$@" </dev/null 2>/dev/null; }

"$wine" wineboot -i </dev/null >/dev/null 2>&1
"$wineserver" -w
# A new prefix links the user's folders to the Linux home: real folders here, so that nothing
# of the test reaches the home folder.
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
for link in "$user_dir"/*; do
    if [ -L "$link" ]; then
        rm "$link"
        mkdir "$link"
    fi
done
documents="$user_dir/Documents"
[ -d "$documents" ] || fail "the prefix has no Documents folder"
# A fresh prefix has neither Arial nor Times New Roman: their metric-compatible Liberation fonts.
for pair in "Arial=Liberation Sans" "Times New Roman=Liberation Serif" "Courier New=Liberation Mono"; do
    run reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null
done

# --- Silent install ---------------------------------------------------------------------------
run "Z:$setup" /S || fail "the silent install ended with status $?"
"$wineserver" -w
installed="$WINEPREFIX/drive_c/Program Files/Quorvane"
for file in bin/quorvane.exe bin/quorvane-examen.exe desinstalar.exe \
            share/quorvane/sonidos/CONTINUAR.WAV "share/quorvane/datos configuracion/numeropreguntas.txt"; do
    [ -f "$installed/$file" ] || fail "no $file in Program Files\\Quorvane"
done
[ -n "$(ls "$installed/share/quorvane/Preguntas")" ] || fail "the sample bank is not installed"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvane.lnk"
[ -f "$menu" ] || fail "no Start-menu entry Quorvane"
# The entry's icon: the shell link's icon location (its string data, after the item list and
# the link information) must name the installed program's first icon.
icon=$(python3 - "$menu" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags, = struct.unpack_from("<I", data, 20)
index, = struct.unpack_from("<i", data, 56)
at = 76
if flags & 0x1:
    at += 2 + struct.unpack_from("<H", data, at)[0]
if flags & 0x2:
    at += struct.unpack_from("<I", data, at)[0]
unicode = bool(flags & 0x80)
for bit in (0x4, 0x8, 0x10, 0x20, 0x40):
    if flags & bit:
        count, = struct.unpack_from("<H", data, at)
        size = count * (2 if unicode else 1)
        text = data[at + 2:at + 2 + size].decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
        at += 2 + size
        if bit == 0x40:
            print(f"{text},{index}")
EOF
)
[ "$icon" = 'C:\Program Files\Quorvane\bin\quorvane.exe,0' ] ||
    fail "the Start-menu entry's icon is «$icon», not the program's"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'
entry=$(run reg query "$key" /reg:64 | tr -d '\r') || fail "no entry among the installed programs"
for value in "DisplayName    REG_SZ    Quorvane" "DisplayVersion    REG_SZ    1.00" \
             'QuietUninstallString    REG_SZ    "C:\Program Files\Quorvane\desinstalar.exe" /S'; do
    grep -qF "$value" <<<"$entry" || fail "the installed programs' entry lacks: $value"
done

# --- The installed exam maker makes an exam, on the teacher's folder made from the sample ------
exam="$work/examen.docx"
run 'C:\Program Files\Quorvane\bin\quorvane-examen.exe' --grupo "Geografía" --preguntas 3 \
    --semilla 7 --salida "Z:$exam" || fail "the installed exam maker ended with status $?"
[ -s "$exam" ] || fail "the installed exam maker wrote no document"
[ "$(head -c 2 "$exam")" = "PK" ] || fail "the installed exam maker's document is no .docx"
teacher="$documents/Quorvane"
[ -d "$teacher/Preguntas/Geografía" ] || fail "no teacher's folder made from the installed sample"
# Something of the teacher's own, which uninstalling must keep.
mkdir -p "$teacher/Preguntas/Mi grupo"
printf 'Mi pregunta\r\nSí\r\nNo\r\n' >"$teacher/Preguntas/Mi grupo/1.txt"

# --- The installed program shows its start screen on the windows platform ---------------------
# Wine's desktop belongs to the server: one still up from the exam maker's run has its desktop
# without the virtual display, and a window program there never ends. A new one starts on it.
"$wineserver" -w
shots="$work/pictures"
mkdir -p "$shots"
LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8 QUORVANE_SCREENSHOTS="Z:$shots" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
    "$wine" 'C:\Program Files\Quorvane\bin\quorvane.exe' -platform windows </dev/null \
    >/dev/null 2>&1 || fail "the installed program ended with status $?"
"$wineserver" -w
[ -s "$shots/1-start.png" ] || fail "the installed program showed no start screen"
if [ -n "$pictures" ]; then
    mkdir -p "$pictures"
    cp "$shots"/*.png "$pictures/"
fi

# --- Silent uninstall -------------------------------------------------------------------------
# The teacher's folder as the programs left it (the program keeps the last test's choices there).
before=$(cd "$teacher" && find . -type f -exec sha256sum {} + | sort)
run 'C:\Program Files\Quorvane\desinstalar.exe' /S || fail "the silent uninstall ended with status $?"
# The uninstaller goes on from a copy of itself in the temporary folder: wait for it.
"$wineserver" -w
if [ -e "$installed" ]; then
    left=$(find "$installed" | head -5)
    fail "the uninstall left: $left"
fi
[ ! -e "$menu" ] || fail "the uninstall left the Start-menu entry"
if run reg query "$key" /reg:64 >/dev/null; then
    fail "the uninstall left the entry among the installed programs"
fi
after=$(cd "$teacher" && find . -type f -exec sha256sum {} + | sort)
if [ "$before" != "$after" ]; then
    diff <(echo "$before") <(echo "$after") >&2 || true
    fail "the uninstall changed the teacher's folder"
fi

echo "installer: silent install, exam, start screen and silent uninstall under Wine;" \
     "the teacher's folder kept ($(wc -l <<<"$after") files)"
