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
                files[rel] = lies(path)
    return files


def lies(path):
    """The bytes of a file, also of one its owner has taken the right to read from (a row's
    unreadable input): its mode is given back once they are read. Root reads it anyway."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except PermissionError:
        mode = stat.S_IMODE(os.stat(path).st_mode)
        os.chmod(path, mode | stat.S_IRUSR)
        try:
            with open(path, "rb") as f:
                return f.read()
        finally:
            os.chmod(path, mode)
