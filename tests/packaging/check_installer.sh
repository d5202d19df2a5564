#!/usr/bin/env bash
# The sample disc's MURALIS\INSTALAR.EXE, run as the book runs it, for a new user whose home has
# a blank in its name: the editor, its data, menu entry, icons and the poster type land in the
# user's folders, the editor starts at its start page, and opening a poster the way a file
# manager's double-click does starts the installed editor on it.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/checks.sh"

# The disc: the book's MURALIS folder and the editor's sample installation beside the book.
mkdir -p "$work/disc/book"
cp -R "$build/disc/book/MURALIS" "$work/disc/book/"
cp -R "$build/disc/muralis" "$work/disc/"
rm -rf "$work/disc/muralis/Temp" "$work/disc/muralis/Usuario" "$work/disc/muralis/SETTINGS.INI"
home="$work/home of lector"
mkdir -p "$home"
cp "$build/disc/muralis/Ejemplo.muf" "$home/Mi póster.muf"

start_display
new_user "$home"

start_as_user "$work/disc/book/MURALIS/INSTALAR.EXE"
installer=${pids[-1]}
wait_until 60 screen_shows $EDITOR_START || fail "the installed editor's start page never showed"
programs="$home/.local/lib/nvsuite"
data="$home/.local/share"
[ "$(readlink -f /proc/$installer/exe)" = "$programs/Muralis" ] || fail "the installer started $(readlink -f /proc/$installer/exe)"
cmp -s "$programs/Muralis" "$build/disc/muralis/Muralis" || fail "the program"
for f in nvsuite/muralis/DAT/mu.nvi nvsuite/muralis/TEMAS/VERTICAL nvsuite/muralis/Ejemplo.muf \
    applications/org.nvsuite.Muralis.desktop icons/hicolor/scalable/apps/org.nvsuite.Muralis.svg \
    icons/hicolor/scalable/mimetypes/application-x-muralis-poster.svg mime/packages/org.nvsuite.Muralis.xml \
    mime/application/x-muralis-poster.xml; do
    [ -e "$data/$f" ] || fail "missing $data/$f"
done
[ ! -e "$data/nvsuite/muralis/Muralis" ] || fail "the program copied as data"
[ -L "$data/Muralis/DAT" ] && [ -d "$data/Muralis/Temp" ] || fail "the editor's own folder"
# Its Spanish dictionary is found, though it lies with the data and not beside the program.
[ -e "$data/Muralis/diccionarios/es.bdic" ] ||
    fail "the installed editor finds no dictionary: $(ls -l "$data/Muralis/diccionarios" 2>&1)"
desktop-file-validate "$data/applications/org.nvsuite.Muralis.desktop" || fail "the menu entry"
grep -qxF "Exec=\"$programs/Muralis\" %f" "$data/applications/org.nvsuite.Muralis.desktop" ||
    fail "Exec: $(grep ^Exec "$data/applications/org.nvsuite.Muralis.desktop")"
handlers=$(as_user gio mime application/x-muralis-poster)
grep -q '^Default application .*: org.nvsuite.Muralis.desktop$' <<<"$handlers" ||
    fail "the editor is not the posters' handler: $handlers"
stop_process "$installer"

# The sample poster was made in another installation's folder (not on this machine).
unzip -p "$home/Mi póster.muf" mufHtmlEditor.txt >"$work/poster.htm"
grep -qaF 'href="C:\Archivos de programa\Muralis\TEMAS\' "$work/poster.htm" ||
    fail "the sample poster names its style elsewhere: $(grep -ao 'href="[^"]*"' "$work/poster.htm")"

# A double-click in a file manager: the type from the shared database, then its handler.
type=$(as_user gio info -a standard::content-type "$home/Mi póster.muf" | sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/x-muralis-poster ] || fail "the poster's type is '$type'"
as_user gio open "$home/Mi póster.muf" >>"$work/log" 2>&1
opened() {
    local p
    for p in $(pgrep -f "$programs/Muralis"); do
        if [ "$(tr '\0' '\n' </proc/$p/cmdline | tail -1)" = "$home/Mi póster.muf" ]; then
            pids+=("$p")
            return 0
        fi
    done
    return 1
}
wait_until 30 opened || fail "the double-click did not open the poster in the installed editor"
# It shows its style and pictures from the user's installation.
wait_until 60 screen_shows $EDITOR_SAMPLE || fail "the poster showed without its style or pictures"
echo "installed for the user below $home; the poster opened in $programs/Muralis"
