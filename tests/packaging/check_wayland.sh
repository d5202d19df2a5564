#!/usr/bin/env bash
# The book and the editor on a Wayland compositor (weston, its output a window of a private X
# server that gives it a keyboard): in a Wayland session the player draws natively with nothing
# asked for, full screen with the book centred; Ctrl+F's search box sits at the top left and takes
# what is typed; a message over it shows; "Instalar Muralis" brings the editor up in front, and the
# book is back when the editor ends.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/checks.sh"

start_display
new_user "$work/home"
printf '[QTR]\r\nDIR=%s/disc/book\\\r\n' "$build" >"$work/windows/NORVALE.INI"
# No on-screen keyboard over the book: the keys come from the X server.
printf '[core]\nidle-time=0\n[input-method]\npath=/bin/true\n' >"$work/weston.ini"
XDG_RUNTIME_DIR="$work/runtime" weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman \
    --width=1024 --height=768 --socket=wayland-nv >"$work/weston.log" 2>&1 &
pids+=($!)
wait_until 30 test -S "$work/runtime/wayland-nv" || { cat "$work/weston.log"; fail "weston did not start"; }
keys() { xdotool key --delay 150 "$@"; }

# The session says Wayland; there is no X display for the program at all.
wayland_env=()
for a in "${user_env[@]}"; do [[ $a == DISPLAY=* ]] || wayland_env+=("$a"); done
"${wayland_env[@]}" WAYLAND_DISPLAY=wayland-nv XDG_SESSION_TYPE=wayland \
    "$build/disc/NveBook" >>"$work/log" 2>&1 &
pids+=($!)
book=${pids[-1]}
wait_until 60 screen_shows $PLAYER_MENU || fail "the book's menu never showed full screen and centred"
echo "book: native on Wayland, full screen, centred"

CHAPTER="130,96=33,61,108 118,600=46,84,150"
keys Tab Return
wait_until 60 screen_shows $CHAPTER || fail "the first part never opened by keyboard"
keys ctrl+f
# The box's own picture at the screen's top left, and the letters typed in its field.
wait_until 20 screen_shows "30,190=12,33,95" || fail "the search box is not at the top left"
xdotool type --delay 80 "zzzzq"
typed() {
    import -window root "$work/screen.png" 2>/dev/null &&
        [ "$(convert "$work/screen.png" -crop 60x14+66+63 -format '%[fx:maxima.r>0.98]' info:)" = 1 ]
}
wait_until 20 typed || fail "what was typed did not reach the search box"
keys Return
# The compositor places the message itself: somewhere over the screen's middle, dark red.
message() {
    import -window root "$work/screen.png" 2>/dev/null &&
        [ "$(convert "$work/screen.png" -crop 1x1+450+420 -format '%[fx:r>0.3 && g<0.15 && b<0.15]' info:)" = 1 ]
}
wait_until 20 message || fail "the message over the search box did not show"
keys Return
wait_until 20 eval '! message' || fail "the message did not go"
# The keyboard comes back to the search box once the compositor has it back from the message:
# Esc closes the box, and the next one, in the chapter, goes back to the menu.
box_gone() {
    xdotool key Escape
    import -window root "$work/screen.png" 2>/dev/null &&
        [ "$(convert "$work/screen.png" -format '%[pixel:p{30,190}]' info:)" != "srgb(12,33,95)" ]
}
wait_until 20 box_gone || fail "Esc did not close the search box"
keys Escape
wait_until 30 screen_shows $PLAYER_MENU || fail "the search box took the keyboard along when it went"
echo "search: at the top left, typed into, its message in front, the keyboard given back"

# "Instalar Muralis", the seventh of the menu's buttons: the editor installs for this user and
# comes up in front of the book.
keys Tab Tab Tab Tab Tab Tab Tab Return
wait_until 240 screen_shows 500,120=20,40,90 500,600=238,242,250 || fail "the editor did not come up in front"
editor=$(pgrep -f "$work/home/.local/lib/nvsuite/Muralis" | head -1)
[ -n "$editor" ] || fail "the editor was not started"
stop_process "$editor"
wait_until 30 screen_shows $PLAYER_MENU || fail "the book did not come back after the editor"
echo "editor: in front of the book, the book back after it"
