#!/usr/bin/env bash
# Builds the tool and doubles the bundled sample file into build/beispiel-doppelt.brl.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/pakete.sh
installiere_fehlende cmake g++ make
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target brldoppel
./build/release/brldoppel examples/beispiel.brl build/beispiel-doppelt.brl /L:1
