#!/usr/bin/env bash
# Installs what the engine needs to build and run (Debian 12), then configures and builds it.
# Idempotent: packages already present are not fetched again. Usage: scripts/setup.sh [build-dir] [cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(libsfml-dev liblua5.3-dev libglew-dev libbullet-dev libopenal-dev libalut-dev libimgui-dev
          libglm-dev googletest libgtest-dev libbenchmark-dev libtinyobjloader-dev xvfb xauth xdotool x11-utils fonts-liberation
          libxtst-dev libxcb1-dev libxrandr-dev libfontconfig-dev sox pkg-config cmake g++ make ccache lua-check dpkg-dev lintian
          file binutils gdb groff-base man-db glslang-tools zip unzip)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The game's default font is Liberation Sans, installed by the system and linked, never committed.
mkdir -p game/fonts
ln -sf /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf game/fonts/arial.ttf

BUILD_DIR="${1:-build}"
shift || true
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
