#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing (Debian, as root), builds every configuration, runs every test,
# builds and tries the packages, and ends with one line per configuration and what it built.
# Each step's full output goes to build/logs/; a failing step shows the end of its log.
set -uo pipefail
cd "$(dirname "$0")/.."

source scripts/pakete.sh
installiere_fehlende cmake g++ make libgtest-dev googletest python3 g++-mingw-w64-x86-64 wine wine64 \
  groff-base man-db dpkg-dev file unzip clang libclang-rt-14-dev lintian strace acl locales || exit 1

# The Windows build runs its unit tests and the same end-to-end tables under Wine.
export WINEDEBUG=-all
wineboot -i >/dev/null 2>&1 || true

LOGS=build/logs
mkdir -p "$LOGS"
zusammenfassung=()
fehlgeschlagen=0

# Runs a step with its output in $LOGS/<name>.log; gives its status.
schritt() {
  local name=$1
  shift
  echo "== $name"
  if "$@" >"$LOGS/$name.log" 2>&1; then
    return 0
  fi
  tail -n 40 "$LOGS/$name.log"
  echo "!! $name fehlgeschlagen, ganzes Protokoll: $LOGS/$name.log"
  fehlgeschlagen=1
  return 1
}

# Adds a summary line: the configuration and ctest's own count, which counts a skipped test
# as passed; so the skipped ones are named.
ergebnis() {
  local name=$1 zeile uebersprungen
  zeile=$(grep -E "tests passed, [0-9]+ tests failed out of" "$LOGS/$name.log" | tail -n 1)
  uebersprungen=$(grep -E "^\s+[0-9]+ - .* \(Skipped\)$" "$LOGS/$name.log" | sed -E 's/^\s+[0-9]+ - (.*) \(Skipped\)$/\1/' | tr '\n' ' ')
  [[ -n $uebersprungen ]] && zeile+=" (übersprungen: ${uebersprungen% })"
  zusammenfassung+=("$(printf '%-10s %s' "$name" "${zeile:-kein Testergebnis, siehe $LOGS/$name.log}")")
}

for preset in default sanitize windows; do
  schritt "$preset" cmake --workflow --preset "$preset"
  ergebnis "$preset"
done

# The Debian package: built, looked into, installed, run, removed.
deb_pruefen() {
  local deb
  deb=$(ls build/release/brldoppel_*.deb) || return 1
  dpkg-deb -c "$deb" && dpkg-deb -I "$deb" || return 1
  if [[ $(id -u) -ne 0 ]]; then
    echo "nicht root: Installation übersprungen"
    return 0
  fi
  if dpkg-query -W brldoppel >/dev/null 2>&1; then
    echo "brldoppel ist schon installiert: Installation übersprungen"
    return 0
  fi
  # Each output is taken whole, as the help of /? and --help are compared. A grep -q that stops
  # at its match would close the pipe on a program still writing: the program then goes on
  # without its console and ends with the status of its job, 0 for the help.
  local hilfe langehilfe version
  dpkg -i "$deb" &&
    hilfe=$(/usr/bin/brldoppel /?) &&
    grep -q "Dieses Programm verdoppelt Brailleseiten." <<<"$hilfe" &&
    langehilfe=$(/usr/bin/brldoppel --help) && [[ $langehilfe == "$hilfe" ]] &&
    version=$(/usr/bin/brldoppel --version) && grep -q "^Lizenz: MIT" <<<"$version" &&
    python3 tests/vervollstaendigung.py /usr/share/bash-completion/completions/brldoppel &&
    [[ $(man -w brldoppel) == /usr/share/man/man1/brldoppel.1.gz ]] &&
    [[ $(man -L de -w brldoppel) == /usr/share/man/de/man1/brldoppel.1.gz ]]
  local status=$?
  dpkg -r brldoppel
  return $status
}
# The release build runs the same tests, and the fault injection that only it runs.
schritt release cmake --workflow --preset release
release_gebaut=$?
ergebnis release
if ((release_gebaut == 0)) && schritt deb deb_pruefen; then
  zusammenfassung+=("deb        gebaut, installiert, läuft, entfernt")
fi

# The portable POSIX forms, built on Linux in place of Linux's own: the unit tests, the rows
# of the end-to-end tables that do not depend on the kernel of the scans (the platform's rows),
# and the fault injection. This shows that the portable forms work; it cannot show that the
# tree builds on another system, since glibc declares every call the portable forms avoid.
schritt portabel cmake --workflow --preset portabel
ergebnis portabel

