#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures brldoppel on shapes of input, each side by side with the floor of bench/messe.py
in one run, and prints a markdown table with a mark per row whether its goal holds.

The shapes: a book of plain bytes, the book in Unicode braille as UTF-8 and as UTF-16, pages of
one line, pages of nothing, the book's lines without a form feed (one page), and one line of
the whole size, without a line end or with one CR LF. Each is written by erzeuge_buch.py at
each size asked for: the shapes that are mostly pages have sizes of their own, since there a
page costs more than its bytes.

The goals are benchmark figures, read off the table, never timed tests:
- every shape at most 2x the floor at 20 MB and more; pages of one line and pages of nothing
  at most 5x, since what they measure is the cost of a page;
- plain bytes and UTF-8 braille at most 1.5x at 100 MB;
- the real book, plain bytes at 2 MB, at most 1.1x, start-up included;
- at most 16 MB peak resident memory (MB of 10^6 bytes) everywhere.

A run of the tool that takes longer than --grenze seconds is killed, and its row is marked as
missing its goal without being measured.
"""

import argparse
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

from messe import Messung, median, messungen, probelauf, untergrenze

# Name: (what the table says, arguments of erzeuge_buch.py, mostly pages).
FORMEN = {
    "bytes": ("plain bytes, pages of 25 lines", [], False),
    "braille-utf8": ("Unicode braille, UTF-8 with BOM", ["--braille"], False),
    "braille-utf16": ("Unicode braille, UTF-16 LE with BOM", ["--braille", "--utf16-mark"], False),
    "mixed-utf8": ('ASCII braille, U+2800 for every "_", UTF-8 with BOM', ["--mixed"], False),
    "one-line-pages": ('one-line pages "ABCD" CR LF FF', ["--form", "one-line-pages"], True),
    "empty-pages": ("empty pages (FF only)", ["--form", "empty-pages"], True),
    "no-form-feed": ("one page, no form feed", ["--form", "no-form-feed"], False),
    "one-line": ("one line, no line end", ["--form", "one-line"], False),
    "one-line-crlf": ("one line, one final CR LF", ["--form", "one-line-crlf"], False),
}

HOECHSTER_SPEICHER = 16e6


def ziel(form, mb):
    """The highest ratio to the floor that a row may reach, or None where its size has none."""
    verhaeltnis = None
    if mb >= 20:
        verhaeltnis = 5.0 if FORMEN[form][2] else 2.0
    if mb >= 100 and form in ("bytes", "braille-utf8"):
        verhaeltnis = 1.5
    if mb <= 2 and form == "bytes":
        verhaeltnis = 1.1
    return verhaeltnis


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
            text, schalter, seiten = FORMEN[form]
            for mb in (float(g) for g in (args.seitengroessen if seiten else args.groessen).split(",")):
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
                    (zeiten, spitze, _, _), (bodenZeiten, _, _, _) = messungen(
                        [Messung([befehl]), Messung(untergrenze(buch, ausgabe, ordner))], args.wiederholungen)
                    werkzeug, boden = median(zeiten), median(bodenZeiten)
                    haelt = spitze <= HOECHSTER_SPEICHER and (grenze is None or werkzeug / boden <= grenze)
                    print(f"| {text} | {groesse / 1e6:.1f} | {ausgabe / 1e6:.1f} | {werkzeug:.3f} "
                          f"| {zeiten[0]:.3f}–{zeiten[-1]:.3f} | {boden:.3f} | {werkzeug / boden:.2f} | {zielText} "
                          f"| {spitze / 1e6:.1f} | {'✓' if haelt else '✗'} |", flush=True)
                for datei in ("buch.brl", "aus.brl", "kopie.brl", "zweite.brl"):
                    if os.path.exists(os.path.join(ordner, datei)):
                        os.remove(os.path.join(ordner, datei))


if __name__ == "__main__":
    main()
