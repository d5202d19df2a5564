# Helpers for checks that run the programs on a virtual X display. Sourced.

# start_display: a private Xvfb of 1024 x 768; sets DISPLAY and stops the server on exit.
start_display() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        if wait_until 20 xdpyinfo_ok; then
            return 0
        fi
        kill "$XVFB_PID" 2>/dev/null || true
    done
    echo "no X display could be started" >&2
    return 1
}
xdpyinfo_ok() { xdpyinfo >/dev/null 2>&1 || xset q >/dev/null 2>&1; }

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds, at most SECONDS.
wait_until() {
    local deadline=$(($(date +%s) + $1))
    shift
    while ! "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.3
    done
}

# screen_shows X,Y=R,G,B ...: every listed pixel of the screen has its colour.
screen_shows() {
    local shot spec want got
    shot=$(mktemp --suffix=.png)
    import -window root "$shot" 2>/dev/null || { rm -f "$shot"; return 1; }
    for spec in "$@"; do
        want="srgb(${spec#*=})"
        got=$(convert "$shot" -format "%[pixel:p{${spec%=*}}]" info: 2>/dev/null)
        if [ "$got" != "$want" ]; then
            LAST_SCREEN="$shot"
            return 1
        fi
    done
    rm -f "$shot"
}

# The player's main menu of the sample book (its 800 x 600 stage centred on the screen): the
# menu's background and the "Salir" button.
PLAYER_MENU="140,600=90,10,10 545,470=138,28,28"
# The editor's start page: its heading band and the page below.
EDITOR_START="10,90=20,40,90 20,500=238,242,250"
# The editor showing the sample poster: its style's heading band and the clip-art heart.
EDITOR_SAMPLE="500,150=20,40,90 110,305=201,39,52"
