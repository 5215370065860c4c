# Installs Debian packages that are not installed yet. Sourced by run.sh, test.sh and bench/run.sh.
# Usage: install_missing PACKAGE...

quorvane_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

install_missing() {
    local missing=()
    local p
    for p in "$@"; do
        package_installed "$p" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    quorvane_sudo apt-get update -qq
    quorvane_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building the program needs: the compiler, CMake, Qt 6 Widgets and Multimedia, zlib, the
# offscreen and X11 platform plugins, Qt's own translations and metric-compatible fonts.
QUORVANE_BUILD_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
    zlib1g-dev nlohmann-json3-dev libcairo2-dev libqrencode-dev
    libopencv-imgproc-dev libopencv-imgcodecs-dev libopencv-calib3d-dev libzxing-dev
    libpoppler-cpp-dev libtiff-dev libxlsxwriter-dev libxcb1-dev
    fonts-liberation fonts-liberation2
)

# What the teacher sees beside the program: the word processor that the exam opens in, with its
# menus and its spelling dictionary in Spanish.
QUORVANE_DESKTOP_PACKAGES=(
    libreoffice-writer libreoffice-l10n-es hunspell-es
)

# What only the tests need: GoogleTest, libxml2 to read the documents they make, a virtual
# display and a window manager for the screens, a session bus and AT-SPI to read their accessible
# tree as a screen reader does, and the tools that look into a .docx (unzip and Python's zipfile
# check the zip writer as readers of others).
QUORVANE_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libxml2-dev libpoppler-cpp-dev libzxing-dev
    xvfb xauth openbox unzip libxml2-utils python3
    dbus-daemon at-spi2-core python3-pyatspi
)
