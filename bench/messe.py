#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures brldoppel against an I/O floor on books of 1, 10 and 100 MB (or the sizes given).

The floor reads the book twice and writes as many bytes as the tool's output holds, through
user space with dd and blocks of 1 MB (see untergrenze); for a book of pages that is about the
book twice. The tool and the floor run in turn, on one processor. For each size the script reports the median
of several runs and their spread, the ratio to the floor, the time per MB and the peak resident
memory against the input size.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time


def lauf(befehl):
    """Runs a command; gives (seconds, peak resident memory in bytes, user and system seconds).

    The peak comes from /usr/bin/time (Debian package "time") where it exists: the rusage of a
    child that Python forked also counts memory of the Python process before the exec."""
    zeitmesser = ["/usr/bin/time", "-f", "%M"] if os.path.exists("/usr/bin/time") else []
    anfang = time.perf_counter()
    proc = subprocess.Popen(zeitmesser + befehl, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    fehler = proc.stderr.read()
    _, status, nutzung = os.wait4(proc.pid, 0)
    dauer = time.perf_counter() - anfang
    if status != 0:
        sys.exit(f"{befehl[0]} failed: {status}")
    # The times of the child include those of its own children, the tool under time among them.
    if zeitmesser:
        return dauer, int(fehler.split()[-1]) * 1024, nutzung.ru_utime, nutzung.ru_stime
    return dauer, nutzung.ru_maxrss * 1024, nutzung.ru_utime, nutzung.ru_stime


class Messung:
    """The runs of one measured thing: each a series of commands one after the other."""

    def __init__(self, befehle):
        self.befehle = befehle
        self.zeiten, self.speicher, self.nutzer, self.system = [], 0, [], []

    def lauf(self):
        gesamt = u = s = 0.0
        for befehl in self.befehle:
            dauer, rss, bu, bs = lauf(befehl)
            gesamt += dauer
            u += bu
            s += bs
            self.speicher = max(self.speicher, rss)
        self.zeiten.append(gesamt)
        self.nutzer.append(u)
        self.system.append(s)

    def ergebnis(self):
        """The times sorted, the highest peak, and the medians of user and system seconds."""
        return sorted(self.zeiten), self.speicher, median(sorted(self.nutzer)), median(sorted(self.system))


def messungen(messungen_, wiederholungen):
    """Runs the measured things in turn, as many times each: the tool and its floor see the
    machine in the same state, and neither always runs first, after the other."""
    for runde in range(wiederholungen):
        for k in range(len(messungen_)):
            messungen_[(k + runde) % len(messungen_)].lauf()
    return [m.ergebnis() for m in messungen_]


def median(zeiten):
    return zeiten[len(zeiten) // 2]


def untergrenze(buch, ausgabe, ordner):
    """The dd commands of the floor for a book whose output holds ausgabe bytes: two dd, each
    reading the book once, that together write ausgabe bytes into one file, in blocks of 1 MB.

    An output that is many times the book (pages of nothing, pages of one line) would make a
    floor of the book twice too easy to beat. The bytes beyond two books have to come from
    somewhere: the second dd reads them after the book, from a copy of the book made longer
    beforehand, so that the floor starts two programs whatever the output, as it always did;
    reading them adds a little to the floor where the output is many times the book. An
    output shorter than two books stops the second dd early: it reads less than the book."""
    groesse = os.path.getsize(buch)
    kopie = os.path.join(ordner, "kopie.brl")
    zweite = buch
    if ausgabe > 2 * groesse:
        zweite = os.path.join(ordner, "zweite.brl")
        with open(buch, "rb") as quelle, open(zweite, "wb") as f:
            while block := quelle.read(1 << 20):
                f.write(block)
            rest = ausgabe - 2 * groesse
            while rest > 0:
                rest -= f.write(bytes(min(rest, 1 << 20)))

    def dd(quelle, anzahl, schalter):
        genau = ["iflag=count_bytes", f"count={anzahl}"] if anzahl is not None else []
        return ["dd", f"if={quelle}", f"of={kopie}", "bs=1M", "status=none"] + genau + schalter
    return [dd(buch, ausgabe if ausgabe < groesse else None, []),
            dd(zweite, max(ausgabe - groesse, 0) if ausgabe < 2 * groesse else None,
               ["oflag=append", "conv=notrunc"])]


def instruktionen(befehl, umgebung, ordner):
    """The instructions the command runs in user space, counted by callgrind."""
    ausgabe = os.path.join(ordner, "callgrind.out")
    lauf = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + ausgabe] + befehl,
                          env=umgebung, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if lauf.returncode != 0:
        sys.exit(f"{befehl} failed under valgrind: {lauf.stderr}")
    os.remove(ausgabe)
    return int(re.search(r"Collected : (\d+)", lauf.stderr).group(1))


def probelauf(befehl, grenze=None):
    """Runs the tool once, unmeasured, so that its output's size is known and the files are in
    memory; gives its seconds, or None when it did not end within grenze seconds (it is then
    killed)."""
    anfang = time.perf_counter()
    try:
        subprocess.run(befehl, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=grenze)
    except subprocess.TimeoutExpired:
        return None
    return time.perf_counter() - anfang


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/release/brldoppel")
    parser.add_argument("--ordner", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    parser.add_argument("--groessen", default="1,10,100")
    parser.add_argument("--wiederholungen", type=int, default=11)
    parser.add_argument("--marken", default="none,UTF-8,braille,UTF-16",
                        help="kinds of book: none (bytes), UTF-8, braille (Unicode braille in UTF-8), "
                             "UTF-16, pipe (bytes through cat and a pipe into /dev/stdin)")
    parser.add_argument("--prozessor", type=int, default=None,
                        help="the processor to run everything on (default: the last one), so that "
                             "a move to another one does not add to a run")
    args = parser.parse_args()
    hier = os.path.dirname(os.path.abspath(__file__))
    if hasattr(os, "sched_setaffinity"):
        os.sched_setaffinity(0, {args.prozessor if args.prozessor is not None else max(os.sched_getaffinity(0))})
    with tempfile.TemporaryDirectory(dir=args.ordner) as ordner:
        klein = os.path.join(ordner, "klein.brl")
        with open(klein, "wb") as f:
            f.write(b"a\r\n\x0c")
        start = median(messungen([Messung([[args.binary, klein, os.path.join(ordner, "klein-aus.brl")]])],
                                 args.wiederholungen)[0][0])
        print(f"start-up of the tool on a one-line file: {start * 1000:.1f} ms (median)")
        print()
        print("Medians of the runs; the spread is the fastest and the slowest run of the tool.")
        print()
        print("The tool's user and system seconds and the floor's system seconds are medians too: the")
        print("floor is nearly all system time, so the tool's user time is what it adds.")
        print()
        print("| book | mark | tool s | spread s | floor s | ratio | s/MB after start-up | peak MB | peak / input "
              "| tool user s | tool sys s | floor sys s |")
        print("|---|---|---|---|---|---|---|---|---|---|---|---|")
        for mark in args.marken.split(","):
            for mb in (float(g) for g in args.groessen.split(",")):
                buch = os.path.join(ordner, "buch.brl")
                aus = os.path.join(ordner, "aus.brl")
                kopie = os.path.join(ordner, "kopie.brl")
                schalter = {"none": [], "UTF-8": ["--utf8-mark"], "braille": ["--braille"],
                            "UTF-16": ["--utf16-mark"], "pipe": []}[mark]
                subprocess.run([sys.executable, os.path.join(hier, "erzeuge_buch.py"), buch, str(mb)] + schalter,
                               check=True)
                groesse = os.path.getsize(buch)
                befehl = [args.binary, buch, aus]
                if mark == "pipe":
                    # The peak of the shell's children is the tool's: cat holds little.
                    befehl = ["sh", "-c", f'cat "{buch}" | "{args.binary}" /dev/stdin "{aus}"']
                probelauf(befehl)
                boden = untergrenze(buch, os.path.getsize(aus), ordner)
                (zeiten, spitze, nutzer, system), (bodenZeiten, _, _, bodenSystem) = messungen(
                    [Messung([befehl]), Messung(boden)], args.wiederholungen)
                boden = median(bodenZeiten)
                werkzeug = median(zeiten)
                print(f"| {mb:g} MB | {mark} | {werkzeug:.3f} | {zeiten[0]:.3f}–{zeiten[-1]:.3f} | {boden:.3f} "
                      f"| {werkzeug / boden:.2f} | {(werkzeug - start) / mb:.4f} | {spitze / 1e6:.1f} "
                      f"| {spitze / groesse:.2f} | {nutzer:.3f} | {system:.3f} | {bodenSystem:.3f} |")
                for datei in (buch, aus, kopie, os.path.join(ordner, "zweite.brl")):
                    if os.path.exists(datei):
                        os.remove(datei)


if __name__ == "__main__":
    main()
