#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a braille book of about the given size: pages of 25 lines of up to 40 cells in
six-dot ASCII braille, CR LF line ends, a form feed after every page; as bytes, as UTF-16, or
in Unicode braille (each character a cell of U+2800 to U+283F, the blank U+2800), as UTF-8 or
as UTF-16; or mixed: the ASCII braille in UTF-8 with a Unicode cell (U+2800) for every "_",
mostly ASCII with a character of three bytes now and then; or German prose (--german): sentences
of German words with umlauts and ß, made from a fixed list of words by a seeded random, in lines
of up to 40 characters, each of them in Windows-1252, in UTF-8 or UTF-16 after a byte-order mark.

Other shapes of input (--form) show what a page and a line cost on their own: pages of one
line ("ABCD" CR LF FF), pages of nothing (FF only), the book's lines without any form feed,
and one line of the whole size, without a line end or with one CR LF at its end."""

import argparse
import random

ZEICHEN = "abcdefghijklmnopqrstuvwxyz0123456789 ,;:./'-!?()#*+=<>\"&%$@[]^_\\"

ZELLEN = {ord(c): 0x2800 + i for i, c in enumerate(" " + ZEICHEN.replace(" ", ""))}

# German prose: capitalised nouns, words with umlauts and ß (2.7 % of the characters are not
# ASCII, about as in German text), and a few characters of Windows-1252 beyond Latin-1
# (the low and high quotation marks, the dash), so that every character of it has a byte in
# Windows-1252 and the tool writes the output in it.
SUBSTANTIVE = ("Bücher", "Straße", "Mädchen", "Tür", "Größe", "Häuser", "Fuß", "Grüße", "Öfen", "Mühle",
               "Frühling", "Gemüse", "Käse", "Bäume", "Brücke", "Schüler", "Lehrerin", "Küche", "Schlüssel",
               "Übung", "Ärger", "Hände", "Blätter", "Märchen", "Zeitung", "Stadt", "Wasser", "Abend",
               "Morgen", "Kinder", "Fenster", "Garten", "Weg", "Zug", "Brief", "Seite", "Buch", "Schrift",
               "Punkte", "Zeile", "Wörter", "Geschäft", "Süßigkeiten", "Äpfel", "Großmutter", "Bürgermeister",
               "Haus", "Kind", "Tisch", "Hund", "Katze", "Mann", "Frau", "Zeit", "Jahr", "Tag", "Land",
               "Welt", "Leben", "Wort", "Name", "Schule", "Arbeit", "Familie", "Freund", "Nachbarin",
               "Regen", "Sonne", "Wald", "Berg", "Dorf", "Kirche", "Bahnhof", "Wagen", "Tasche", "Karte",
               "Stunde", "Woche", "Sommer", "Winter", "Herbst", "Post", "Vater", "Mutter", "Bruder",
               "Schwester", "Lehrer", "Text", "Kapitel", "Bild", "Frage", "Antwort", "Geschichte",
               "Auto", "Baum", "Blume", "Brot", "Ding", "Ende", "Farbe", "Feld", "Fest", "Film", "Fisch",
               "Gast", "Geld", "Glas", "Gruppe", "Hand", "Herz", "Himmel", "Hof", "Idee", "Insel", "Jacke",
               "Kaffee", "Kopf", "Kraft", "Kunst", "Lampe", "Licht", "Liste", "Luft", "Markt", "Meer",
               "Milch", "Minute", "Monat", "Musik", "Nacht", "Nase", "Ort", "Papier", "Park", "Platz",
               "Preis", "Rad", "Raum", "Reise", "Ring", "Rolle", "Sache", "Satz", "Schiff", "Schnee",
               "Sprache", "Stein", "Stern", "Stimme", "Strand", "Stuhl", "Teil", "Tee", "Tier", "Uhr",
               "Vogel", "Wand", "Wetter", "Wind", "Wolke", "Zimmer", "Ziel", "Zukunft")
ARTIKEL = ("der", "die", "das", "ein", "eine", "unsere", "jede", "diese", "meine", "der", "die", "das",
           "ein", "eine", "seine", "ihre", "keine", "jene")
ADJEKTIVE = ("schöne", "große", "kleine", "müde", "fröhliche", "schwere", "süße", "heiße", "frühe",
             "späte", "gemütliche", "ruhige", "tägliche", "äußere", "übrige", "grüne", "böse", "kühle",
             "alte", "neue", "gute", "lange", "kurze", "rote", "blaue", "helle", "dunkle", "warme", "kalte",
             "ganze", "erste", "letzte", "andere", "einfache", "wichtige", "richtige", "freundliche",
             "breite", "dicke", "dünne", "enge", "feine", "feste", "fremde", "gelbe", "gleiche", "halbe",
             "harte", "hohe", "junge", "klare", "leise", "liebe", "nahe", "offene", "reiche", "sichere",
             "stille", "starke", "tiefe", "volle", "weiche", "weite", "wilde", "zarte", "eigene", "bekannte")
VERBEN = ("läuft", "öffnet", "schließt", "trägt", "fährt", "hört", "grüßt", "lässt", "führt", "zählt",
          "schreibt", "liest", "findet", "weiß", "erzählt", "wünscht", "geht", "kommt", "bleibt", "sieht",
          "möchte", "gehört", "überprüft", "wählt", "füllt", "drückt", "küsst", "begrüßt",
          "sagt", "macht", "nimmt", "gibt", "steht", "liegt", "sitzt", "kennt", "denkt", "sucht", "bringt",
          "zeigt", "spielt", "lernt", "arbeitet", "wartet", "fragt", "antwortet", "kauft", "holt", "legt",
          "stellt", "singt", "lacht", "wohnt", "braucht", "versteht", "beginnt", "endet", "ruft",
          "bittet", "dankt", "erkennt", "erreicht", "folgt", "hilft", "hofft", "kocht", "lebt", "malt",
          "meint", "nennt", "packt", "plant", "rechnet", "reist", "rennt", "sammelt", "schaut", "schickt",
          "schenkt", "schwimmt", "spricht", "springt", "trinkt", "vergisst", "verliert", "wandert",
          "wirft", "zieht", "baut", "bemerkt", "besucht", "bezahlt", "erlebt", "gewinnt", "glaubt")
ADVERBIEN = ("schon", "noch", "nicht", "immer", "wieder", "dort", "hier", "natürlich", "nämlich", "täglich",
             "draußen", "zurück", "vorbei", "früh", "spät", "gemütlich", "außerdem", "übermorgen",
             "heute", "gestern", "morgen", "oft", "selten", "gern", "sehr", "bald", "dann", "jetzt",
             "sofort", "langsam", "schnell", "gerade", "wirklich", "vielleicht", "auch", "nur", "ganz",
             "dabei", "danach", "damals", "manchmal", "einfach", "genau", "lange", "oben", "unten",
             "immer noch", "endlich", "leider", "sicher", "wohl", "etwa", "kaum", "fast", "eben", "erst",
             "zuerst", "trotzdem", "deshalb", "sonst", "also", "wieder einmal", "besonders", "sogar",
             "bereits", "links", "rechts", "hinten", "vorne", "drinnen", "irgendwo", "nirgends")
PRAEPOSITIONEN = ("für", "über", "unter", "während", "mit", "zu", "bei", "nach", "aus", "auf", "gegenüber",
                  "hinter", "vor", "durch", "um", "mit", "zu", "bei", "nach", "aus", "auf", "in", "an", "von",
                  "neben", "ohne", "gegen", "seit", "zwischen")
BINDEWOERTER = ("weil", "dass", "wenn", "ob", "obwohl", "während", "bevor", "nachdem", "als", "sobald",
                "weil", "dass", "wenn", "damit", "solange")
EINSCHUEBE = ("„Guten Morgen“", "„Auf Wiedersehen“", "„Grüß Gott“", "– so heißt es –", "– wie üblich –")

FORMEN = ("book", "one-line-pages", "empty-pages", "no-form-feed", "one-line", "one-line-crlf")


def deutsche_zeilen(zufall, anzahl):
    """anzahl lines of German prose of up to 40 characters, broken at blanks: sentences of a
    subject, a verb, an adverb and a phrase after a preposition, now and then a clause or words
    in quotation marks or between dashes. The grammar is only roughly right; the letters are
    about those of German text."""
    w = zufall.choice

    def teil():
        adjektiv = [w(ADJEKTIVE)] if zufall.random() < 0.4 else []
        return [w(ARTIKEL)] + adjektiv + [w(SUBSTANTIVE)]

    zeilen, zeile = [], ""
    while len(zeilen) < anzahl:
        woerter = teil() + [w(VERBEN)] + ([w(ADVERBIEN)] if zufall.random() < 0.6 else [])
        woerter += [w(PRAEPOSITIONEN)] + teil()
        if zufall.random() < 0.3:
            woerter[-1] += ","
            woerter += [w(BINDEWOERTER)] + teil() + [w(ADVERBIEN), w(VERBEN)]
        if zufall.random() < 0.1:
            woerter.insert(zufall.randint(1, len(woerter) - 1), w(EINSCHUEBE))
        satz = " ".join(woerter)
        satz = satz[0].upper() + satz[1:] + w(".....!?")
        for wort in satz.split(" "):
            if zeile and len(zeile) + 1 + len(wort) > 40:
                zeilen.append(zeile)
                zeile = wort
            else:
                zeile = zeile + " " + wort if zeile else wort
    return zeilen


# The shapes made of one piece repeated: writing it in runs of about a megabyte keeps the
# script fast at 100 MB and more.
STUECKE = {"one-line-pages": "ABCD\r\n\f", "empty-pages": "\f"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ziel")
    parser.add_argument("megabytes", type=float)
    parser.add_argument("--form", choices=FORMEN, default="book",
                        help="book: pages of the lines below; one-line-pages: \"ABCD\" CR LF FF repeated; "
                             "empty-pages: FF repeated; no-form-feed: the book's lines, no form feed; "
                             "one-line: one line, no line end; one-line-crlf: one line and a final CR LF")
    parser.add_argument("--utf8-mark", action="store_true", help="start with a UTF-8 byte-order mark")
    parser.add_argument("--utf16-mark", action="store_true", help="UTF-16 LE after its byte-order mark")
    parser.add_argument("--braille", action="store_true",
                        help="Unicode braille, in UTF-8 after its byte-order mark unless --utf16-mark")
    parser.add_argument("--mixed", action="store_true",
                        help='the ASCII braille with U+2800 for every "_", in UTF-8 after its byte-order mark')
    parser.add_argument("--german", action="store_true",
                        help="German prose instead of braille, in UTF-8 after its byte-order mark unless --utf16-mark")
    args = parser.parse_args()
    zufall = random.Random(12)
    if args.german:
        zeilen = deutsche_zeilen(zufall, 997)
        # Every character has its byte in Windows-1252: the tool writes this text in it.
        "".join(zeilen).encode("cp1252")
    else:
        zeilen = ["".join(zufall.choice(ZEICHEN) for _ in range(zufall.randint(0, 40))).rstrip()
                  for _ in range(997)]
    unicode = args.braille or args.mixed or args.german
    ziel = int(args.megabytes * 1_000_000)

    def kodiert(text):
        if args.braille:
            text = text.translate(ZELLEN)
        if args.mixed:
            text = text.replace("_", "\u2800")
        if args.utf16_mark:
            return text.encode("utf-16-le")
        return text.encode("utf-8" if unicode else "ascii")

    with open(args.ziel, "wb") as f:
        if (args.utf8_mark or unicode) and not args.utf16_mark:
            f.write(b"\xef\xbb\xbf")
        if args.utf16_mark:
            f.write(b"\xff\xfe")
        geschrieben = 0
        if args.form in STUECKE:
            stueck = kodiert(STUECKE[args.form])
            lauf = stueck * max(1, 1_000_000 // len(stueck))
            while geschrieben + len(lauf) <= ziel:
                geschrieben += f.write(lauf)
            while geschrieben < ziel:
                geschrieben += f.write(stueck)
            return
        if args.form in ("one-line", "one-line-crlf"):
            # The book's lines joined by blanks: a line as long as the file, of ordinary cells.
            lauf = kodiert(" ".join(zeilen) + " ")
            ende = kodiert("\r\n") if args.form == "one-line-crlf" else b""
            rest = ziel - geschrieben - len(ende)
            while rest >= len(lauf):
                geschrieben += f.write(lauf)
                rest -= len(lauf)
            # Every character takes as many bytes as any other here: the last piece is cut at a
            # character's edge.
            teil = (" ".join(zeilen))[:rest // len(kodiert("a"))]
            f.write(kodiert(teil) + ende)
            return
        k = 0
        seitenvorschub = "" if args.form == "no-form-feed" else "\f"
        while geschrieben < ziel:
            seite = "\r\n".join(zeilen[(k * 25 + i) % len(zeilen)] for i in range(25)) + "\r\n" + seitenvorschub
            geschrieben += f.write(kodiert(seite))
            k += 1


if __name__ == "__main__":
    main()
