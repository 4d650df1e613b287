#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again: when all
# packages are present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache mold pkg-config git
  zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libsdl2-dev libbullet-dev libenet-dev libfreetype-dev
  libcurl4-openssl-dev nlohmann-json3-dev
  libegl-dev libgl-dev libgles-dev libegl1-mesa libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
