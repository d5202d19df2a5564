#!/usr/bin/env bash
# The demo command with the build folder named by an absolute path and by a relative one: the
# player's NORVALE.INI must name the real book, and nothing may be written below the checkout.
# cmake and the virtual display are stand-ins here (the build is this test's own, and the
# launcher is started by other checks): what is checked is the script's own handling of paths.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A copy of the scripts in a checkout of their own, so the real one is never written to.
mkdir -p "$work/checkout/scripts" "$work/stubs"
cp "$source_dir"/scripts/*.sh "$work/checkout/scripts/"
mkdir -p "$work/checkout/third_party" && cp -R "$source_dir/third_party/ruffle" "$work/checkout/third_party/"
printf '#!/bin/sh\nexit 0\n' >"$work/stubs/cmake"
printf '#!/bin/sh\nfor a; do last=$a; done\necho "$last" >"%s/started"\n' "$work" >"$work/stubs/xvfb-run"
chmod +x "$work/stubs/cmake" "$work/stubs/xvfb-run"

for spelling in absolute relative; do
    rm -rf "$work/builds" "$work/started"
    mkdir -p "$work/builds/b"
    if [ $spelling = absolute ]; then dir="$work/builds/b"; else dir="../builds/b"; fi
    before=$(cd "$work/checkout" && find . | sort)
    (cd "$work/checkout" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR PATH="$work/stubs:$PATH" \
        NV_BUILD_DIR="$dir" scripts/run-demo.sh) >"$work/log" 2>&1 || { cat "$work/log"; fail "$spelling: the script failed"; }
    ini="$work/builds/b/demo-windows/NORVALE.INI"
    [ -f "$ini" ] || fail "$spelling: no NORVALE.INI in the build folder"
    grep -q "^DIR=$work/builds/b/disc/book\\\\" "$ini" || fail "$spelling: $(cat "$ini")"
    [ "$(cat "$work/started")" = "$work/builds/b/disc/nvcheck" ] || fail "$spelling: started $(cat "$work/started")"
    after=$(cd "$work/checkout" && find . | sort)
    [ "$before" = "$after" ] || fail "$spelling: the script wrote below the checkout: $(diff <(echo "$before") <(echo "$after"))"
    echo "run-demo with a $spelling build folder: book and launcher found, checkout untouched"
done
