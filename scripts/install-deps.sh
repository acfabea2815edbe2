#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Each package is checked with dpkg first; apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # windows and controls
  qt6-base-dev qt6-qpa-plugins libgl-dev libxkbcommon-dev libqscintilla2-qt6-dev
  # documents, archives, database, network
  libpugixml-dev libzip-dev libsqlite3-dev libcurl4-openssl-dev
  # pictures and fonts
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libgif-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # sound and speech
  libmp3lame-dev libmpg123-dev libsdl2-dev libespeak-ng-dev espeak-ng-data
  # spelling
  libhunspell-dev hunspell-en-us
  # opening files and addresses with the desktop
  xdg-utils
  # running the server scripts in tests
  php-cli
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
