#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# Usage: setup.sh [extra packages...]
set -euo pipefail

# Qt Charts' CMake files also need Qt OpenGL's, which its package does not pull in.
packages=(g++ cmake ninja-build qt6-base-dev qt6-charts-dev libqt6opengl6-dev dpkg-dev fonts-wine "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi
