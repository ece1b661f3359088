# SPDX-License-Identifier: MIT
"""A literal model of the page doubling: line lists turned into text and back for every page,
the straightforward way, quadratic in the number of pages. Random inputs run through the tool
must give the same bytes as through this model."""

import random
import re

CP1252_OBEN = [0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
               0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C,
               0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D,
               0x017E, 0x0178]


ANSI_DECODE = {0x80 + i: c for i, c in enumerate(CP1252_OBEN)}
ANSI_ENCODE = {c: 0x80 + i for i, c in enumerate(CP1252_OBEN)}
# The other C1 controls have no byte: they become a character that Latin-1 cannot encode.
ANSI_ENCODE.update({c: "\uffff" for c in range(0x80, 0xA0) if c not in CP1252_OBEN})


def ansi_decode(data):
    return data.decode("latin-1").translate(ANSI_DECODE)


def ansi_encode(text):
    """The bytes of text in Windows-1252, or None when a character is not in it."""
    try:
        return text.translate(ANSI_ENCODE).encode("latin-1")
    except UnicodeEncodeError:
        return None


def split_lines(text):
    """The lines of text: CR LF, CR and LF each end a line, and an end at the very end of the
    text opens no new line."""
    lines = re.split(r"\r\n|\r|\n", text)
    if lines[-1] == "":
        lines.pop()
    return lines


def text_of(lines):
    return "\r\n".join(lines) + "\r\n" if lines else ""


