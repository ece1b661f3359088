#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures what each fast path of brldoppel gains: the tool as it is against the tool without
that fast path, on the shapes of formen.py, and prints a markdown table.

A fast path is taken away in one of two ways:
- a kernel: the same binary, run with BRLDOPPEL_KERNEL naming the base kernel;
- everything else: a patch in bench/varianten/ that puts the simplest code in its place. The
  script applies it to a copy of the tree at HEAD (git worktree) and builds that copy with the
  release preset, so that every variant is measured against one state of the code.

The times are processor seconds (user and system) of the tool, medians of runs taken in turn,
on one processor: the development machine is shared, and processor time moves less with the
load than the time on the clock. With --instruktionen the script counts instead the
instructions the tool runs in user space, one run each under valgrind's callgrind: a count
that the load of the machine does not move, but that leaves out the time the system takes to
read and write (what "kurze-stuecke" saves lies mostly there). A fast path stays where it
gains 5 % or more on some shape at 2 MB or at 100 MB.

--mit BINARY counts the binary (--binary) against another one, such as the build of an earlier
commit, on every shape: the change's cost or gain, no variant built.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from formen import FORMEN
from messe import instruktionen, median

# Name: (what it is, how it is taken away, the shapes it is measured on).
VARIANTEN = {
    "avx2-kernel": ("the AVX2 kernel, against the base kernel (SSE2)", {"BRLDOPPEL_KERNEL": "sse2"},
                    ["bytes", "braille-utf8", "braille-utf16", "no-form-feed", "one-line-pages", "empty-pages"]),
    "avx512-kernel": ("the AVX-512 kernel, its encoder into Latin-1, against the AVX2 kernel",
                      {"BRLDOPPEL_KERNEL": "avx2"}, ["german-utf8"]),
}


def patches(hier):
    ordner = os.path.join(hier, "varianten")
    return sorted(f[:-6] for f in os.listdir(ordner) if f.endswith(".patch"))


def beschreibung(patch):
    """The first line of a patch, a comment "# what ... | shapes", names what it takes away."""
    with open(patch, encoding="utf-8") as f:
        kopf = f.readline().lstrip("#").strip()
    text, _, formen = kopf.partition("|")
    return text.strip(), [f.strip() for f in formen.split(",") if f.strip()]


def baue(wurzel, patch, ordner):
    """The release binary of HEAD with the patch applied."""
    baum = os.path.join(ordner, os.path.basename(patch)[:-6])
    subprocess.run(["git", "-C", wurzel, "worktree", "add", "--detach", "--quiet", baum, "HEAD"], check=True)
    try:
        subprocess.run(["git", "-C", baum, "apply", patch], check=True)
        subprocess.run(["cmake", "--preset", "release", "-DBRLDOPPEL_TESTS=OFF"], cwd=baum, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "release", "--target", "brldoppel", "-j2"], cwd=baum,
                       check=True, stdout=subprocess.DEVNULL)
        binary = os.path.join(ordner, os.path.basename(patch)[:-6] + "-brldoppel")
        shutil.copy2(os.path.join(baum, "build", "release", "brldoppel"), binary)
        return binary
    finally:
        subprocess.run(["git", "-C", wurzel, "worktree", "remove", "--force", baum], check=True)


def prozessorzeit(befehl, umgebung):
    pid = os.fork()
    if pid == 0:
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, 1)
        os.execve(befehl[0], befehl, umgebung)
    _, status, nutzung = os.wait4(pid, 0)
    if status != 0:
        sys.exit(f"{befehl} failed: {status}")
    return nutzung.ru_utime + nutzung.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/release/brldoppel")
    parser.add_argument("--ordner", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    parser.add_argument("--varianten", default=None, help="the fast paths, by name (default: all)")
    parser.add_argument("--groessen", default="2,100", help="sizes in MB of the books")
    parser.add_argument("--wiederholungen", type=int, default=11)
    parser.add_argument("--instruktionen", action="store_true",
                        help="count instructions under callgrind (one run each) instead of timing")
    parser.add_argument("--mit", default=None, help="a binary to count or time against --binary on every shape")
    args = parser.parse_args()
    hier = os.path.dirname(os.path.abspath(__file__))
    wurzel = os.path.dirname(hier)
    os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})
    alle = dict(VARIANTEN)
    for name in patches(hier):
        text, formen = beschreibung(os.path.join(hier, "varianten", name + ".patch"))
        alle[name] = (text, None, formen)
    if args.mit:
        alle = {"--mit": ("the binary against " + args.mit, None, list(FORMEN))}
    namen = args.varianten.split(",") if args.varianten and not args.mit else list(alle)
    umgebung = {k: v for k, v in os.environ.items() if k != "BRLDOPPEL_KERNEL"}
    with tempfile.TemporaryDirectory(dir=args.ordner) as ordner:
        binary = os.path.join(ordner, "brldoppel")
        shutil.copy2(args.binary, binary)
        einheit = "instructions" if args.instruktionen else "s"
        print(f"| fast path | shape | book MB | with {einheit} | without {einheit} | gain |")
        print("|---|---|---|---|---|---|")
        for name in namen:
            text, env, formen = alle[name]
            if args.mit:
                ohne = args.mit
            else:
                ohne = binary if env else baue(wurzel, os.path.join(hier, "varianten", name + ".patch"), ordner)
            ohneUmgebung = dict(umgebung, **env) if env else umgebung
            for form in formen:
                for mb in args.groessen.split(","):
                    buch = os.path.join(ordner, "buch.brl")
                    aus = os.path.join(ordner, "aus.brl")
                    subprocess.run([sys.executable, os.path.join(hier, "erzeuge_buch.py"), buch, mb]
                                   + FORMEN[form][1], check=True)
                    if args.instruktionen:
                        m = instruktionen([binary, buch, aus], umgebung, ordner)
                        o = instruktionen([ohne, buch, aus], ohneUmgebung, ordner)
                        zahlen = f"{m:,} | {o:,}"
                    else:
                        mit, ohneZeiten = [], []
                        for runde in range(args.wiederholungen):
                            paar = [(mit, binary, umgebung), (ohneZeiten, ohne, ohneUmgebung)]
                            for zeiten, b, u in paar[runde % 2:] + paar[:runde % 2]:
                                zeiten.append(prozessorzeit([b, buch, aus], u))
                        m, o = median(sorted(mit)), median(sorted(ohneZeiten))
                        zahlen = f"{m:.3f} | {o:.3f}"
                    print(f"| {name} | {form} | {float(mb):g} | {zahlen} | {100 * (o - m) / o:+.1f} % |", flush=True)


if __name__ == "__main__":
    main()
