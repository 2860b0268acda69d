#!/usr/bin/env bash
# Builds Velmora with its tests and runs every test headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# lintian checks the Debian package (test_package); nothing else needs it.
bash "$root/scripts/setup.sh" lintian
bash "$root/scripts/build.sh"
cd "${VELMORA_BUILD:-$root/build}"
ctest --output-on-failure --timeout 600
