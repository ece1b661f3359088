#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's first command where a new user starts: on a bare Debian 12, made here with
# `debootstrap --variant=minbase`, holding nothing but this project's committed tree. Fails if
# the command fails, or if what it says it built is not there. A machine that already holds
# every package cannot show a missing install step; this can.
#
# With --alles, the second README command (scripts/test.sh) runs in the tree as well, after the
# first: about half an hour more.
#
# Needs root and mounts: where either is missing it says why and ends with status 77
# (skipped). The tree lies in a temporary folder and goes on every way out; its mounts live
# only in a private mount namespace, so they end with the run inside it.
set -euo pipefail
cd "$(dirname "$0")/.."
wurzel=$PWD
alles=0
[[ ${1:-} == --alles ]] && alles=1

uebersprungen() {
  echo "frisch.sh übersprungen: $1"
  exit 77
}
[[ $(id -u) -eq 0 ]] || uebersprungen "nicht root (debootstrap, chroot und mount brauchen root)"
unshare -m --propagation private sh -c 'mount -t tmpfs probe /mnt' 2>/dev/null ||
  uebersprungen "keine eigenen Mounts möglich (unshare -m, mount)"

source scripts/pakete.sh
installiere_fehlende debootstrap debian-archive-keyring

# The mirror this machine's apt uses, so that the tree comes from where its packages come from.
spiegel() {
  local uri
  uri=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    tr ' ' '\n' | grep -v -e security -e '^$' | head -n 1 || true)
  [[ -n $uri ]] || uri=$(sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | grep -v security | head -n 1 || true)
  echo "${uri:-http://deb.debian.org/debian}"
}

baum=$(mktemp -d /var/tmp/brldoppel-frisch.XXXXXX)
aufraeumen() {
  # Deleting through a mount that is still there would delete what it shows of this machine.
  if grep -q " $baum[/ ]" /proc/self/mounts; then
    echo "!! $baum ist noch eingehängt und bleibt stehen"
    return
  fi
  rm -rf --one-file-system "$baum" "$baum.log"
}
trap aufraeumen EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

protokoll=$baum.log
echo "== debootstrap --variant=minbase bookworm von $(spiegel)"
if ! debootstrap --variant=minbase bookworm "$baum" "$(spiegel)" >"$protokoll" 2>&1; then
  tail -n 20 "$protokoll"
  echo "!! debootstrap fehlgeschlagen"
  exit 1
fi
cp /etc/resolv.conf "$baum/etc/resolv.conf"

# The project as a new user gets it: its committed tree, or a copy where there is no git.
if [[ -d .git ]] && command -v git >/dev/null; then
  git clone --quiet "$wurzel" "$baum/root/brldoppel"
else
  mkdir "$baum/root/brldoppel"
  tar -C "$wurzel" --exclude=./build -cf - . | tar -C "$baum/root/brldoppel" -xf -
fi

# Inside: the README's first command, then what it says was built and how to install it.
befehl='cd /root/brldoppel && bash scripts/beispiel.sh &&
  test -s build/beispiel-doppelt.brl && ./build/release/brldoppel /? >/dev/null &&
  cmake --install build/release --prefix /tmp/probe >/dev/null && test -x /tmp/probe/bin/brldoppel'
((alles)) && befehl+=' && bash scripts/test.sh'
echo "== die Schnellstart-Befehle im frischen Debian 12"
unshare -m --propagation private bash -euc '
  mount -t proc proc "$1/proc"
  mount --bind /dev "$1/dev"
  mount --bind /dev/pts "$1/dev/pts"
  exec chroot "$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$2"
' frisch "$baum" "$befehl"
echo "== frisch.sh: die Schnellstart-Befehlszeile läuft auf einem frischen Debian 12"
