#!/usr/bin/env bash
# The program under a virtual X display, its accessible tree read through AT-SPI by
# read_tree.py on a private session bus. Exit 77 (skipped) when the tools are missing.
#   read_tree.sh PROGRAM SAMPLE_FOLDER
set -uo pipefail
program=$1
sample=$2
here=$(dirname "$0")
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: no pyatspi"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$sample" "$scratch/carpeta"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" XDG_RUNTIME_DIR="$scratch"
export LANG=es_ES.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export NO_AT_BRIDGE=0 QT_QPA_PLATFORM=xcb
# Under AddressSanitizer: libxkbcommon-x11, which the X platform loads, hands strndup a buffer
# with no NUL within it, which the strict string checks take for an overread of the system's
# library; the later option wins.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
# shellcheck disable=SC2016
timeout 120 dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$0" --carpeta "$1/carpeta" &
    pid=$!
    /usr/bin/python3 "$2/read_tree.py"
    status=$?
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit $status' "$program" "$scratch" "$here"