# lintian, as a Debian maintainer runs it: no error and no warning; what it says is logged.
lintian_pruefen() {
  lintian --pedantic --info --fail-on error,warning build/release/brldoppel_*.deb
}
if ((release_gebaut == 0)) && schritt lintian lintian_pruefen; then
  zusammenfassung+=("lintian    --pedantic: kein Fehler, keine Warnung")
fi

# Man pages, as the build writes them with version and date: no groff warning.
man_pruefen() {
  local warnungen
  warnungen=$(groff -man -Tutf8 -ww build/release/man/en/brldoppel.1 build/release/man/de/brldoppel.1 2>&1 >/dev/null)
  [[ -z $warnungen ]] || { echo "$warnungen"; return 1; }
}
if ((release_gebaut == 0)) && schritt man man_pruefen; then
  zusammenfassung+=("man        groff -ww: keine Warnung")
fi

# Every source, header, script and CMake file names its license. The files are found in the
# tree itself, not asked of git: a bare machine has no git, and a source archive no .git.
lizenz_pruefen() {
  local ohne
  ohne=$(find . \( -path ./build -o -path ./.git \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.in' -o -name '*.py' -o -name '*.sh' -o -name '*.bash' \
    -o -name '*.cmake' -o -name CMakeLists.txt -o -name '*.rc' -o -path ./.ci/run \) -print0 |
    xargs -0 grep -L SPDX-License-Identifier)
  [[ -z $ohne ]] || { echo "ohne SPDX-License-Identifier: $ohne"; return 1; }
}
schritt lizenz lizenz_pruefen && zusammenfassung+=("lizenz     jede Quelldatei nennt ihre Lizenz (SPDX)")

# The Windows archive holds exactly the program, the sample and the text for its users, and
# the program runs from it on the sample, giving the same bytes as the Linux build.
zip_pruefen() {
  local zip=build/windows/brldoppel-windows.zip ordner inhalt konsole
  cmake --build --preset windows --target windows-zip || return 1
  inhalt=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  [[ $inhalt == "LIESMICH.txt beispiel.brl brldoppel.exe " ]] || { echo "Inhalt: $inhalt"; return 1; }
  ordner=$(mktemp -d)
  unzip -q "$zip" -d "$ordner" &&
    konsole=$(cd "$ordner" && wine brldoppel.exe beispiel.brl doppelt.brl) &&
    echo "$konsole" && grep -q "Speichere Outdatei.*OK\." <<<"$konsole" &&
    build/release/brldoppel examples/beispiel.brl "$ordner/linux.brl" >/dev/null &&
    cmp "$ordner/doppelt.brl" "$ordner/linux.brl"
  local status=$?
  rm -rf "$ordner"
  return $status
}
schritt zip zip_pruefen && zusammenfassung+=("zip        enthält Programm, Beispiel, LIESMICH.txt; läuft unter Wine")

# Each fuzz target runs for a minute from its seeds; any finding fails the run and is kept in
# build/logs/ as the input to add to fuzz/funde/<target>/.
fuzzen() {
  cmake --preset fuzz && cmake --build --preset fuzz -j"$(nproc)" || return 1
  local wurzel=$PWD ziel ordner status=0
  for ziel in befehlszeile zeilenliste verdopplung; do
    ordner=$(mktemp -d)
    echo "-- $ziel"
    "$wurzel/build/fuzz/fuzz/fuzz_$ziel" -max_total_time=60 -print_final_stats=1 \
      -artifact_prefix="$wurzel/$LOGS/fund-$ziel-" "$ordner" "$wurzel/fuzz/korpus/$ziel" || status=1
    rm -rf "$ordner"
  done
  return $status
}
schritt fuzz fuzzen && zusammenfassung+=("fuzz       drei Ziele je 60 s ohne Fund")

echo
echo "== Zusammenfassung"
printf '%s\n' "${zusammenfassung[@]}"
echo
echo "Gebaut:"
echo "  Linux-Programm   build/release/brldoppel"
echo "  Debian-Paket     $(ls build/release/brldoppel_*.deb 2>/dev/null || echo fehlt)"
echo "  Windows-Archiv   $(ls build/windows/brldoppel-windows.zip 2>/dev/null || echo fehlt)"
if ((fehlgeschlagen)); then
  echo "FEHLGESCHLAGEN (Protokolle in $LOGS/)"
  exit 1
fi
echo "Alles bestanden."
