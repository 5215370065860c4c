#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts Quorvane on the teacher's own
# folder, Quorvane in their documents, made from the sample on the first run. The build folder
# holds no program folder, so a rebuild or a fresh clone never touches the teacher's files.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

# The exam document opens in LibreOffice Writer (a window-less LibreOffice cannot show it), in
# Spanish like the screens.
install_missing "${QUORVANE_BUILD_PACKAGES[@]}" "${QUORVANE_DESKTOP_PACKAGES[@]}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF \
    -DQUORVANE_SAMPLE_BESIDE_PROGRAM=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
# An earlier run.sh laid a program folder beside the executable, and the program keeps working
# on it while it is there: say so, and where the teacher's own folder would be.
if [ -d build/release/bin/Preguntas ]; then
    echo "note: Quorvane works on build/release/bin, where an earlier ./run.sh laid its folder." >&2
    echo "      Move build/release/bin/Preguntas and 'build/release/bin/datos configuracion'" >&2
    echo "      into the Quorvane folder of your documents to keep them across rebuilds." >&2
fi
exec build/release/bin/quorvane "$@"
