#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The bash completion, tried in bash: the completion file is sourced, `complete -p` must name
its function, and each row types a command line and compares what the function offers.

bash lets compopt act only while it completes a line itself, so the rows replace it with a
function that reports the options asked for.

    vervollstaendigung.py <completion file>
"""

import os
import subprocess
import sys
import tempfile

FILES = ["buch.brl", "buch2.brl", "mein buch.brl", "a:b.brl", "-x.brl", "ordner/"]
ALL = sorted(f.rstrip("/") for f in FILES)
PARAMETERS = ["/?", "/H", "/L:"]

# Typed line, what is offered (in any order), the options asked for with compopt.
ROWS = [
    ("brldoppel ", ALL, ["filenames"]),
    ("brldoppel bu", ["buch.brl", "buch2.brl"], ["filenames"]),
    ('brldoppel "mein b', ["mein buch.brl"], ["filenames"]),
    ("brldoppel mein\\ b", ["mein buch.brl"], ["filenames"]),
    ("brldoppel ord", ["ordner"], ["filenames"]),
    # bash completes only what follows a colon.
    ("brldoppel a:", ["b.brl"], ["filenames"]),
    ("brldoppel buch.brl ", ALL, ["filenames"]),
    ("brldoppel 'mein buch.brl' ", ALL, ["filenames"]),
    ("brldoppel /L:5 buch.brl ", ALL, ["filenames"]),
    ("brldoppel {dir}/buch.brl ", ALL, ["filenames"]),
    ("brldoppel {dir}/bu", ["{dir}/buch.brl", "{dir}/buch2.brl"], ["filenames"]),
    ("brldoppel buch.brl aus.brl ", PARAMETERS, []),
    ("brldoppel buch.brl aus.brl /", PARAMETERS, []),
    ("brldoppel buch.brl {dir}/aus.brl ", PARAMETERS, []),
    ("brldoppel /L:5 buch.brl aus.brl ", PARAMETERS, []),
    ("brldoppel buch.brl aus.brl /L:5 ", PARAMETERS, []),
    ("brldoppel buch.brl aus.brl /L", ["/L:"], ["nospace"]),
    ("brldoppel buch.brl aus.brl /l", ["/L:"], ["nospace"]),
    ("brldoppel buch.brl aus.brl /h", ["/H"], []),
    ("brldoppel buch.brl aus.brl /?", ["/?"], []),
    ("brldoppel buch.brl aus.brl /x", [], []),
    ("brldoppel buch.brl aus.brl /L:", [str(n) for n in range(100)], []),
    ("brldoppel buch.brl aus.brl /l:9", ["9"] + [str(n) for n in range(90, 100)], []),
    ("brldoppel buch.brl aus.brl /L:100", [], []),
    ("brldoppel -", ["-", "--help", "--version", "-x.brl"], ["filenames"]),
    ("brldoppel --v", ["--version"], ["filenames"]),
    ("brldoppel buch.brl -", ["-", "-x.brl"], ["filenames"]),
    ("brldoppel - -", ["-", "-x.brl"], ["filenames"]),
    ("brldoppel - - ", PARAMETERS, []),
    ("brldoppel --help ", [], []),
    ("brldoppel --version ", [], []),
]

# Where the colon does not break words, bash completes the whole word.
ROWS_WITHOUT_COLON_BREAK = [
    ("brldoppel buch.brl aus.brl /L:9", ["/L:9"] + [f"/L:{n}" for n in range(90, 100)], []),
    ("brldoppel a:", ["a:b.brl"], ["filenames"]),
]

DRIVER = r"""
source "$1" || exit 1
[[ $(complete -p brldoppel) == "complete -F _brldoppel brldoppel" ]] || { complete -p brldoppel; exit 1; }
compopt() { printf 'compopt %s\n' "${@: -1}"; }
[[ -n $3 ]] && COMP_WORDBREAKS=${COMP_WORDBREAKS//:/}
COMP_LINE=$2
COMP_POINT=${#COMP_LINE}
_brldoppel
printf 'offered %s\n' "${COMPREPLY[@]}"
"""


def complete(completion, folder, line, colon_breaks):
    """What bash offers for line typed in folder, and the compopt options asked for."""
    proc = subprocess.run(["bash", "--norc", "--noprofile", "-c", DRIVER, "bash", completion, line,
                           "" if colon_breaks else "1"],
                          cwd=folder, capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    if proc.returncode != 0 or proc.stderr:
        raise RuntimeError(f"bash failed ({proc.returncode}): {proc.stdout}{proc.stderr}")
    offered, options = [], []
    for out in proc.stdout.splitlines():
        kind, _, value = out.partition(" ")
        (options if kind == "compopt" else offered).append(value)
    # An empty COMPREPLY still prints one line.
    return sorted(o for o in offered if o), sorted(options)


def main():
    completion = os.path.abspath(sys.argv[1])
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for name in FILES:
            path = os.path.join(folder, name)
            if name.endswith("/"):
                os.mkdir(path)
            else:
                open(path, "wb").close()
        rows = [(row, True) for row in ROWS] + [(row, False) for row in ROWS_WITHOUT_COLON_BREAK]
        for (line, offered, options), colon_breaks in rows:
            line = line.replace("{dir}", folder)
            want = (sorted(o.replace("{dir}", folder) for o in offered), sorted(options))
            got = complete(completion, folder, line, colon_breaks)
            if got != want:
                failed += 1
                print(f"FAIL {line!r} (colon breaks words: {colon_breaks})\n"
                      f"   got      {got}\n   expected {want}")
            else:
                print(f"ok   {line!r}")
    print(f"{len(rows) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
