#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

install_missing "${QUORVANE_BUILD_PACKAGES[@]}" xvfb xauth unzip libxml2-utils
# The round-trip tests open the produced documents in a real word processor.
command -v soffice >/dev/null 2>&1 || install_missing libreoffice-writer-nogui

jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/test --output-on-failure -j "$jobs"
