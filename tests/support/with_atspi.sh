#!/bin/sh
# Runs a command on a private session bus, where the accessibility bus screen readers use is
# started on demand: the desktop's own bus and screen reader stay out of it.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_RUNTIME_DIR="$home"
dbus-run-session -- "$@"