def format_of(lines):
    max_breite = max_zeilen = -1
    z = 0
    for j, line in enumerate(lines):
        z += 1
        p = line.find("\f")
        if p >= 0:
            max_zeilen = max(max_zeilen, z)
            max_breite = max(max_breite, p)
            z = 1
            rest = line[p + 1:]
            if rest == "" and j == len(lines) - 1:
                z = 0
                break
            max_breite = max(max_breite, len(rest.encode("utf-16-le")) // 2)
        else:
            max_breite = max(max_breite, len(line.encode("utf-16-le")) // 2)
    max_zeilen = max(max_zeilen, z)
    return max_zeilen, max_breite


def hole_seite(in_liste):
    t = text_of(in_liste)
    p = t.find("\f")
    if p < 0:
        return t, []
    rest = split_lines(t[p + 1:])
    if rest == [""]:
        rest = []
    return t[:p], rest


def verdopple(lines, max_zeilen, leerzeilen):
    out = []
    seite, in_liste = hole_seite(lines)
    seiten_liste = split_lines(seite)
    while seiten_liste or in_liste:
        n = len(seiten_liste)
        if n <= max_zeilen - 1:
            seiten_liste += [""] * (max_zeilen - n)
        e = text_of(seiten_liste)
        if leerzeilen > 0:
            seiten_liste += [""] * leerzeilen
        seiten_liste = split_lines(text_of(seiten_liste) + e)
        seiten_liste[-1] += "\f"
        out = split_lines(text_of(out)[:-2] + text_of(seiten_liste))
        seite, in_liste = hole_seite(in_liste)
        seiten_liste = split_lines(seite)
    return text_of(out)


def decode(data):
    """The text of a file, or None when it cannot be loaded."""
    try:
        if data.startswith(b"\xef\xbb\xbf"):
            return data[3:].decode("utf-8", errors="strict")
        if data.startswith(b"\xff\xfe"):
            return data[2:].decode("utf-16-le", errors="strict")
        if data.startswith(b"\xfe\xff"):
            return data[2:].decode("utf-16-be", errors="strict")
    except UnicodeDecodeError:
        return None
    return ansi_decode(data)


def run_model(data, leerzeilen):
    """Gives ("ok", output bytes), ("load",), ("format",) or ("save",)."""
    text = decode(data)
    if text is None:
        return ("load",)
    lines = split_lines(text)
    max_zeilen, max_breite = format_of(lines)
    if not (max_zeilen > -1 and max_breite > -1):
        return ("format",)
    out = verdopple(lines, max_zeilen, leerzeilen)
    encoded = ansi_encode(out)
    if encoded is None:
        encoded = b"\xef\xbb\xbf" + out.encode("utf-8")
    if len(encoded) <= 1:
        return ("save",)
    return ("ok", encoded[:-2])


TOKENS = ["A", "B", "CD", "é", "€", "\u2801", "\x00", "\r", "\n", "\r\n", "\r\n", "\f", "\f", " "]


def random_inputs(count, seed=2026):
    rng = random.Random(seed)
    for k in range(count):
        text = "".join(rng.choice(TOKENS) for _ in range(rng.randint(1, 40)))
        mark = rng.choice(["none", "none", "utf-8", "utf-16-le", "utf-16-be"])
        if mark == "none":
            data = ansi_encode(text)
            if data is None:
                mark = "utf-8"
        if mark == "utf-8":
            data = b"\xef\xbb\xbf" + text.encode("utf-8")
        elif mark == "utf-16-le":
            data = b"\xff\xfe" + text.encode("utf-16-le")
        elif mark == "utf-16-be":
            data = b"\xfe\xff" + text.encode("utf-16-be")
        yield k, data, rng.choice([-1, 0, 1, 2, 3])


MIB = 1 << 20
MARKS = {"ansi": b"", "utf-8": b"\xef\xbb\xbf", "utf-8 in ansi": b"\xef\xbb\xbf",
         "utf-16-le": b"\xff\xfe", "utf-16-be": b"\xfe\xff"}
ANSI_CHARS = "abcdefghijklmnopqrstuvwxyz ABC,.;-" + "éü€ß\u201a"
EMOJI = "\U0001F600"


def large_book(encoding, seed, size=2 * MIB + 32768):
    """A book of about size units of text (bytes, or 16-bit units in UTF-16), as a transcriber's
    files are: pages of up to 3000 lines, lines growing wider along the book with now and then
    a much wider one, every kind of line end, and form feeds at line ends, at line starts and
    within lines. Where a reader of the text in blocks of a power of two is likely to cut it, a
    CR LF straddles the unit 1 Mi, on the book's longest page so that one line more or less
    there shows in the output, and a four-byte character (in UTF-8 and UTF-16) straddles the
    unit 2 Mi."""
    rng = random.Random(seed)
    unicode = encoding in ("utf-8", "utf-16-le", "utf-16-be")
    codec = "cp1252" if encoding == "ansi" else encoding.split()[0]
    unit = 2 if codec.startswith("utf-16") else 1
    parts, pos, sizes = [], 0, {}
    longest = False

    def length(c):
        if c not in sizes:
            sizes[c] = len(c.encode(codec)) // unit
        return sizes[c]

    def put(c):
        nonlocal pos, longest
        while 0 < MIB - pos <= 3:
            longest = MIB - pos == 1
            parts.append("\r\n" if longest else "x")
            pos += 2 if longest else 1
        if unicode and 0 < 2 * MIB - pos < length(EMOJI):
            parts.append(EMOJI)
            pos += length(EMOJI)
        parts.append(c)
        pos += length(c)

    def char():
        r = rng.random()
        if not unicode or r < 0.3:
            return rng.choice(ANSI_CHARS)
        if r < 0.98:
            return chr(0x2800 + rng.randrange(256))
        return chr(0x1F600 + rng.randrange(80))

    left = rng.randint(1, 3000)
    while pos < size:
        width = rng.randint(0, 8 + 120 * pos // size)
        if rng.random() < 0.003:
            width += rng.randint(1, 60)
        ff_at = rng.randint(0, width) if left == 0 and rng.random() < 0.3 else None
        for i in range(width):
            if i == ff_at:
                put("\f")
            put(char())
        if left == 0 and ff_at is None:
            put("\f")
        put(rng.choice(["\r\n"] * 6 + ["\n"] * 2 + ["\r"] * 2))
        left = rng.randint(1, 3000) if left == 0 else left - 1
        if longest:
            left, longest = left + 4000, False
    put(rng.choice(["\f", "x", "\f\r\n", "\r\n"]))
    return MARKS[encoding] + "".join(parts).encode(codec)
