#!/usr/bin/env bash
# Installs the pinned Ruffle web player from the npm registry into third_party/ruffle.
set -euo pipefail
RUFFLE_VERSION=0.6.0
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dest="$root/third_party/ruffle"
if [ -f "$dest/.version" ] && [ "$(cat "$dest/.version")" = "$RUFFLE_VERSION" ]; then
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
( cd "$work" && npm pack --silent "@ruffle-rs/ruffle@$RUFFLE_VERSION" >/dev/null )
rm -rf "$dest"; mkdir -p "$dest"
tar -xzf "$work"/*.tgz -C "$dest" --strip-components=1
echo "$RUFFLE_VERSION" > "$dest/.version"
echo "fetch-ruffle: Ruffle $RUFFLE_VERSION in third_party/ruffle"
