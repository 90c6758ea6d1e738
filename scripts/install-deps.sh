#!/usr/bin/env bash
# Installs the Debian 12 packages the game, its content tools and its tests
# need. Idempotent and quiet when everything is already there. Run as root.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libharfbuzz-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pil python3-numpy python3-fonttools vorbis-tools
  fonts-kiloji fonts-vlgothic fontconfig
  xvfb xauth xdotool desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run this script as root (or install them with apt-get)." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
