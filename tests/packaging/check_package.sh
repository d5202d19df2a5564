#!/usr/bin/env bash
# Builds the Debian package from a finished build, checks its files and declared dependencies,
# then starts the programs from the package's extracted tree on a virtual display, as a new user
# with no book named in NORVALE.INI: the player must reach the sample book's menu, the editor its
# start page (also when the installed book's "Instalar Muralis" starts it) and the launcher the
# installed disc's menu.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/checks.sh"

# What a run may leave in the build's copy of the disc (the engine's locales, a log) never ships.
mkdir -p "$build/disc/locales"
touch "$build/disc/locales/left-by-a-run" "$build/disc/left-by-a-run.log"
packed=0
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || packed=$?
rm -rf "$build/disc/locales" "$build/disc/left-by-a-run.log"
[ $packed -eq 0 ] || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"

# The files a working installation needs, and nothing a run left in the build tree.
dpkg-deb -c "$deb" >"$work/listing"
awk '{print $6}' "$work/listing" | sed 's|^\./|/|; s|/$||' >"$work/files"
for f in /usr/bin/NveBook /usr/bin/Muralis /usr/bin/nvcheck \
    /usr/lib/nvsuite/NveBook /usr/lib/nvsuite/Muralis /usr/lib/nvsuite/nvcheck /usr/lib/nvsuite/nvwebprocess \
    /usr/lib/nvsuite/ruffle/ruffle.js /usr/share/nvsuite/book/DAT/CONF.INI \
    /usr/share/nvsuite/book/DAT/MENU/menu.swf /usr/share/nvsuite/book/MURALIS/INSTALAR.EXE \
    /usr/share/nvsuite/muralis/DAT/mu.nvi /usr/share/nvsuite/muralis/DAT/INICIO.MUT \
    /usr/share/nvsuite/muralis/TEMAS/VERTICAL /usr/share/nvsuite/muralis/Ejemplo.muf \
    /usr/share/nvsuite/muralis/Muralis /usr/share/nvsuite/disc/nvcheck.ini \
    /usr/share/nvsuite/disc/INTRO.BMP /usr/share/nvsuite/disc/OTROS/INDEX.HTM /usr/share/nvsuite/disc/NveBook \
    /usr/share/applications/org.nvsuite.NveBook.desktop /usr/share/applications/org.nvsuite.Muralis.desktop \
    /usr/share/applications/org.nvsuite.nvcheck.desktop /usr/share/nvsuite/disc/autorun \
    /usr/share/icons/hicolor/scalable/apps/org.nvsuite.NveBook.svg \
    /usr/share/icons/hicolor/scalable/apps/org.nvsuite.Muralis.svg \
    /usr/share/icons/hicolor/scalable/mimetypes/application-x-muralis-poster.svg \
    /usr/share/mime/packages/org.nvsuite.Muralis.xml /usr/share/metainfo/org.nvsuite.NveBook.metainfo.xml \
    /usr/share/metainfo/org.nvsuite.Muralis.metainfo.xml /usr/share/doc/nvsuite/copyright \
    /usr/share/doc/nvsuite/changelog.gz /usr/share/man/man1/Muralis.1.gz /usr/share/man/es/man1/Muralis.1.gz \
    /usr/share/man/es/man1/NveBook.1.gz /usr/share/man/es/man1/nvcheck.1.gz; do
    grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
if grep -Ei '/(temp|usuario|settings\.ini|locales|left-by-a-run.*)$' "$work/files"; then
    fail "the package carries files a run of the programs left"
fi
grep -q '^-rwxr-xr-x .*/disc/autorun$' "$work/listing" || fail "the disc's autorun is not executable"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/org.nvsuite.nvcheck.desktop |
    grep -qx 'Exec=nvcheck' || fail "the disc's menu entry does not start the launcher"
grep -q '^-rwxr-xr-x .*/book/MURALIS/INSTALAR.EXE$' "$work/listing" || fail "INSTALAR.EXE is not executable"

