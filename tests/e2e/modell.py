# SPDX-License-Identifier: MIT
"""A literal model of the page doubling: line lists turned into text and back for every page,
the straightforward way, quadratic and slow. Random inputs run through the tool
must give the same bytes as through this model."""

import random

CP1252_OBEN = [0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
               0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C,
               0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D,
               0x017E, 0x0178]


def ansi_decode(data):
    return "".join(chr(CP1252_OBEN[b - 0x80]) if 0x80 <= b < 0xA0 else chr(b) for b in data)


def ansi_encode(text):
    """The bytes of text in Windows-1252, or None when a character is not in it."""
    out = bytearray()
    for c in text:
        o = ord(c)
        if o < 0x80 or 0xA0 <= o <= 0xFF:
            out.append(o)
        elif o in CP1252_OBEN:
            out.append(0x80 + CP1252_OBEN.index(o))
        else:
            return None
    return bytes(out)


def split_lines(text):
    lines, i, start, n = [], 0, 0, len(text)
    while i < n:
        c = text[i]
        if c in "\r\n":
            lines.append(text[start:i])
            i += 2 if c == "\r" and i + 1 < n and text[i + 1] == "\n" else 1
            start = i
        else:
            i += 1
    if start < n:
        lines.append(text[start:])
    return lines


def text_of(lines):
    return "".join(line + "\r\n" for line in lines)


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
