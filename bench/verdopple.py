#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The page doubling of brldoppel written the straightforward way in Python, for scale in the
benchmarks: python3 verdopple.py INDATEI OUTDATEI [LEERZEILEN].

For plain bytes only: a book without a byte-order mark whose bytes stand for themselves in the
output (ASCII, or characters of Windows-1252 that map to one byte each), pages separated by
form feeds. On such a book it writes the same bytes as the tool. A byte-order mark, a byte that
Windows-1252 lacks, or an output of fewer than two bytes (which the tool refuses to save) are
not handled; the benchmark checks the output against the tool's.

The whole book is held in memory: the text is split into pages at its form feeds, each page is
padded to the page length, written, the blank lines, and written again with a form feed."""

import sys


def seitenlaenge(seiten):
    """The page length: the most lines counted on one page, where the part of a line before a
    form feed counts as a line of its page, also when it is empty, and the part after it as a
    line of the next one; the text's last page ends with its final line end."""
    zeilen = [s.count(b"\r\n") + 1 for s in seiten[:-1]]
    # The last page ends with a line end, after which no further line is counted.
    zeilen.append(seiten[-1].count(b"\r\n"))
    return max(zeilen)


def main():
    indatei, outdatei = sys.argv[1], sys.argv[2]
    leerzeilen = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    with open(indatei, "rb") as f:
        daten = f.read()
    # The first NUL ends the text.
    nul = daten.find(b"\0")
    if nul >= 0:
        daten = daten[:nul]
    # CR LF, a CR alone and an LF alone each end a line; an end at the very end opens no line.
    # bytes.splitlines splits at exactly these, never at a form feed.
    zeilen = daten.splitlines()
    if not zeilen:
        sys.exit(f"{indatei}: no lines, no format")
    text = b"\r\n".join(zeilen) + b"\r\n"
    seiten = text.split(b"\f")
    maxZeilen = seitenlaenge(seiten)
    # A form feed followed by nothing but the final line end opens no further page; a page before
    # it that holds no line is then not doubled either, since nothing follows it.
    if len(seiten) > 1 and seiten[-1] == b"\r\n":
        seiten.pop()
        if seiten[-1] == b"":
            seiten.pop()
    leer = b"\r\n" * max(leerzeilen, 0)
    with open(outdatei, "wb") as f:
        for seite in seiten:
            zeilen = seite.splitlines()
            zeilen += [b""] * (maxZeilen - len(zeilen))
            e = b"\r\n".join(zeilen)
            # The padded page, the blank lines, the page again; its form feed and the next page's
            # first line share a line, and the file ends with the form feed.
            f.write(e + b"\r\n" + leer + e + b"\f")


if __name__ == "__main__":
    main()
