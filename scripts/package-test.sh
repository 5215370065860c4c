#!/usr/bin/env bash
# Builds the Debian package, checks it (lintian, desktop-file-validate, appstreamcli), installs
# it, uses the installed programs as an unprivileged user with an empty home, and removes the
# package again. Run by test.sh; on its own: scripts/package-test.sh [BUILD_FOLDER]
#
# Nothing here touches the build trees of the other tests: the package builds in its own folder,
# the installed programs run on their own temporary homes, and no test of a build tree runs a
# program from PATH.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

build=${1:-build/package}
install_missing "${QUORVANE_BUILD_PACKAGES[@]}" dpkg-dev fakeroot lintian desktop-file-utils \
    appstream file python3

# The hardening flags Debian builds its own packages with.
export CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
rm -f "$build"/quorvane_*.deb
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF \
    -DQUORVANE_SAMPLE_BESIDE_PROGRAM=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvane_*_amd64.deb)
echo "== $deb =="
dpkg-deb --field "$deb"

echo "== lintian =="
lintian --fail-on error --info "$deb"

echo "== desktop-file-validate, appstreamcli validate =="
unpacked=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$unpacked" "$work"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml

echo "== install =="
was_installed=no
package_installed quorvane && was_installed=yes
remove_package() {
    if [ "$was_installed" = no ] && package_installed quorvane; then
        echo "== remove =="
        quorvane_sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quorvane >/dev/null
    fi
}
trap 'remove_package; rm -rf "$unpacked" "$work"' EXIT
# Without the recommended word processor: the tests have their own, and nothing here opens it.
quorvane_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "$(realpath "$deb")" >/dev/null
for program in quorvane quorvane-examen quorvane-banco; do
    [ "$(command -v "$program")" = "/usr/bin/$program" ] || { echo "FAIL: $program is not installed"; exit 1; }
done

# An unprivileged user: nobody under root, else the user running this.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 755 "$work"
new_home() {
    mkdir "$work/$1"
    [ "$(id -u)" -eq 0 ] && chown 65534:65534 "$work/$1"
    echo "$work/$1"
}
run_as_user() { # HOME COMMAND...: the command with an environment of nothing but its own
    local home=$1
    shift
    "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
fail() { echo "FAIL: $*"; exit 1; }
title_in() { # DOCX: the first title line of the sample must be in the exam's text
    python3 -c 'import sys, zipfile; sys.exit(0 if "Examen tipo test" in zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode() else 1)' "$1"
}

echo "== quorvane-examen in an empty home =="
home=$(new_home empty)
run_as_user "$home" quorvane-examen --grupo Historia --preguntas 5 --salida "$home/examen.docx"
# No user-dirs file names a documents folder, so the home folder holds the teacher's folder.
[ -f "$home/Quorvane/Preguntas/Historia/001.txt" ] || fail "no bank in $home/Quorvane"
[ -f "$home/Quorvane/datos configuracion/titulo1.txt" ] || fail "no settings in $home/Quorvane"
[ ! -e "$home/Quorvane/sonidos" ] || fail "the sounds were copied"
cmp -s "$home/Quorvane/Preguntas/Historia/001.txt" /usr/share/quorvane/Preguntas/Historia/001.txt ||
    fail "the bank differs from the installed sample"
[ "$(stat -c %u "$home/Quorvane/Preguntas/Historia/001.txt")" = "$(run_as_user "$home" id -u)" ] ||
    fail "the teacher's folder is not the user's own"
title_in "$home/examen.docx" || fail "the exam does not carry the sample's title"
# quorvane-banco finds the same folder: it exports the group that quorvane-examen used.
run_as_user "$home" quorvane-banco exportar --grupo Historia --formato aiken --salida "$home/h.txt"
grep -q '^ANSWER: A' "$home/h.txt" || fail "quorvane-banco did not export the teacher's group"

echo "== quorvane-examen and quorvane with a documents folder =="
home=$(new_home documentos)
run_as_user "$home" mkdir -p "$home/.config"
run_as_user "$home" sh -c 'printf "%s\n" "XDG_DOCUMENTS_DIR=\"\$HOME/Documentos\"" > "$HOME/.config/user-dirs.dirs"'
run_as_user "$home" quorvane-examen --salida "$home/examen.docx"
folder="$home/Documentos/Quorvane"
[ -d "$folder/Preguntas" ] || fail "no teacher's folder in $home/Documentos"
[ ! -e "$home/Quorvane" ] || fail "a teacher's folder in the home folder too"
title_in "$home/examen.docx" || fail "the exam does not carry the sample's title"
# The screens' road on the offscreen platform: the first title row's GUARDAR replaces
# titulo1.txt in the teacher's folder (a new file renamed over the old one).
saved="$folder/datos configuracion/titulo1.txt"
before=$(stat -c %i "$saved")
run_as_user "$home" install -d -m 700 "$home/runtime"
run_as_user "$home" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
    QUORVANE_SCREENSHOTS="$home/pictures" timeout 60 quorvane
[ "$(stat -c %i "$saved")" != "$before" ] || fail "GUARDAR did not save into $folder"
[ "$(head -c 16 "$saved")" = "Examen tipo test" ] || fail "the saved title row is not the one shown"
[ -f "$home/pictures/5-test-built.png" ] || fail "the screens did not build a test"

remove_package
trap 'rm -rf "$unpacked" "$work"' EXIT
if [ "$was_installed" = no ]; then
    ! package_installed quorvane || fail "the package is still installed"
    [ ! -e /usr/share/quorvane ] || fail "/usr/share/quorvane is left after the removal"
fi
echo "package test passed"
