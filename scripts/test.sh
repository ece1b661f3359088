#!/usr/bin/env bash
# Installs what is missing (Debian, as root), builds every configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/pakete.sh
installiere_fehlende cmake g++ make libgtest-dev googletest python3 g++-mingw-w64-x86-64 wine wine64

# The Windows build runs its unit tests and the same end-to-end tables under Wine.
export WINEDEBUG=-all
wineboot -i >/dev/null 2>&1 || true

for preset in default sanitize windows; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
  ctest --preset "$preset"
done
cmake --build --preset windows --target windows-zip
