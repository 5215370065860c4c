#!/usr/bin/env bash
# Qt for Windows, cross-built with MinGW-w64 from Debian's own source package of the host's Qt
# version, so that the host's moc, rcc and uic serve the Windows build. Only what the screens
# need: Core, Gui, Widgets and Test, static, with the windows and offscreen platform plugins and
# Qt's bundled third-party libraries (Debian has none of them for MinGW).
#
# The result is kept in a cache folder outside the clone, keyed by Qt's version, the compiler and
# the options below, and reused by every later run; a changed key builds anew beside the old one.
# Two runs at once wait for each other (a lock), and a build that stops half-way leaves nothing a
# later run would take for finished (the install goes into a temporary folder that is renamed
# when complete).
#
#   scripts/windows-qt.sh             prints the folder of the finished Qt (CMAKE_PREFIX_PATH)
#   QUORVANE_QT_CACHE=DIR             the cache folder (default ~/.cache/quorvane/qt-windows)
#   QUORVANE_JOBS=N                   compile jobs (default: every processor)
#   QUORVANE_QT_KEEP_BUILD=1          keep the build folder of a failed build, to look into it
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

host_packages=(cmake ninja-build dpkg-dev g++-mingw-w64-x86-64-posix mingw-w64-tools
               qt6-base-dev qt6-base-dev-tools util-linux)
# Its output goes to the error stream: the standard output is the folder of the Qt alone.
install_missing "${host_packages[@]}" >&2

# Everything that changes what is built goes into the key.
qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
qt_version=${qt_source_version%%+*}
qt_version=${qt_version%%-*}
compiler=x86_64-w64-mingw32-g++-posix
options=(
    -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
    -DFEATURE_pkg_config=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF
    -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
    # Debian's source drops the tablet library the windows plugin would include; without
    # direct2d1_1 only (not direct2d) the DirectWrite font database stays.
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d1_1=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
)
key=$(printf '%s\n' "$qt_source_version" "$("$compiler" -dumpfullversion)" "${options[@]}" |
      sha256sum | cut -c1-12)
cache=${QUORVANE_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvane/qt-windows}
dest="$cache/qt-$qt_version-$key"
if [ -f "$dest/.complete" ]; then
    echo "$dest"
    exit 0
fi

mkdir -p "$cache"
exec 8>"$cache/.lock"
if ! flock -n 8; then
    echo "windows-qt: another run is building Qt into $cache; waiting for it" >&2
    flock 8
fi
if [ -f "$dest/.complete" ]; then
    echo "$dest"
    exit 0
fi
# A folder without the mark is a rename that never finished its mark, or a stranger: not ours.
rm -rf "$dest"

work=$(mktemp -d "$cache/.build-XXXXXX")
cleanup() {
    if [ "${QUORVANE_QT_KEEP_BUILD:-0}" = 1 ] && [ -d "$work" ]; then
        echo "windows-qt: build folder kept in $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# Debian's source: needs a deb-src entry; one of our own in a file of its own when none is there.
if ! apt-cache showsrc qt6-base 2>/dev/null | grep -qx "Version: $qt_source_version"; then
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    list=/etc/apt/sources.list.d/quorvane-deb-src.sources
    echo "windows-qt: adding Debian's source entry for $codename in $list" >&2
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
        "Suites: $codename $codename-updates" "Components: main" \
        "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
        quorvane_sudo tee "$list.tmp" >/dev/null
    quorvane_sudo mv "$list.tmp" "$list"
    # Never beside another apt of this machine.
    apt_lock=/tmp/quorvane-apt.lock
    [ -d /work ] && apt_lock=/work/apt.lock
    quorvane_sudo flock "$apt_lock" apt-get update -qq
fi
(cd "$work" && apt-get source -qq "qt6-base=$qt_source_version" >/dev/null)
source_dir=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
[ -n "$source_dir" ] || { echo "windows-qt: no qt6-base source unpacked" >&2; exit 1; }

cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER $compiler)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

jobs=${QUORVANE_JOBS:-$(nproc)}
started=$(date +%s)
echo "windows-qt: building Qt $qt_version for Windows with $jobs jobs (key $key)" >&2
cmake -S "$source_dir" -B "$work/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$work/install" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${options[@]}" >"$work/configure.log" 2>&1 ||
    { tail -40 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 ||
    { tail -40 "$work/install.log" >&2; exit 1; }
printf 'Qt %s (Debian source %s), %s\nkey %s, built in %s s with %s jobs\n' \
    "$qt_version" "$qt_source_version" "$("$compiler" -dumpfullversion)" "$key" \
    "$(($(date +%s) - started))" "$jobs" >"$work/install/.complete"
mv "$work/install" "$dest"
echo "windows-qt: Qt for Windows ready in $dest ($(($(date +%s) - started)) s)" >&2
echo "$dest"
