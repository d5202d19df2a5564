#!/bin/sh
# Runs a command on a private session bus with the accessibility bus screen readers use already
# started on it (programs look for it once, when they start): the desktop's own bus and screen
# reader stay out of it.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_RUNTIME_DIR="$home"
# What the accessibility bus keeps (whether a screen reader runs) stays in this run's own settings.
export XDG_CONFIG_HOME="$home/config"
dbus-run-session -- sh -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null && exec "$@"' with_atspi "$@"
