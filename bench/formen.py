#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures brldoppel on shapes of input, each side by side with the floor of bench/messe.py
in one run, and prints a markdown table with a mark per row whether its goal holds.

The shapes: books of pages of 25 lines (plain bytes; Unicode braille in UTF-8 and in UTF-16;
ASCII braille with a Unicode cell now and then, in UTF-8; German prose in UTF-8 and in UTF-16,
written in Windows-1252), the book's lines without a form feed (one page), pages of one line,
pages of nothing, and one line of the whole size, without a line end or with one CR LF. Each is
written by erzeuge_buch.py at each size asked for: the shapes that are mostly pages have sizes
of their own, since there a page costs more than its bytes.

The ratio of a row is the median of the ratios of its paired runs (the tool and the floor, one
after the other in each round). The goals are benchmark figures, read off the table, never
timed tests:
- every shape of text (the books and the page without form feeds) at most 1.3x the floor at
  100 MB;
- pages of one line and pages of nothing at most 2.5x at 20 MB and more, since what they
  measure is the cost of a page;
- every shape at most 2x at 20 MB and more, where no goal above is set;
- the books at 2 MB at most 1.1x, start-up included;
- at most 16 MB peak resident memory (MB of 10^6 bytes) everywhere.
One line of the whole size is no text of pages: it keeps the goal of 2x.

A run of the tool that takes longer than --grenze seconds is killed, and its row is marked as
missing its goal without being measured.

Two more tables:
- the peers (--vergleich, taken unless it is 0): the doubling written plainly in Python (verdopple.py) and in awk
  (verdopple.awk, run by mawk), timed beside the tool on the book of plain bytes; their output
  is compared with the tool's, there and on small books of the edge cases, and a peer that
  differs fails the run;
- the instructions (--instruktionen, taken only when asked for): the instructions the tool runs in user space for each
  byte of each shape, counted by valgrind's callgrind at one smaller size, a figure that the
  load of a shared machine does not move.
