#!/usr/bin/env bash
# Builds the Debian package from a finished build, checks its files and declared dependencies,
# then starts the player and the editor from the package's extracted tree on a virtual display:
# the player must reach the sample book's menu and the editor its start page, each with nothing
# but the package (no book named in NORVALE.INI, a new user's home).
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/screen.sh"
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"

# The files a working installation needs, and nothing a run left in the build tree.
dpkg-deb -c "$deb" >"$work/listing"
awk '{print $6}' "$work/listing" | sed 's|^\./|/|; s|/$||' >"$work/files"
for f in /usr/bin/NveBook /usr/bin/Muralis /usr/bin/nvcheck \
    /usr/lib/nvsuite/NveBook /usr/lib/nvsuite/Muralis /usr/lib/nvsuite/nvcheck \
    /usr/lib/nvsuite/ruffle/ruffle.js /usr/share/nvsuite/book/DAT/CONF.INI \
    /usr/share/nvsuite/book/DAT/MENU/menu.swf /usr/share/nvsuite/book/MURALIS/INSTALAR.EXE \
    /usr/share/nvsuite/muralis/DAT/mu.nvi /usr/share/nvsuite/muralis/DAT/INICIO.MUT \
    /usr/share/nvsuite/muralis/TEMAS/VERTICAL /usr/share/nvsuite/muralis/Ejemplo.muf \
    /usr/share/nvsuite/muralis/Muralis /usr/share/nvsuite/disc/nvcheck.ini \
    /usr/share/nvsuite/disc/INTRO.BMP /usr/share/nvsuite/disc/NveBook \
    /usr/share/applications/org.nvsuite.NveBook.desktop /usr/share/applications/org.nvsuite.Muralis.desktop \
    /usr/share/icons/hicolor/scalable/apps/org.nvsuite.NveBook.svg \
    /usr/share/icons/hicolor/scalable/apps/org.nvsuite.Muralis.svg \
    /usr/share/icons/hicolor/scalable/mimetypes/application-x-muralis-poster.svg \
    /usr/share/mime/packages/org.nvsuite.Muralis.xml /usr/share/metainfo/org.nvsuite.NveBook.metainfo.xml \
    /usr/share/metainfo/org.nvsuite.Muralis.metainfo.xml /usr/share/doc/nvsuite/copyright; do
    grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
if grep -Ei '/(temp|usuario|settings\.ini)$' "$work/files"; then
    fail "the package carries files a run of the editor left"
fi
grep -q '^-rwxr-xr-x .*/book/MURALIS/INSTALAR.EXE$' "$work/listing" || fail "INSTALAR.EXE is not executable"

# Declared dependencies: the libraries found by dpkg-shlibdeps and what is loaded at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6webenginecore6 libqt6webenginecore6-bin libqt6webengine6-data libqt6widgets6 \
    libqt6multimedia6 libqt6pdf6 libqt6charts6 libzip4 libcurl4 libqpdf29 libcups2 qt6-qpa-plugins \
    gstreamer1.0-plugins-good gstreamer1.0-plugins-bad timgm6mb-soundfont shared-mime-info xdg-utils; do
    grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

dpkg-deb -x "$deb" "$work/root"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "desktop entries"
fi
if command -v appstreamcli >/dev/null; then
    for f in "$work"/root/usr/share/metainfo/*.xml; do
        appstreamcli validate --no-net "$f" >/dev/null || { appstreamcli validate --no-net "$f"; fail "$f"; }
    done
fi

# The programs from the extracted tree, as a new user with no book configured.
mkdir -p "$work/home" "$work/windows" "$work/runtime"
chmod 700 "$work/runtime"
start_display
run() {
    env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$DISPLAY" WINDIR="$work/windows" \
        XDG_RUNTIME_DIR="$work/runtime" QT_MEDIA_BACKEND=gstreamer LANG=C.UTF-8 \
        ${QTWEBENGINE_CHROMIUM_FLAGS:+QTWEBENGINE_CHROMIUM_FLAGS="$QTWEBENGINE_CHROMIUM_FLAGS"} \
        "$@" >>"$work/programs.log" 2>&1 &
    pids+=($!)
}
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox

run "$work/root/usr/bin/NveBook"
# The intro movie (four seconds) leads to the menu.
wait_until 60 screen_shows $PLAYER_MENU || { cat "$work/programs.log"; fail "the player's menu never showed"; }
echo "player: menu of the installed sample book"
kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true

run "$work/root/usr/bin/Muralis"
wait_until 60 screen_shows $EDITOR_START || { cat "$work/programs.log"; fail "the editor's start page never showed"; }
user="$work/home/.local/share/Muralis"
[ -L "$user/DAT" ] && [ -d "$user/Temp" ] || fail "the editor's folder below the user's data home"
[ -z "$(find "$work/root" \( -iname Temp -o -iname Usuario -o -iname SETTINGS.INI \))" ] ||
    fail "the editor wrote into its installation"
echo "editor: start page, writing below $user"
