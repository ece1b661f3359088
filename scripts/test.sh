#!/usr/bin/env bash
# Installs what is missing (Debian, as root), builds every configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

pakete=(cmake g++ make libgtest-dev python3)
fehlend=()
for paket in "${pakete[@]}"; do
  dpkg-query -W -f='${Status}' "$paket" 2>/dev/null | grep -q "install ok installed" || fehlend+=("$paket")
done
if ((${#fehlend[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Fehlende Pakete: ${fehlend[*]} (als root installieren)" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${fehlend[@]}"
fi

for preset in default sanitize; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
  ctest --preset "$preset"
done