# Declared dependencies: the libraries found by dpkg-shlibdeps and what is loaded at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6webenginecore6 libqt6webenginecore6-bin libqt6webengine6-data libqt6widgets6 \
    libqt6multimedia6 libqt6pdf6 libqt6charts6 libzip4 libcurl4 libqpdf29 libcups2 qt6-qpa-plugins \
    gstreamer1.0-plugins-good gstreamer1.0-plugins-bad timgm6mb-soundfont shared-mime-info xdg-utils; do
    grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# The book's search (SQLite, Snowball); what the programs hand files to; xz, a third smaller.
for p in libsqlite3-0 libstemmer0d; do
    grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for p in www-browser qt6-speech-speechd-plugin speech-dispatcher qt6-wayland; do
    grep -q "$p" <<<"$recommends" || fail "Recommends lacks $p: $recommends"
done
ar t "$deb" | grep -qx "data.tar.xz" || fail "the package is not xz: $(ar t "$deb" | tr '\n' ' ')"

# The debug symbols in a package of their own, one file per shipped program found by its build
# ID; the programs themselves stripped.
ddeb=$(ls "$work"/out/*-dbgsym*.ddeb 2>/dev/null) || fail "no debug symbols package"
[ "$(dpkg-deb -f "$ddeb" Package)" = nvsuite-dbgsym ] || fail "debug package: $(dpkg-deb -f "$ddeb" Package)"
dpkg-deb -x "$deb" "$work/stripped"
dpkg-deb -c "$ddeb" >"$work/debug-listing"
for program in NveBook Muralis nvcheck nvwebprocess; do
    elf="$work/stripped/usr/lib/nvsuite/$program"
    ! readelf -SW "$elf" | grep -q '\.debug_info' || fail "$program is shipped with its debug information"
    ! grep -qaF "$build" "$elf" || fail "$program names the folder it was built in"
    id=$(readelf -n "$elf" | sed -n 's/.*Build ID: //p')
    grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug$" "$work/debug-listing" ||
        fail "no debug symbols for $program ($id)"
done
rm -rf "$work/stripped"

# Reproducible: every file dated by the change log's latest entry, whenever it was built.
stamp=$(date -u -d "$(sed -n 's/^ -- [^>]*>  //p' "$here/../../packaging/changelog" | head -1)" '+%Y-%m-%d %H:%M')
TZ=UTC0 dpkg-deb -c "$deb" | awk '{print $4" "$5}' | sort -u >"$work/dates"
[ "$(cat "$work/dates")" = "$stamp" ] || fail "the package's files are not dated $stamp: $(head -3 "$work/dates" | tr '\n' ' ')"

# The copyright file names the licence of every shipped file that is not the project's own, each
# licence given in full or by its common-licenses text.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/nvsuite/copyright >"$work/copyright"
for stanza in "Files: third_party/ruffle/*|License: MIT or Apache-2.0" \
    "Files: qtwebengine_dictionaries/es.bdic|License: GPL-3+ or LGPL-3+ or MPL-1.1+"; do
    grep -A3 -xF "${stanza%%|*}" "$work/copyright" | grep -qxF "${stanza#*|}" || fail "copyright lacks: $stanza"
done
for licence in MIT Apache-2.0 GPL-3+ LGPL-3+ MPL-1.1+; do
    grep -qxF "License: $licence" "$work/copyright" || fail "copyright gives no text for $licence"
done

# Debian's own checks; the book's pages are Windows-1252 text by design.
lintian --fail-on error,warning --suppress-tags national-encoding "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian"; }
# The distribution's hardening on every shipped program (its notes are informational).
lintian -I --show-overrides --suppress-tags national-encoding "$deb" >"$work/lintian-info.log" 2>&1 || true
! grep -E '^[EWI]: .*hardening-no' "$work/lintian-info.log" || fail "programs built without hardening"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "desktop entries"
for f in "$work"/root/usr/share/metainfo/*.xml; do
    appstreamcli validate --no-net "$f" >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "$f"; }
    # Every summary, paragraph and list in Spanish too.
    for tag in summary p ul; do
        [ "$(grep -c "<$tag>" "$f")" = "$(grep -c "<$tag xml:lang=\"es\">" "$f")" ] ||
            fail "$(basename "$f"): a <$tag> without its Spanish"
    done
done
# Each program says the package's version, as its AppStream release does.
version=$(dpkg-deb -f "$deb" Version)
version=${version%%-*}
for program in NveBook Muralis nvcheck; do
    said=$("$work/root/usr/bin/$program" --version) || fail "$program --version"
    [ "$said" = "$program $version" ] || fail "$program --version says: $said (the package is $version)"
done
grep -q "<release version=\"$version\"" "$work"/root/usr/share/metainfo/org.nvsuite.Muralis.metainfo.xml ||
    fail "the AppStream release is not $version"

# The programs from the extracted tree, as a new user with no book configured.
start_display
new_user "$work/home"

find "$work/root" | sort >"$work/tree-before"
start_as_user "$work/root/usr/bin/NveBook"
# The intro movie (four seconds) leads to the menu.
wait_until 60 screen_shows $PLAYER_MENU || fail "the player's menu never showed"
# Its pages run in the installed engine helper beside it.
helpers=$(pgrep -P "${pids[-1]}" | while read -r p; do readlink -f "/proc/$p/exe"; done |
    grep -E 'WebEngineProcess|nvwebprocess' | sort -u || true)
[ "$helpers" = "$work/root/usr/lib/nvsuite/nvwebprocess" ] || fail "the player's engine processes: $helpers"
echo "player: menu of the installed sample book"
stop_last
# The player and its engine wrote nothing into the installation (no engine "locales" folder).
find "$work/root" | sort >"$work/tree-after"
diff "$work/tree-before" "$work/tree-after" >&2 || fail "the player wrote into its installation"

start_as_user "$work/root/usr/bin/Muralis"
wait_until 60 screen_shows $EDITOR_START || fail "the editor's start page never showed"
user="$work/home/.local/share/Muralis"
[ -L "$user/DAT" ] && [ -d "$user/Temp" ] || fail "the editor's folder below the user's data home"
[ -z "$(find "$work/root" \( -iname Temp -o -iname Usuario -o -iname SETTINGS.INI \))" ] ||
    fail "the editor wrote into its installation"
echo "editor: start page, writing below $user"
stop_last

# The installed book's "Instalar Muralis": the editor is there for everyone, so it only starts it.
start_as_user "$work/root/usr/share/nvsuite/book/MURALIS/INSTALAR.EXE"
wait_until 60 screen_shows $EDITOR_START || fail "the installed book's installer did not start the editor"
[ "$(readlink -f "/proc/${pids[-1]}/exe")" = "$work/root/usr/lib/nvsuite/Muralis" ] ||
    fail "the installer started $(readlink -f "/proc/${pids[-1]}/exe")"
[ ! -e "$work/home/.local/lib" ] || fail "the installer copied the installed editor"
echo "installed book's installer: starts the installed editor"
stop_last

# A disc's own "Instalar Muralis" on a machine with the package: it starts the system's editor
# and copies nothing into the user's folders.
mkdir -p "$work/disc/book"
cp -R "$build/disc/book/MURALIS" "$work/disc/book/"
cp -R "$build/disc/muralis" "$work/disc/"
start_as_user env PATH="$work/root/usr/bin:/usr/bin:/bin" "$work/disc/book/MURALIS/INSTALAR.EXE"
wait_until 60 screen_shows $EDITOR_START || fail "the disc's installer did not start the installed editor"
[ "$(readlink -f "/proc/${pids[-1]}/exe")" = "$work/root/usr/lib/nvsuite/Muralis" ] ||
    fail "the disc's installer started $(readlink -f "/proc/${pids[-1]}/exe")"
[ ! -e "$work/home/.local/lib" ] && [ ! -e "$work/home/.local/share/applications/org.nvsuite.Muralis.desktop" ] ||
    fail "the disc's installer installed a private copy beside the system's"
echo "disc's installer on a system installation: starts the installed editor"
stop_last

start_as_user "$work/root/usr/bin/nvcheck"
wait_until 60 screen_shows $LAUNCHER_MENU || fail "the launcher's menu of the installed disc never showed"
echo "launcher: menu of the installed sample disc"