"""

import argparse
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

from messe import Messung, instruktionen, median, messungen, probelauf, untergrenze

# Name: (what the table says, arguments of erzeuge_buch.py, kind). The kinds: "buch", a book of
# pages of 25 lines; "text", the book's lines as one page; "seiten", mostly pages; "zeile", one
# line of the whole size.
FORMEN = {
    "bytes": ("plain bytes, pages of 25 lines", [], "buch"),
    "braille-utf8": ("Unicode braille, UTF-8 with BOM", ["--braille"], "buch"),
    "braille-utf16": ("Unicode braille, UTF-16 LE with BOM", ["--braille", "--utf16-mark"], "buch"),
    "mixed-utf8": ('ASCII braille, U+2800 for every "_", UTF-8 with BOM', ["--mixed"], "buch"),
    "german-utf8": ("German prose, UTF-8 with BOM", ["--german"], "buch"),
    "german-utf16": ("German prose, UTF-16 LE with BOM", ["--german", "--utf16-mark"], "buch"),
    "one-line-pages": ('one-line pages "ABCD" CR LF FF', ["--form", "one-line-pages"], "seiten"),
    "empty-pages": ("empty pages (FF only)", ["--form", "empty-pages"], "seiten"),
    "no-form-feed": ("one page, no form feed", ["--form", "no-form-feed"], "text"),
    "one-line": ("one line, no line end", ["--form", "one-line"], "zeile"),
    "one-line-crlf": ("one line, one final CR LF", ["--form", "one-line-crlf"], "zeile"),
}

# Small books of the edge cases of the doubling, on which the peers must write the tool's bytes.
RAENDER = [
    b"A\r\nB\r\nC\r\n", b"A\r\nB\x0cC\r\nD\r\n", b"A\r\nB\x0c\r\nC\r\nD\r\n", b"A\r\nB\r\n\x0cC\r\nD\r\n",
    b"A\r\nB\x0cC\r\nD\x0c\r\n", b"A\r\nB\x0cC\r\nD\x0c", b"A\r\nB\r\nC\x0cD\r\n", b"A\x0c\x0cB\r\n",
    b"\x0cA\r\nB\r\n", b"A\r\nB\r\n\x0c\r\n", b"A\r\nB\x0c\r\n\r\n", b"\r\n", b"A\x0cB\x0cC\r\n",
    # an empty page at the end; a last page without form feed; a last line without line end
    b"A\r\nB\x0c\x0c", b"A\r\nB\x0c\x0c\r\n", b"A\r\nB\x0cC\r\nD\r\n", b"A\r\nB\x0cC", b"A\r\nB",
    # line ends of every kind
    b"A\nB\rC\r\r\nD\n\rE\x0cF\r\n\r\nG",
]

HOECHSTER_SPEICHER = 16e6


def ziel(form, mb):
    """The highest ratio to the floor that a row may reach, or None where its size has none."""
    art = FORMEN[form][2]
    verhaeltnis = None
    if mb >= 20:
        verhaeltnis = 2.5 if art == "seiten" else 2.0
    if mb >= 100 and art in ("buch", "text"):
        verhaeltnis = 1.3
    if mb <= 2 and art == "buch":
        verhaeltnis = 1.1
    return verhaeltnis


def paarweise(werkzeug, boden):
    """The median of the ratios of the runs taken in the same round."""
    return median(sorted(w / b for w, b in zip(werkzeug.zeiten, boden.zeiten)))


def vergleiche(binary, ordner, mb, wiederholungen, hier):
    """The peers beside the tool on the book of plain bytes of mb MB: first their output against
    the tool's, on the edge cases and on the book; then the runs, in turn. Gives False when a
    peer wrote other bytes than the tool."""
    peers = [("python3 verdopple.py", lambda ein, aus: [sys.executable, os.path.join(hier, "verdopple.py"), ein, aus])]
    mawk = shutil.which("mawk")
    if mawk:
        peers.append(("mawk -f verdopple.awk", lambda ein, aus: [
            mawk, "-v", "aus=" + aus, "-f", os.path.join(hier, "verdopple.awk"), ein, ein]))
    else:
        print("mawk is not installed (Debian package mawk): its row is left out.")
        print()
    ein, aus, peerAus = (os.path.join(ordner, n) for n in ("rand.brl", "rand-aus.brl", "rand-peer.brl"))
    gleich = {name: True for name, _ in peers}

    def vergleiche_ausgaben():
        subprocess.run([binary, ein, aus], stdout=subprocess.DEVNULL, check=True)
        with open(aus, "rb") as f:
            soll = f.read()
        for name, befehl in peers:
            subprocess.run(befehl(ein, peerAus), stdout=subprocess.DEVNULL, check=True)
            with open(peerAus, "rb") as f:
                if f.read() != soll:
                    gleich[name] = False
        for datei in (aus, peerAus):
            os.remove(datei)

    for rand in RAENDER:
        with open(ein, "wb") as f:
            f.write(rand)
        vergleiche_ausgaben()
    subprocess.run([sys.executable, os.path.join(hier, "erzeuge_buch.py"), ein, str(mb)], check=True)
    vergleiche_ausgaben()
    probelauf([binary, ein, aus])
    werkzeug = Messung([[binary, ein, aus]])
    boden = Messung(untergrenze(ein, os.path.getsize(aus), ordner))
    andere = [Messung([befehl(ein, peerAus)]) for _, befehl in peers]
    messungen([werkzeug, boden] + andere, wiederholungen)
    groesse = os.path.getsize(ein)
    print(f"The peers on the book of plain bytes ({groesse / 1e6:.1f} MB), {wiederholungen} runs each in turn "
          "with the tool and its floor; their output against the tool's on it and on "
          f"{len(RAENDER)} small books of the edge cases.")
    print()
    print("| program | s | spread s | × the tool | × the floor | peak MB | output |")
    print("|---|---|---|---|---|---|---|")
    for name, m in [("brldoppel", werkzeug)] + [(name, m) for (name, _), m in zip(peers, andere)]:
        zeiten, spitze, _, _ = m.ergebnis()
        ausgabe = "–" if m is werkzeug else "the tool's bytes ✓" if gleich[name] else "differs ✗"
        print(f"| {name} | {median(zeiten):.3f} | {zeiten[0]:.3f}–{zeiten[-1]:.3f} | {paarweise(m, werkzeug):.2f} "
              f"| {paarweise(m, boden):.2f} | {spitze / 1e6:.1f} | {ausgabe} |", flush=True)
    print()
    for datei in ("rand.brl", "rand-aus.brl", "rand-peer.brl", "kopie.brl", "zweite.brl"):
        if os.path.exists(os.path.join(ordner, datei)):
            os.remove(os.path.join(ordner, datei))
    return all(gleich.values())


def zaehle(binary, ordner, formen, mb, hier):
    """The instructions in user space for each byte of each shape at mb MB."""
    buch, aus = os.path.join(ordner, "buch.brl"), os.path.join(ordner, "aus.brl")
    with open(buch, "wb") as f:
        f.write(b"a\r\n\x0c")
    start = instruktionen([binary, buch, aus], os.environ, ordner)
    print(f"Instructions in user space, counted by callgrind, one run of each shape at {mb:g} MB; the start-up "
          f"on a one-line file takes {start:,}:")
    print()
    print("| shape | book MB | instructions | per byte of the book | per byte after start-up |")
    print("|---|---|---|---|---|")
    for form in formen:
        subprocess.run([sys.executable, os.path.join(hier, "erzeuge_buch.py"), buch, str(mb)] + FORMEN[form][1],
                       check=True)
        anzahl = instruktionen([binary, buch, aus], os.environ, ordner)
        groesse = os.path.getsize(buch)
        print(f"| {FORMEN[form][0]} | {groesse / 1e6:.1f} | {anzahl:,} | {anzahl / groesse:.2f} "
              f"| {(anzahl - start) / groesse:.2f} |", flush=True)
        os.remove(buch)
        os.remove(aus)
    print()


def stand(hier):
    """The commit measured, marked when the tree differs from it."""
    def git(*befehl):
        return subprocess.run(["git", "-C", hier] + list(befehl), capture_output=True, text=True).stdout.strip()
    commit = git("rev-parse", "--short=12", "HEAD") or "unknown"
    return commit + (" with changes" if git("status", "--porcelain", "--untracked-files=no") else "")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/release/brldoppel")
    parser.add_argument("--ordner", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    parser.add_argument("--formen", default=",".join(FORMEN), help="the shapes, of: " + ", ".join(FORMEN))
    parser.add_argument("--groessen", default="2,100", help="sizes in MB of the shapes that are not mostly pages")
    parser.add_argument("--seitengroessen", default="2,21",
                        help="sizes in MB of the shapes that are mostly pages (one-line pages, empty pages)")
    parser.add_argument("--wiederholungen", type=int, default=7)
    parser.add_argument("--grenze", type=float, default=60,
                        help="seconds a single run of the tool may take before its row is given up")
    parser.add_argument("--prozessor", type=int, default=None,
                        help="the processor to run everything on (default: the last one)")
    parser.add_argument("--vergleich", type=float, default=100,
                        help="MB of the book of plain bytes on which the peers in Python and awk are timed "
                             "beside the tool (0: no peers)")
    parser.add_argument("--instruktionen", type=float, default=0,
                        help="MB of each shape at which callgrind counts the tool's instructions per byte "
                             "(0, the default: not counted; 10 is a good size)")
    args = parser.parse_args()
    hier = os.path.dirname(os.path.abspath(__file__))
    formen = args.formen.split(",")
    for form in formen:
        if form not in FORMEN:
            sys.exit(f"unknown shape: {form}")
    prozessor = args.prozessor if args.prozessor is not None else max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {prozessor})
    print(f"{datetime.date.today().isoformat()}, commit {stand(hier)}, {os.path.abspath(args.binary)}, "
          f"files in {args.ordner or tempfile.gettempdir()}, processor {prozessor} of {os.cpu_count()}, "
          f"{args.wiederholungen} runs each, tool and floor in turn")
    print()
    with tempfile.TemporaryDirectory(dir=args.ordner) as ordner:
        # A copy of the tool is measured, so that a build during the run cannot change it.
        binary = os.path.join(ordner, os.path.basename(args.binary))
        shutil.copy2(args.binary, binary)
        klein = os.path.join(ordner, "klein.brl")
        with open(klein, "wb") as f:
            f.write(b"a\r\n\x0c")
        start = median(messungen([Messung([[binary, klein, os.path.join(ordner, "klein-aus.brl")]])],
                                 args.wiederholungen)[0][0])
        print(f"start-up of the tool on a one-line file: {start * 1000:.1f} ms (median)")
        print()
        print("| shape | book MB | output MB | tool s | spread s | floor s | ratio | goal | peak MB | holds |")
        print("|---|---|---|---|---|---|---|---|---|---|")
        for form in formen:
            text, schalter, art = FORMEN[form]
            for mb in (float(g) for g in (args.seitengroessen if art == "seiten" else args.groessen).split(",")):
                buch = os.path.join(ordner, "buch.brl")
                aus = os.path.join(ordner, "aus.brl")
                subprocess.run([sys.executable, os.path.join(hier, "erzeuge_buch.py"), buch, str(mb)] + schalter,
                               check=True)
                groesse = os.path.getsize(buch)
                grenze = ziel(form, mb)
                zielText = (f"≤ {grenze:g}×, " if grenze else "") + f"≤ {HOECHSTER_SPEICHER / 1e6:g} MB"
                befehl = [binary, buch, aus]
                if probelauf(befehl, args.grenze) is None:
                    print(f"| {text} | {groesse / 1e6:.1f} | – | > {args.grenze:g} | – | – | – | {zielText} | – | ✗ |",
                          flush=True)
                else:
                    ausgabe = os.path.getsize(aus)
                    lauf, bodenLauf = Messung([befehl]), Messung(untergrenze(buch, ausgabe, ordner))
                    (zeiten, spitze, _, _), (bodenZeiten, _, _, _) = messungen([lauf, bodenLauf], args.wiederholungen)
                    werkzeug, boden = median(zeiten), median(bodenZeiten)
                    verhaeltnis = paarweise(lauf, bodenLauf)
                    haelt = spitze <= HOECHSTER_SPEICHER and (grenze is None or verhaeltnis <= grenze)
                    print(f"| {text} | {groesse / 1e6:.1f} | {ausgabe / 1e6:.1f} | {werkzeug:.3f} "
                          f"| {zeiten[0]:.3f}–{zeiten[-1]:.3f} | {boden:.3f} | {verhaeltnis:.2f} | {zielText} "
                          f"| {spitze / 1e6:.1f} | {'✓' if haelt else '✗'} |", flush=True)
                for datei in ("buch.brl", "aus.brl", "kopie.brl", "zweite.brl"):
                    if os.path.exists(os.path.join(ordner, datei)):
                        os.remove(os.path.join(ordner, datei))
        print()
        gleich = True
        if args.vergleich:
            gleich = vergleiche(binary, ordner, args.vergleich, args.wiederholungen, hier)
        if args.instruktionen:
            zaehle(binary, ordner, formen, args.instruktionen, hier)
    if not gleich:
        sys.exit("a peer wrote other bytes than the tool")


if __name__ == "__main__":
    main()
