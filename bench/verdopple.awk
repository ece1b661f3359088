# SPDX-License-Identifier: MIT
# The page doubling of brldoppel in awk, for scale in the benchmarks:
#
#   mawk -v aus=OUTDATEI [-v leerzeilen=N] -f verdopple.awk INDATEI INDATEI
#
# The book is read twice, as the tool reads it: the first time for the page length, the second
# time to write every page padded to it, the blank lines and the page again with a form feed.
# For plain bytes only, as bench/verdopple.py: no byte-order mark, no NUL, bytes that stand for
# themselves in the output; on such a book it writes the same bytes as the tool. Written for
# mawk, which counts bytes; in a locale of UTF-8 run it with LC_ALL=C.

BEGIN {
    RS = "\r\n|\r|\n"
    ORS = ""
    if (leerzeilen == "")
        leerzeilen = 2
    leer = ""
    for (i = 0; i < leerzeilen; i++)
        leer = leer "\r\n"
    maxZeilen = -1
    z = 0
}

# The first reading: the lines of a page are counted, and a line with a form feed counts as the
# last line of its page and the first of the next. A form feed that ends the last line opens no
# page, which is known only once no line follows.
FNR == NR {
    z++
    endetLeer = 0
    p = index($0, "\f")
    if (p > 0) {
        if (z > maxZeilen)
            maxZeilen = z
        z = 1
        endetLeer = (p == length($0))
    }
    next
}

FNR == 1 {
    if (endetLeer)
        z = 0
    if (z > maxZeilen)
        maxZeilen = z
    # The line ends that pad a page: at least as many as the page length, taken in part.
    leerePaare = "\r\n"
    while (length(leerePaare) < 2 * maxZeilen)
        leerePaare = leerePaare leerePaare
    seite = ""
    n = 0
    offen = 0
}

# The second reading: seite holds the lines of the page so far, each with its line end, n
# their count. The part of a line before a form feed is a line of the page that the form feed
# closes unless it is empty; the part after it begins the next page. A page whose form feed ends
# its line waits (offen) for what follows: if nothing but the final line end does, no further
# page is opened, and the waiting page is doubled only if it holds a line. A page is built by
# appending to one string, which is quick for pages of a book and slow for a page of millions of
# lines.
{
    if (offen) {
        schreibe()
        seite = "\r\n"
        n = 1
    }
    if ((p = index($0, "\f")) == 0) {
        seite = seite $0 "\r\n"
        n++
        next
    }
    rest = $0
    do {
        teil = substr(rest, 1, p - 1)
        if (teil != "") {
            seite = seite teil "\r\n"
            n++
        }
        rest = substr(rest, p + 1)
        if (rest == "")
            offen = 1
        else
            schreibe()
    } while ((p = index(rest, "\f")) > 0)
    if (!offen) {
        seite = seite rest "\r\n"
        n++
    }
}

END {
    if (n > 0)
        schreibe()
}

# Writes the page: padded to the page length, the blank lines, the page again and its form feed,
# which shares its line with the next page's first line; so the file ends with it.
function schreibe(   e) {
    e = seite substr(leerePaare, 1, 2 * (maxZeilen - n))
    print e leer substr(e, 1, length(e) - 2) "\f" > aus
    seite = ""
    n = 0
    offen = 0
}
