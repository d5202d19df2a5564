#!/usr/bin/env bash
# Brings every package the build, the programs and the tests need onto a Debian 12 machine.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-qpa-plugins qt6-image-formats-plugins
  qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev qt6-pdf-dev
  qt6-charts-dev qt6-multimedia-dev qt6-speech-dev qt6-speech-speechd-plugin qt6-wayland
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-alsa timgm6mb-soundfont
  libzip-dev libsqlite3-dev libstemmer-dev zip unzip libcurl4-openssl-dev libqpdf-dev libcups2-dev libpng-dev qt6-translations-l10n
  libqt6svg6
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev libfuzzer-14-dev
  xvfb xauth x11-xserver-utils imagemagick tigervnc-standalone-server python3-aiosmtpd
  libx11-dev libxrandr-dev e2fsprogs xdg-utils
  dpkg-dev desktop-file-utils appstream libglib2.0-bin shared-mime-info lintian
  fonts-liberation2 fonts-dejavu-core fonts-wine
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus hunspell-es openssl
  at-spi2-core python3-pyatspi xdotool openbox
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng orca fonts-opendyslexic weston
  cups cups-client cups-ipp-utils printer-driver-cups-pdf
)
# A machine may already carry a newer Node.js than Debian's; keep it.
command -v npm >/dev/null 2>&1 || APT_PACKAGES+=(nodejs npm)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Ruffle, pinned; fetched once into a cache beside the sources (not committed).
"$here/fetch-ruffle.sh"
