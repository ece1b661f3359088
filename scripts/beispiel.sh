#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the tool and doubles the bundled sample file into build/beispiel-doppelt.brl. It needs
# only a compiler, CMake and make: the tests, which need more, are left to scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/pakete.sh
installiere_fehlende cmake g++ make
cmake --preset release -DBRLDOPPEL_TESTS=OFF >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
./build/release/brldoppel examples/beispiel.brl build/beispiel-doppelt.brl /L:1
cat <<TEXT

Programm:  $PWD/build/release/brldoppel
Ausgabe:   $PWD/build/beispiel-doppelt.brl
Hilfe:     ./build/release/brldoppel /?
Installieren (nach /usr/local, als root):  cmake --install build/release
Als Debian-Paket (braucht dpkg-dev und file):  cpack --preset release && apt install ./build/release/brldoppel_*.deb
TEXT
