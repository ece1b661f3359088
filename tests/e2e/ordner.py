# SPDX-License-Identifier: MIT
"""What a test folder holds, for comparing it before and after a run."""

import os
import stat


def snapshot(folder):
    """The files of a folder: their bytes, or a text naming an entry that is no ordinary file."""
    files = {}
    for root, dirs, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            if os.path.islink(path) and not os.path.exists(path):
                continue
            mode = os.stat(path).st_mode
            if stat.S_ISFIFO(mode):
                files[rel] = "<fifo>"
            elif stat.S_ISCHR(mode):
                files[rel] = "<character device>"
            else:
                with open(path, "rb") as f:
                    files[rel] = f.read()
    return files
