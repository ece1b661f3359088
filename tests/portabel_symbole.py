#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The portable build calls nothing that only Linux has and names no path only Linux has.

glibc declares every Linux call, so a Linux call in a portable source builds and runs here;
what the dynamic symbol table and the strings of the binary hold shows it anyway. The fault
injection sees the calls a run makes; this sees every call the program could make.

Exit status: 0 none found, 1 some found, 77 nm is missing (skipped)."""

import re
import shutil
import subprocess
import sys

LINUX_ONLY_SYMBOLS = {
    "copy_file_range", "fallocate", "fallocate64", "fstatfs", "fstatfs64", "statfs", "statfs64",
    "getxattr", "lgetxattr", "fgetxattr", "setxattr", "lsetxattr", "fsetxattr", "removexattr",
    "lremovexattr", "fremovexattr", "listxattr", "flistxattr", "madvise", "memfd_create",
    "renameat2", "syncfs", "splice", "sendfile", "sendfile64", "statx", "getrandom",
}
LINUX_ONLY_PATHS = re.compile(rb"/proc/(self|thread-self)\b")


def main():
    binary = sys.argv[1]
    if shutil.which("nm") is None:
        print("SKIP nm is not installed")
        return 77
    out = subprocess.run(["nm", "-D", "--undefined-only", binary], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    symbols = {line.split()[-1].split("@")[0] for line in out.splitlines() if line.strip()}
    problems = [f"calls {s}, which only Linux has" for s in sorted(symbols & LINUX_ONLY_SYMBOLS)]
    with open(binary, "rb") as f:
        problems += [f"names {m.group(0).decode()}" for m in LINUX_ONLY_PATHS.finditer(f.read())]
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
