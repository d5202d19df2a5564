# Sourced by the packaging checks: a work folder that goes at the end with every program the
# check started, a failure's report, and the programs run as a new user on a private virtual
# display.
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do stop_process "$p"; done
    [ -z "${XVFB_PID:-}" ] || stop_process "$XVFB_PID"
    rm -rf "$work" || true
}
trap cleanup EXIT
# fail MESSAGE: the message, the programs' last output and the last screen taken.
fail() {
    echo "FAIL: $*" >&2
    [ ! -f "$work/log" ] || tail -30 "$work/log" >&2
    keep_last_screen
    exit 1
}

# new_user HOME: the user the programs run as (after start_display): that home, a private
# runtime folder and Windows directory, the environment of a fresh login.
new_user() {
    mkdir -p "$1" "$work/runtime" "$work/windows"
    chmod 700 "$work/runtime"
    [ "$(id -u)" -ne 0 ] || export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
    user_env=(env -i PATH=/usr/bin:/bin HOME="$1" DISPLAY="$DISPLAY" WINDIR="$work/windows"
        XDG_RUNTIME_DIR="$work/runtime" QT_MEDIA_BACKEND=gstreamer LANG=C.UTF-8
        ${QTWEBENGINE_CHROMIUM_FLAGS:+QTWEBENGINE_CHROMIUM_FLAGS="$QTWEBENGINE_CHROMIUM_FLAGS"})
}
# as_user COMMAND...: runs it as that user.
as_user() { "${user_env[@]}" "$@"; }
# start_as_user PROGRAM ARGS...: starts it as that user in the background, its output in the log;
# its process (the program itself) is the last of $pids.
start_as_user() {
    "${user_env[@]}" "$@" >>"$work/log" 2>&1 &
    pids+=($!)
}
stop_last() { stop_process "${pids[-1]}"; }

# start_display: a private Xvfb of 1024 x 768 on a display number the server picks itself; sets
# DISPLAY and XVFB_PID.
start_display() {
    local number="$work/display"
    : >"$number"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    XVFB_PID=$!
    wait_until 30 test -s "$number" || { echo "no X display could be started" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$number")"
}

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds, at most SECONDS.
wait_until() {
    local deadline=$(($(date +%s) + $1))
    shift
    while ! "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.3
    done
}

# screen_shows X,Y=R,G,B ...: every listed pixel of the screen has its colour. The last picture
# taken stays as $work/screen.png for a failure's report.
screen_shows() {
    local shot="$work/screen.png" spec got
    import -window root "$shot" 2>/dev/null || return 1
    for spec in "$@"; do
        got=$(convert "$shot" -format "%[pixel:p{${spec%=*}}]" info: 2>/dev/null)
        [ "$got" = "srgb(${spec#*=})" ] || return 1
    done
}

# stop_process PID: ends a program and waits until it is gone (it need not be a child).
stop_process() {
    kill "$1" 2>/dev/null || return 0
    wait "$1" 2>/dev/null || true # reaps a child; returns at once for any other process
    wait_until 20 gone "$1" || kill -9 "$1" 2>/dev/null || true
}
gone() { ! kill -0 "$1" 2>/dev/null; }

# keep_last_screen: copies the last picture taken where it outlives $work, and says where.
keep_last_screen() {
    local kept="${TMPDIR:-/tmp}/nv-packaging-$(basename "$0" .sh).png"
    [ -f "$work/screen.png" ] && cp "$work/screen.png" "$kept" && echo "last screen: $kept" >&2
    return 0
}

# The player's main menu of the sample book (its 800 x 600 stage centred on the screen): the
# menu's background and the "Salir" button.
PLAYER_MENU="140,600=90,10,10 545,470=138,28,28"
# The editor's start page: its heading band and the page below.
EDITOR_START="10,90=20,40,90 20,500=238,242,250"
# The editor showing the sample poster: its style's heading band and the clip-art heart.
EDITOR_SAMPLE="500,150=20,40,90 110,340=202,41,46"
# The launcher's menu of the sample disc (500 x 440, centred): its "Instalar Flash Player" plate.
LAUNCHER_MENU="570,561=170,30,30 740,590=170,30,30"
