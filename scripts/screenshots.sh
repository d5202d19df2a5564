#!/usr/bin/env bash
# Screenshots of the three programs for the README: scripts/screenshots.sh [build-dir] [out-dir]
# (defaults: build and docs/images). Each program runs on a private virtual display (Xvfb) as a
# new user whose home, XDG folders, runtime folder and Windows directory lie in a temporary folder,
# from a copy of the built disc, so nothing of the user's or of the build is touched. Every step
# waits for what it needs (a window shown, a screen's known colours, the picture holding still),
# never a fixed time. Needs Xvfb, xdotool and ImageMagick (scripts/install-deps.sh installs them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/docs/images}

die() { echo "screenshots: $*" >&2; exit 1; }
for tool in Xvfb xdotool import convert compare setsid; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (scripts/install-deps.sh installs it)"
done
[ -d "$build/disc" ] || die "no built disc in $build/disc (build the targets demo_disc demo_muralis demo_launcher first)"
build=$(cd "$build" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
for f in disc/nvcheck disc/nvcheck.ini disc/NveBook disc/book disc/muralis/Muralis disc/muralis/Ejemplo.muf; do
    [ -e "$build/$f" ] || die "$build/$f is missing"
done

work=$(mktemp -d)
group=""     # the process group of the program running now (the program and its helpers)
xvfb_pid=""
cleanup() {
    stop_program
    stop_display
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds, at most SECONDS.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}
alive() { kill -0 "$1" 2>/dev/null; }

# A copy of the disc: a run writes into the editor's folder and the player's state, and a rebuild
# of the build's own disc while this runs changes nothing here.
tar -C "$build" -cf - --exclude='disc/muralis/Temp/*' --exclude='disc/muralis/Usuario/*' disc | tar -C "$work" -xf -
disc=$work/disc

# start_display WxH: a private Xvfb on a display number the server picks itself.
start_display() {
    local number=$work/display
    : >"$number"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    xvfb_pid=$!
    wait_until 30 test -s "$number" || die "no virtual display could be started"
    DISPLAY=":$(head -n1 "$number")"
    export DISPLAY
    screen_w=${1%x*}
    screen_h=${1#*x}
}
stop_display() {
    [ -n "$xvfb_pid" ] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

# start_program PROGRAM ARGS...: as a new user with everything in $work/user (made afresh), in a
# process group of its own so that its helper processes end with it.
start_program() {
    local user=$work/user
    rm -rf "$user"
    mkdir -p "$user/home" "$user/config/pulse" "$user/data" "$user/cache" "$user/state" "$user/runtime" \
        "$user/windows"
    chmod 700 "$user/runtime"
    # No sound server is started for this user; the book plays its music silently.
    printf 'autospawn = no\n' >"$user/config/pulse/client.conf"
    # The player's book: the copy's, named by the Windows directory's NORVALE.INI.
    printf '[QTR]\r\nDIR=%s\\\r\n' "$disc/book" >"$user/windows/NORVALE.INI"
    local env=(env -i PATH=/usr/bin:/bin HOME="$user/home" DISPLAY="$DISPLAY" LANG=C.UTF-8
        XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" XDG_CACHE_HOME="$user/cache"
        XDG_STATE_HOME="$user/state" XDG_RUNTIME_DIR="$user/runtime" WINDIR="$user/windows"
        QT_QPA_PLATFORM=xcb QT_MEDIA_BACKEND=gstreamer)
    # The web engine's sandbox refuses to run as root.
    [ "$(id -u)" -ne 0 ] || env+=(QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox)
    (cd "$(dirname "$1")" && exec setsid "${env[@]}" "$@") >>"$work/log" 2>&1 </dev/null &
    group=$!
}
stop_program() {
    [ -n "$group" ] || return 0
    kill -TERM -- "-$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
    if ! wait_until 20 group_gone "$group"; then
        kill -KILL -- "-$group" 2>/dev/null || true
    fi
    group=""
}
group_gone() { ! kill -0 -- "-$1" 2>/dev/null; }

fail() {
    echo "screenshots: $*" >&2
    [ ! -f "$work/log" ] || tail -20 "$work/log" >&2
    if [ -f "$work/shot.png" ]; then
        cp "$work/shot.png" "$out/last-screen-on-failure.png"
        echo "screenshots: the last screen taken is $out/last-screen-on-failure.png" >&2
    fi
    exit 1
}

# window_shown CLASS: a window of the program is mapped; its largest one's geometry goes into
# win_x, win_y, win_w, win_h.
window_shown() {
    local id best=0 WIDTH HEIGHT X Y
    alive "$group" || fail "the program ended early"
    for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
        WIDTH=0 HEIGHT=0
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')" || continue
        if [ "$((WIDTH * HEIGHT))" -gt "$best" ] && [ "$WIDTH" -gt 1 ]; then
            best=$((WIDTH * HEIGHT))
            win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
        fi
    done
    [ "$best" -gt 0 ]
}

# one_window CLASS: the program shows one window only (its main window).
one_window() {
    local id n=0 WIDTH HEIGHT
    alive "$group" || fail "the program ended early"
    for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
        WIDTH=0 HEIGHT=0
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')" || continue
        [ "$WIDTH" -le 1 ] || [ "$HEIGHT" -le 1 ] || n=$((n + 1))
    done
    [ "$n" -eq 1 ]
}

# shows DX DY X,Y=R,G,B ...: every listed pixel, offset by DX,DY, has its colour on the screen.
shows() {
    local dx=$1 dy=$2 spec got x y
    shift 2
    alive "$group" || fail "the program ended early"
    import -window root "$work/shot.png" 2>/dev/null || return 1
    for spec in "$@"; do
        x=${spec%%,*}
        y=${spec%%=*}
        y=${y#*,}
        got=$(convert "$work/shot.png" -format "%[pixel:p{$((x + dx)),$((y + dy))}]" info: 2>/dev/null) || return 1
        [ "$got" = "srgb(${spec#*=})" ] || return 1
    done
}

# still: two screens taken one after the other are the same (the screen has done its painting).
still() {
    import -window root "$work/a.png" 2>/dev/null || return 1
    import -window root "$work/b.png" 2>/dev/null || return 1
    compare -metric AE "$work/a.png" "$work/b.png" null: >/dev/null 2>&1
}

# save NAME [WxH+X+Y]: once the screen holds still (at most 10 s), the screen or that part of it
# as $out/NAME.png, without the file's dates; in 256 colours when it would pass 200 KB.
save() {
    wait_until 10 still || echo "screenshots: $1: the screen kept changing; taking it as it is" >&2
    import -window root "$work/b.png"
    local crop=() file=$out/$1.png
    [ -z "${2:-}" ] || crop=(-crop "$2" +repage)
    convert "$work/b.png" "${crop[@]}" -strip -define png:exclude-chunks=date,time \
        -define png:compression-level=9 "$file"
    if [ "$(stat -c %s "$file")" -gt 204800 ]; then
        convert "$work/b.png" "${crop[@]}" -strip -define png:exclude-chunks=date,time -colors 256 "PNG8:$file"
    fi
    echo "screenshots: $file ($(identify -format '%wx%h' "$file"), $(($(stat -c %s "$file") / 1024)) KB)"
}

# click_until SECONDS X Y CONDITION...: clicks at X,Y until CONDITION holds (a movie takes its
# first clicks only once its player runs), waiting up to SECONDS after each click, three clicks.
click_until() {
    local seconds=$1 x=$2 y=$3
    shift 3
    for _ in 1 2 3; do
        xdotool mousemove "$x" "$y" click 1
        if wait_until "$seconds" "$@"; then
            xdotool mousemove 0 0 # no button left lit under the pointer
            return 0
        fi
    done
    return 1
}

# The colours that tell a screen: the launcher's menu (its "Instalar Flash Player" plate, relative
# to the menu window), the book's main menu (its background and "Salir"), a chapter (the text's
# background, the strip and its "Menú") and the gallery (its topics, "Menú" and the page arrow),
# relative to the book's 800 x 600 stage. The launcher's, the book menu's and the editor's are the
# ones the packaging checks (tests/packaging/checks.sh) look for.
LAUNCHER_MENU=("309,398=170,30,30" "479,427=170,30,30")
BOOK_MENU=("28,516=90,10,10" "433,386=138,28,28")
BOOK_CHAPTER=("768,216=192,192,192" "8,516=46,84,150" "718,561=138,28,28")
BOOK_GALLERY=("100,300=126,156,253" "698,536=138,28,28" "775,216=40,60,150")
# The editor with the sample poster: the poster's heading band and the clip-art heart.
EDITOR_POSTER=("500,150=20,40,90" "110,340=202,41,46")

started=$SECONDS

# The launcher: intro, machine check, launch menu.
start_display 1024x768
start_program "$disc/nvcheck"
wait_until 120 window_shown nvcheck || fail "the launcher's window never showed"
# The menu window is the launcher's largest; its colours are looked for relative to it.
launcher_menu_shown() { window_shown nvcheck && shows "$win_x" "$win_y" "${LAUNCHER_MENU[@]}"; }
wait_until 120 launcher_menu_shown || fail "the launcher's menu never showed"
save launcher-menu "${win_w}x${win_h}+${win_x}+${win_y}"
stop_program
stop_display

# The player: its main menu, a chapter of the first part, the gallery.
start_display 1024x768
start_program "$disc/NveBook"
wait_until 120 window_shown NveBook || fail "the player's window never showed"
# The book's 800 x 600 stage, centred on the screen.
sx=$(((screen_w - 800) / 2))
sy=$(((screen_h - 600) / 2))
stage="800x600+$sx+$sy"
wait_until 120 shows "$sx" "$sy" "${BOOK_MENU[@]}" || fail "the book's menu never showed"
save book-menu "$stage"
click_until 20 $((sx + 250)) $((sy + 158)) shows "$sx" "$sy" "${BOOK_CHAPTER[@]}" ||
    fail "\"Primera parte\" opened no chapter"
save book-chapter "$stage"
xdotool key Escape
wait_until 60 shows "$sx" "$sy" "${BOOK_MENU[@]}" || fail "Esc did not bring the menu back"
click_until 20 $((sx + 250)) $((sy + 318)) shows "$sx" "$sy" "${BOOK_GALLERY[@]}" ||
    fail "\"Galería\" opened no gallery"
save book-gallery "$stage"
stop_program
stop_display

# The editor with the sample poster (a copy: the editor may write to what it opens).
start_display 1024x768
cp "$disc/muralis/Ejemplo.muf" "$work/Ejemplo.muf"
start_program "$disc/muralis/Muralis" "$work/Ejemplo.muf"
wait_until 120 window_shown Muralis || fail "the editor's window never showed"
wait_until 120 shows 0 0 "${EDITOR_POSTER[@]}" || fail "the editor never showed the sample poster"
# The start splash, shown over the editor as it starts, closes itself after a few seconds.
wait_until 60 one_window Muralis || fail "the editor's start splash never closed"
save editor-poster
stop_program
stop_display

echo "screenshots: done in $((SECONDS - started)) s"
