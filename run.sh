#!/usr/bin/env bash
# Installs what is missing, builds a release build, lays the sample program folder beside the
# executable and starts Quorvane.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

# The exam document opens in LibreOffice Writer (a window-less LibreOffice cannot show it), in
# Spanish like the screens.
install_missing "${QUORVANE_BUILD_PACKAGES[@]}" "${QUORVANE_DESKTOP_PACKAGES[@]}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
exec build/release/bin/quorvane "$@"
