#!/usr/bin/env bash
# A copy of the built disc, as a user copies a disc to a folder, started with nothing set up (no
# NORVALE.INI in the Windows directory): the launcher's "Leer el atlas", chosen by keyboard, opens
# the copy's own book at its menu.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/checks.sh"

cp -a "$build/disc" "$work/copia del disco"
start_display
new_user "$work/home"
[ ! -e "$work/windows/NORVALE.INI" ] || fail "a NORVALE.INI was set up"

start_as_user "$work/copia del disco/nvcheck"
wait_until 60 screen_shows $LAUNCHER_MENU || fail "the copy's launcher menu never showed"
# The menu starts on its first entry, "Leer el atlas".
xdotool key Return
wait_until 60 screen_shows $PLAYER_MENU || fail "the copy's book never reached its menu"
book=$(pgrep -f "$work/copia del disco/NveBook" | head -1)
[ -n "$book" ] || fail "the book was not started from the copy"
pids+=("$book")
echo "copy of the disc: its launcher opened its own book"
