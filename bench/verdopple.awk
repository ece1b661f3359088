# SPDX-License-Identifier: MIT
# The page doubling of brldoppel in awk, for scale in the benchmarks:
#
#   mawk -v aus=OUTDATEI [-v leerzeilen=N] -f verdopple.awk INDATEI INDATEI
#
# The book is read twice, as the tool reads it, a page (the text between two form feeds) at a
# time: the first time for the page length, the second time to write every page padded to it,
# the blank lines and the page again with a form feed. For plain bytes only, as
# bench/verdopple.py: no byte-order mark, no NUL, bytes that stand for themselves in the output;
# on such a book it writes the same bytes as the tool. Written for mawk, which counts bytes; in
# a locale of UTF-8 run it with LC_ALL=C. It asks tail for the book's last byte.

BEGIN {
    RS = "\f"
    ORS = ""
    if (leerzeilen == "")
        leerzeilen = 2
    leer = ""
    for (i = 0; i < leerzeilen; i++)
        leer = leer "\r\n"
    maxZeilen = 0
}

# The first reading. A page's line ends, CR LF, a CR alone or an LF alone, all become CR LF
# (anders marks the pages where some are not CR LF already: a CR or an LF is left once the CR LF
# are taken out), and its CR LF are counted: the part of its last line before the form feed
# counts as a line, also when it is empty.
FNR == NR {
    ohne = $0
    enden[NR] = gsub(/\r\n/, "", ohne)
    if (index(ohne, "\r") || index(ohne, "\n")) {
        anders[NR] = 1
        gsub(/\r\n|\r|\n/, "\r\n")
        enden[NR] = gsub(/\r\n/, "&")
    }
    if (NR > 1 && enden[NR - 1] + 1 > maxZeilen)
        maxZeilen = enden[NR - 1] + 1
    vorletzteLeer = letzteLeer
    letzteLeer = $0 == ""
    letzteNurEnde = $0 == "\r\n"
    letzteMitEnde = substr($0, length($0) - 1) == "\r\n"
    seiten = NR
    next
}

# Between the readings: the last page. The text as the tool sees it ends with a line end; a
# form feed followed by nothing but that line end opens no page, and an empty page before such
# a form feed is not doubled either.
FNR == 1 {
    befehl = "tail -c 1 '" FILENAME "'"
    # The byte read is empty where the book ends with a form feed, the separator.
    befehl | getline letztesByte
    close(befehl)
    endetMitFF = letztesByte == ""
    if (endetMitFF) {
        # The last page is followed by the form feed and the line end the text ends with.
        z = enden[seiten] + 1
        bis = letzteLeer ? seiten - 1 : seiten
    } else {
        z = enden[seiten] + (letzteMitEnde ? 0 : 1)
        bis = seiten
        if (seiten > 1 && letzteNurEnde)
            bis = vorletzteLeer ? seiten - 2 : seiten - 1
    }
    if (z > maxZeilen)
        maxZeilen = z
    # The line ends that pad a page: at least as many as the page length, taken in part.
    leerePaare = "\r\n"
    while (length(leerePaare) < 2 * maxZeilen)
        leerePaare = leerePaare leerePaare
}

# The second reading: every page up to the last one doubled, padded to the page length, the
# blank lines, the page again and its form feed, which shares its line with the next page's
# first line; so the file ends with it.
FNR <= bis {
    if (FNR in anders)
        gsub(/\r\n|\r|\n/, "\r\n")
    zeilen = enden[FNR]
    e = $0
    if (e != "" && substr(e, length(e) - 1) != "\r\n") {
        e = e "\r\n"
        zeilen++
    }
    e = e substr(leerePaare, 1, 2 * (maxZeilen - zeilen))
    print e leer substr(e, 1, length(e) - 2) "\f" > aus
}
