#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a braille book of about the given size: pages of 25 lines of up to 40 cells in
six-dot ASCII braille, CR LF line ends, a form feed after every page; as bytes, as UTF-16, or
as UTF-8 in Unicode braille (each character a cell of U+2800 to U+283F, the blank U+2800)."""

import argparse
import random

ZEICHEN = "abcdefghijklmnopqrstuvwxyz0123456789 ,;:./'-!?()#*+=<>\"&%$@[]^_\\"

ZELLEN = {ord(c): 0x2800 + i for i, c in enumerate(" " + ZEICHEN.replace(" ", ""))}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ziel")
    parser.add_argument("megabytes", type=float)
    parser.add_argument("--utf8-mark", action="store_true", help="start with a UTF-8 byte-order mark")
    parser.add_argument("--utf16-mark", action="store_true", help="UTF-16 LE after its byte-order mark")
    parser.add_argument("--braille", action="store_true",
                        help="Unicode braille in UTF-8 after its byte-order mark")
    args = parser.parse_args()
    zufall = random.Random(12)
    zeilen = ["".join(zufall.choice(ZEICHEN) for _ in range(zufall.randint(0, 40))).rstrip()
              for _ in range(997)]
    ziel = int(args.megabytes * 1_000_000)
    with open(args.ziel, "wb") as f:
        if args.utf8_mark or args.braille:
            f.write(b"\xef\xbb\xbf")
        if args.utf16_mark:
            f.write(b"\xff\xfe")
        geschrieben = 0
        k = 0
        while geschrieben < ziel:
            seite = "\r\n".join(zeilen[(k * 25 + i) % len(zeilen)] for i in range(25)) + "\r\n\f"
            if args.braille:
                daten = seite.translate(ZELLEN).encode("utf-8")
            else:
                daten = seite.encode("utf-16-le" if args.utf16_mark else "ascii")
            f.write(daten)
            geschrieben += len(daten)
            k += 1


if __name__ == "__main__":
    main()
