#!/usr/bin/env bash
# Builds Velmora and opens it on the demo folder that the build places
# beside the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
extra=()
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  extra=(xvfb xauth)
fi
bash "$root/scripts/setup.sh" "${extra[@]}"
bash "$root/scripts/build.sh"
program="${VELMORA_BUILD:-$root/build}/src/gui/velmora"
if ((${#extra[@]})); then
  echo "No display found: running under a virtual X server (xvfb-run)."
  exec xvfb-run -a "$program"
fi
exec "$program"
