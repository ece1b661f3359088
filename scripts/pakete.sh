# SPDX-License-Identifier: MIT
# Sourced by the other scripts: installs the Debian packages named that are missing (as root).
installiere_fehlende() {
  local fehlend=() paket
  for paket in "$@"; do
    dpkg-query -W -f='${Status}' "$paket" 2>/dev/null | grep -q "install ok installed" || fehlend+=("$paket")
  done
  ((${#fehlend[@]})) || return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "Fehlende Pakete: ${fehlend[*]} (als root installieren)" >&2
    return 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${fehlend[@]}"
}
