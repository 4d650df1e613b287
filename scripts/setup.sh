#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again: when all
# packages are present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache mold pkg-config git
  zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libsdl2-dev libbullet-dev libenet-dev libfreetype-dev
  libcurl4-openssl-dev nlohmann-json3-dev libpcre2-dev libssl-dev
  libopenal-dev libsndfile1-dev sox
  libegl-dev libgl-dev libgles-dev libegl1-mesa libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# UI typefaces: free fonts from the npm registry's @fontsource packages (only the font files
# are unpacked; no package code runs). Without them the game falls back to DejaVu Sans and
# says so once per font slot, so a failed download is a warning, not an error.
if [ "$(id -u)" -eq 0 ]; then
  FONT_DIR=/usr/local/share/zorvane/fonts
else
  FONT_DIR="${XDG_DATA_HOME:-$HOME/.local/share}/zorvane/Fonts"
fi
FONT_FILES=(
  "alfa-slab-one:alfa-slab-one-latin-400-normal.woff2"
  "barlow-condensed:barlow-condensed-latin-500-normal.woff2"
  "barlow-condensed:barlow-condensed-latin-600-normal.woff2"
  "barlow-condensed:barlow-condensed-latin-800-normal.woff2"
  "barlow:barlow-latin-500-normal.woff2"
  "coustard:coustard-latin-900-normal.woff2"
  "special-elite:special-elite-latin-400-normal.woff2"
  "permanent-marker:permanent-marker-latin-400-normal.woff2"
)
fonts_missing=()
for entry in "${FONT_FILES[@]}"; do
  pkg="${entry%%:*}"; file="${entry#*:}"
  [ -f "$FONT_DIR/$file" ] || fonts_missing+=("$pkg")
done
if [ ${#fonts_missing[@]} -ne 0 ]; then
  if command -v npm >/dev/null 2>&1; then
    echo "setup: fetching UI fonts into $FONT_DIR"
    mkdir -p "$FONT_DIR"
    tmp="$(mktemp -d)"
    for pkg in $(printf '%s\n' "${fonts_missing[@]}" | sort -u); do
      if (cd "$tmp" && npm pack "@fontsource/$pkg" --silent >/dev/null 2>&1); then
        for tgz in "$tmp"/fontsource-"$pkg"-*.tgz; do
          tar -xzf "$tgz" -C "$tmp" --wildcards 'package/files/*-latin-*-normal.woff2' 2>/dev/null || true
        done
      else
        echo "setup: warning: could not fetch @fontsource/$pkg; its UI font slots use DejaVu Sans" >&2
      fi
    done
    for entry in "${FONT_FILES[@]}"; do
      file="${entry#*:}"
      [ -f "$tmp/package/files/$file" ] && cp "$tmp/package/files/$file" "$FONT_DIR/$file"
    done
    rm -rf "$tmp"
  else
    echo "setup: warning: npm not found; UI fonts fall back to DejaVu Sans" >&2
  fi
fi
