#!/usr/bin/env bash
# Installs what is needed, builds the programs and starts the sample disc under demo/ with its
# launcher, as inserting the disc would.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/install-deps.sh
build=${NV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target NveBook Muralis nvcheck demo_disc demo_muralis demo_launcher

# A private Windows directory whose NORVALE.INI points the player at the sample book, which
# the build lays out (with its movies) under the build folder.
# The build folder as an absolute path, whether NV_BUILD_DIR was given relative or absolute.
build=$(cd "$build" && pwd)
windir="$build/demo-windows"
mkdir -p "$windir"
printf '[QTR]\r\nDIR=%s/disc/book\\\r\n' "$build" > "$windir/NORVALE.INI"
export WINDIR="$windir"
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox}"
fi
export QT_MEDIA_BACKEND=gstreamer
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$build/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

# Without a display, run on a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 ${NV_DEMO_SCREEN:-1024x768}x24" "$build/disc/nvcheck" "$@"
fi
exec "$build/disc/nvcheck" "$@"
