#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every system call of a run, failed and killed in turn.

For each scenario the binary runs once under strace to list its system calls, from the first
one after its execve to its exit. Then it runs again for each call (the K-th call of a name):
once with that call failing (strace's inject=NAME:error=...:when=K) and once killed on entry
to it (inject=NAME:signal=KILL:when=K). After every run the folder is compared with the one
before:

- the output is byte for byte the old one (with its owner and mode) or the new one;
- the new output carries the old owner, mode and access ACL, or 0666 & ~umask and no ACL where
  there was none;
- status 0 only with the new output; with the old one the failure is reported (status 1, 2
  or 3, the documented failure statuses; 127 only with the dynamic loader's own message);
- a failed call that the save must not go on without (fsync, fchmod, fchown, which only a
  refusal may pass, link and rename) leaves the old output and status 1 where it comes before
  the target changes (a rename, or the copy in place), and status 1 where it comes after;
- the run without a fault syncs the new file, then renames it over the target, then syncs
  the folder;
- no file is left behind, anywhere in the run's folder and its TMPDIR. A kill between
  linking the new file to its hidden name and renaming it over the target may leave that
  hidden name ".<name>.XXXXXX" holding the whole new output, and nothing else;
- a failed call never ends the program by a signal.

Then a signal comes while the target changes (SIGNAL_SCENARIOS): one call is held at its end
(strace's delay_exit) until the target, or the hidden temporary name, is seen to have changed,
and the signal is sent; the folder must hold the old or the complete new output and nothing
else, and the run must end by that signal. In the same way the output's name is swapped while
the copy in place is held (swap=OTHER_FILE): another user who may write the folder moves the
output away and puts a file of their own under its name. The save must fail and say so; the file
it wrote holds the whole new output, and the file put under the name stays as it was. And the
name is swapped for a hard link to the input after it was checked and before the open in place
(swap=THE_INPUT): the save must refuse the input in the file it opens and say so, the input
keeps its bytes and the moved output stays the old one.

The new output is what the binary writes in a plain run into an ordinary file.

With --portable the binary is the portable POSIX build (BRLDOPPEL_PORTABEL), and what only
Linux has must not appear in its calls: no file without a name (O_TMPFILE), no O_PATH, no
copy_file_range or fallocate, no extended attributes, no /proc/self/exe. Its save writes a
hidden temporary file beside the target from the start, and a copy in TMPDIR under a name it
removes at once (the call right after the open, with the signals held); a kill, which no
handler sees, may leave such a file from the call after it is made up to the one that removes
or renames it, holding part of what was written, and a failed removal leaves it as well. It
keeps no access ACL (POSIX has none).

Exit status: 0 all runs as expected, 1 any failure, 77 ptrace is not allowed here (skipped).
"""

import argparse
import collections
import concurrent.futures
import dataclasses
import os
import re
import resource
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time

# A bound on a whole run, never on a pause in its output: only a program that hangs meets it.
WHOLE_RUN = 120

SKIPPED = 77
UMASK = 0o002
NOBODY = 65534

# Failures as the calls meet them: a full disk for what writes data, no memory for what maps,
# EIO (the error that any file call may give) for everything else, ftruncate too: a cut needs
# no new space.
ENOSPC_CALLS = {"write", "writev", "pwrite64", "pwritev", "pwritev2", "copy_file_range",
                "sendfile", "splice", "fallocate"}
ENOMEM_CALLS = {"mmap", "munmap", "mremap", "mprotect"}

# Calls that are killed but never failed: the kernel gives them no failure that the C library
# could pass on, so an injected one makes a state no system produces, not a fault the program
# could meet.
NEVER_FAILS = {
    # the kernel answers with the old break, and glibc takes whatever comes back as the break
    "brk",
    # its errors are the lock's own protocol; glibc aborts on any other by design
    "futex",
    # they do not return to their caller
    "exit", "exit_group", "rt_sigreturn",
    # always succeed and give a value, never an error: glibc would keep -EIO as the thread's
    # id, the old mask or a user's id
    "set_tid_address", "umask", "getuid", "geteuid", "getgid", "getegid",
}

RENAMES = {"rename", "renameat", "renameat2"}
LINKS = {"link", "linkat"}
# Calls whose failure the save must never pass over; EIO is no refusal that fchown may meet.
MUST_SUCCEED = {"fsync", "fdatasync", "fchmod", "fchown"} | LINKS | RENAMES
# The calls with which the target starts to change: the rename over it, or the copy in place
# (pwrite64 where the kernel does not copy, as in the portable build).
CHANGES_TARGET = RENAMES | {"copy_file_range", "pwrite64"}

# Set by --portable: the binary is the portable POSIX build.
PORTABLE = False
# What only Linux has, by the call or by what its line shows.
LINUX_ONLY_CALLS = {"copy_file_range", "fallocate", "getxattr", "lgetxattr", "fgetxattr", "setxattr",
                    "lsetxattr", "fsetxattr", "removexattr", "lremovexattr", "fremovexattr"}
LINUX_ONLY_TEXTS = ("O_TMPFILE", "O_PATH", '"/proc/self/exe"', "MADV_HUGEPAGE")

# The dynamic loader ends a run it cannot load with this text on standard error and status
# 127; the program's own code has not run then.
LOADER_TEXT = b"error while loading shared libraries"


# ---------------------------------------------------------------------------------------------
# Books: a few KB, so that each run is fast, of more than one page.

def ansi_book():
    """Windows-1252 bytes: umlauts, a euro sign, CR LF and one lone LF, so that the lines go out
    one by one, in more pieces than one writev takes; four pages of 40 short lines."""
    pages = []
    for p in range(4):
        lines = [f"S.{p + 1} Z.{z + 1}: Grüße, 5 €".encode("cp1252") for z in range(40)]
        pages.append(b"\r\n".join(lines[:20]) + b"\n" + b"\r\n".join(lines[20:]) + b"\r\n")
    return b"\x0c".join(pages)


def braille_book():
    """UTF-8 with its mark, Unicode braille from all over U+2800..U+28FF, pages of 10 lines."""
    pages = []
    for p in range(4):
        lines = ["".join(chr(0x2800 + (p * 97 + z * 31 + i * 7) % 256) for i in range(24))
                 for z in range(10)]
        pages.append("\r\n".join(lines) + "\r\n")
    return b"\xef\xbb\xbf" + "\f".join(pages).encode("utf-8")


# The old outputs: one longer than any new output, one shorter. Where the output is written in
# place the old one is the shorter: over a longer one, the new bytes leave its tail until the
# file is cut, and a kill between copy and cut leaves neither, in whichever order they come.
# That limit of the in-place path is documented, not a fault this test could show.
OLD_LONG = ("Alte Ausgabe, die nicht verloren gehen darf.\r\n" * 300).encode("cp1252")
OLD_SHORT = b"Alte Ausgabe.\r\n"


@dataclasses.dataclass
class Scenario:
    name: str
    book: bytes
    output: str = None              # the output's path in the run's folder; None: /dev/stdout
    old: bytes = None               # the old output, None for none
    old_mode: int = 0o640
    old_nobody: bool = False        # as root: the old output belongs to nobody
    old_acl: bool = False           # the old output has an access ACL that shuts nobody out
    locked_folder: bool = False     # the output's folder is 0555 (as root: nobody's, run as nobody)
    piped_input: bool = False       # the book comes through standard input as /dev/stdin
    own_input: bool = False         # as root: the book belongs to nobody too, who may write it then
    extra_args: tuple = ()

    def args(self):
        inp = "/dev/stdin" if self.piped_input else "buch.brl"
        return [inp, self.output or "/dev/stdout", *self.extra_args]

    def new_key(self):
        return self.book, self.extra_args

    def as_nobody(self):
        return self.locked_folder and os.geteuid() == 0

    def prepare(self, root):
        """Fills the run's folder; standard input's bytes, or None."""
        os.mkdir(os.path.join(root, "tmp"))
        os.chmod(os.path.join(root, "tmp"), 0o1777)
        if not self.piped_input:
            write(os.path.join(root, "buch.brl"), self.book, 0o644)
            if self.own_input and self.as_nobody():
                os.chown(os.path.join(root, "buch.brl"), NOBODY, NOBODY)
        if self.output is None:
            return None if not self.piped_input else self.book
        path = os.path.join(root, self.output)
        folder = os.path.dirname(path)
        os.makedirs(folder, exist_ok=True)
        if self.old is not None:
            write(path, self.old, self.old_mode)
            if os.geteuid() == 0 and (self.old_nobody or self.locked_folder):
                os.chown(path, NOBODY, NOBODY)
            if self.old_acl:
                os.setxattr(path, ACL, acl_shutting_out(NOBODY, self.old_mode))
        if self.locked_folder:
            if os.geteuid() == 0:
                os.chown(folder, NOBODY, NOBODY)
            os.chmod(folder, 0o555)
        return self.book if self.piped_input else None


SCENARIOS = [
    Scenario("existing output 0640 with an ACL", ansi_book(), "doppelt.brl", old=OLD_LONG,
             old_nobody=True, old_acl=True),
    Scenario("no output yet", ansi_book(), "neu.brl", extra_args=("/L:1",)),
    Scenario("UTF-8 book with Unicode braille", braille_book(), "braille.brl", old=OLD_SHORT,
             old_mode=0o660, extra_args=("/L:0",)),
    Scenario("in place: a folder that cannot be written", ansi_book(), "zu/doppelt.brl",
             old=OLD_SHORT, locked_folder=True),
    Scenario("/dev/stdout into a pipe", ansi_book()),
    Scenario("pipe as the input", braille_book(), "doppelt.brl", old=OLD_LONG, piped_input=True),
]


ACL = "system.posix_acl_access"


def acl_shutting_out(uid, mode):
    """An access ACL in the kernel's form (version 2, then tag, rights and id of each entry):
    the mode's owner, group and others, a mask as the group's, and no rights for uid."""
    entries = [(0x01, mode >> 6, 0xFFFFFFFF), (0x02, 0, uid), (0x04, mode >> 3, 0xFFFFFFFF),
               (0x10, mode >> 3, 0xFFFFFFFF), (0x20, mode, 0xFFFFFFFF)]
    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", t, r & 7, i) for t, r, i in entries)


def acl_of(path):
    try:
        return os.getxattr(path, ACL, follow_symlinks=False)
    except OSError:
        return None


@dataclasses.dataclass
class SignalScenario:
    name: str
    scenario: Scenario
    hold: str                       # the call held at its end, its first one
    ready: object                   # (root, scenario) -> True once the signal may come
    signals: tuple                  # each sent in a run of its own
    no_unnamed_file: bool = False   # the output's folder makes no unnamed file (O_TMPFILE fails)
    hold_portable: str = None       # the call held in the portable build, where it differs
    swap: "Swap" = None             # one run more, with the output's name swapped (swap_name)

    def held(self):
        return self.hold_portable if PORTABLE and self.hold_portable else self.hold


def target_changed(root, scenario):
    try:
        with open(os.path.join(root, scenario.output), "rb") as f:
            return f.read() != scenario.old
    except OSError:
        return False


def hidden_name_made(root, scenario):
    folder, base = os.path.split(os.path.join(root, scenario.output))
    return any(re.fullmatch(re.escape("." + base) + r"\.[A-Za-z0-9]{6}", n) for n in os.listdir(folder))


def call_held(root, scenario):
    """The held call has returned and waits: a call that changes nothing in the folder is seen
    only in strace's log beside it (run_signal), which marks it at once."""
    return "(DELAYED)" in read_text(root + ".strace")


# Every signal whose default action ends the process and that can be held; the signals of a
# real fault can only be caught.
HELD_SIGNALS = tuple(getattr(signal, n) for n in [
    "SIGHUP", "SIGINT", "SIGQUIT", "SIGTERM", "SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM",
    "SIGPROF", "SIGXCPU", "SIGIO", "SIGPWR", "SIGSTKFLT", "SIGSYS", "SIGTRAP", "SIGABRT",
    "SIGRTMIN", "SIGRTMAX"] if hasattr(signal, n))
FAULT_SIGNALS = (signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL)

# What the other user puts under the output's name, and where the output goes.
SWAPPED = b"Eine andere Datei unter dem Namen der Ausgabe.\r\n"
MOVED = "weg.brl"


@dataclasses.dataclass(frozen=True)
class Swap:
    """What is put under the output's name once it is moved away, and what the save must say."""
    input: bool     # a hard link to the input (the in-place open, O_NOFOLLOW, refuses a symlink)
    message: str


# A file of the other user's own, while the copy in place is held: the save has written the
# moved file by then.
OTHER_FILE = Swap(False, "Der Name führt nicht mehr zu der geschriebenen Datei")
# The input, after the check of the name and before the open in place: the save must find it
# in the file it opens, and never write it.
THE_INPUT = Swap(True, "Die Outdatei ist die Indatei")

# In place the old output is the longer one: a signal between the copy and the cut would
# leave the new head on the old tail, and a name swapped before the cut finds the moved file
# uncut, which shows that the swap came while the copy was held.
SIGNAL_SCENARIOS = [
    SignalScenario("in place: a signal during the copy",
                   Scenario("in place, longer old output", ansi_book(), "zu/doppelt.brl",
                            old=OLD_LONG, locked_folder=True),
                   "copy_file_range", target_changed, HELD_SIGNALS, hold_portable="pwrite64",
                   swap=OTHER_FILE),
    SignalScenario("no unnamed file: a signal while the hidden name exists",
                   Scenario("hidden name", ansi_book(), "doppelt.brl", old=OLD_LONG),
                   "fsync", hidden_name_made, HELD_SIGNALS + FAULT_SIGNALS, no_unnamed_file=True),
    # The first geteuid comes right after the target's name is checked against the input
    # (fstatat), in the check for another user's file, before the open in place: a name that
    # leads to the input by then is caught only in the file that open gives. The input is the
    # user's own, so that the open would succeed. The link changes the input's status time, so
    # the check of the input after writing would refuse as well, but only once the whole
    # output is written and with another cause: the message tells the two apart.
    SignalScenario("in place: the input under the output's name before the open",
                   Scenario("in place, own input", ansi_book(), "zu/doppelt.brl", old=OLD_LONG,
                            locked_folder=True, own_input=True),
                   "geteuid", call_held, (), swap=THE_INPUT),
]
# How long the held call waits before it returns: only a bound, the signal is sent as soon as
# the change is seen. A machine too slow for it lets the signal come later, which the checks
# accept as well.
HOLD_MICROSECONDS = 3_000_000


def swap_name(root, scenario, swap):
    """Moves the output out of its folder to MOVED and puts the swap's file under its name, as
    the folder's owner may; gives the size of the moved file right after."""
    path = os.path.join(root, scenario.output)
    folder = os.path.dirname(path)
    mode = stat.S_IMODE(os.stat(folder).st_mode)
    os.chmod(folder, mode | stat.S_IWUSR)
    os.rename(path, os.path.join(root, MOVED))
    if swap.input:
        os.link(os.path.join(root, "buch.brl"), path)
    else:
        write(path, SWAPPED, 0o644)
    os.chmod(folder, mode)
    return os.stat(os.path.join(root, MOVED)).st_size


def send(sig):
    """What comes while the call is held: sig, sent to the program that strace runs; gives
    whether it was sent."""
    def act(root, strace_pid):
        try:
            with open(f"/proc/{strace_pid}/task/{strace_pid}/children") as f:
                os.kill(int(f.read().split()[0]), sig)
            return True
        except (OSError, IndexError, ValueError):
            return None
    return act


def write(path, data, mode):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


# ---------------------------------------------------------------------------------------------
# What a folder holds.

@dataclasses.dataclass(frozen=True)
class Entry:
    kind: int
    mode: int
    uid: int
    gid: int
    data: bytes = None
    acl: bytes = None

    def describe(self):
        text = f"{stat.filemode(self.kind | self.mode)} {self.uid}:{self.gid}"
        return text + (f", {len(self.data)} bytes" if self.data is not None else "")


def snapshot(root):
    entries = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            data = None
            if stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    data = f.read()
            elif stat.S_ISLNK(st.st_mode):
                data = os.readlink(path).encode()
            entries[os.path.relpath(path, root)] = Entry(stat.S_IFMT(st.st_mode),
                                                         stat.S_IMODE(st.st_mode),
                                                         st.st_uid, st.st_gid, data,
                                                         acl_of(path) if not stat.S_ISLNK(st.st_mode) else None)
    return entries


def remove(root):
    for folder, dirs, _ in os.walk(root):
        for name in dirs:
            try:
                os.chmod(os.path.join(folder, name), 0o700)
            except OSError:
                pass
    shutil.rmtree(root, ignore_errors=True)


def remove_run(root, log):
    """What a run leaves: its folder and its strace log."""
    remove(root)
    try:
        os.unlink(log)
    except OSError:
        pass


def first_difference(got, want):
    for i, (a, b) in enumerate(zip(got, want)):
        if a != b:
            return i
    return min(len(got), len(want))


# ---------------------------------------------------------------------------------------------
# Runs under strace.

@dataclasses.dataclass
class Call:
    index: int          # the call's place among all calls of the run, from 1
    name: str
    k: int              # the how-many-th call of this name
    line: str
    succeeded: bool
    loader: bool = False  # made before the program's entry point (see calls_of)


@dataclasses.dataclass
class Run:
    ended: str          # "exit N", "signal SIGxxx" or "timeout"
    status: int         # the exit status, or None
    console: bytes
    err: bytes
    log: str


CALL_LINE = re.compile(r"^\d+\s+([a-z_][a-z0-9_]*)\((.*)$")
LOADER_FRAME = re.compile(r"/ld-linux[^/(]*\(")
END_LINE = re.compile(r"^\d+\s+\+\+\+ (exited with (\d+)|killed by (SIG[A-Z0-9_]+))")


def calls_of(log):
    """The calls after the program's execve, each with its number among calls of its name.

    With stack traces (strace -k), the calls before the program's entry point are marked:
    those whose outermost frame is still the dynamic loader's, which loads the libraries and
    runs their constructors before it jumps to the program."""
    calls, counts, started, outermost = [], collections.Counter(), False, {}
    for line in log.splitlines():
        if line.startswith(" > "):
            if calls and started:
                outermost[calls[-1].index] = line
            continue
        m = CALL_LINE.match(line)
        if not m:
            continue
        name = m.group(1)
        if not started:
            started = name == "execve" and line.rstrip().endswith("= 0")
            continue
        counts[name] += 1
        calls.append(Call(len(calls) + 1, name, counts[name], line.split(None, 1)[1],
                          re.search(r"\) += (-1 |\?)", line) is None))
    for c in calls:
        if not LOADER_FRAME.search(outermost.get(c.index, "")):
            break
        c.loader = True
    return calls


class Runner:
    def __init__(self, config):
        self.binary = config.copy
        self.base = config.base

    def run(self, scenario, inject=None, seccomp=False, stack=False):
        """Runs the scenario in a fresh folder; gives the run and the folder before and after."""
        root = tempfile.mkdtemp(prefix="lauf-", dir=self.base)
        os.chmod(root, 0o755)
        log = root + ".strace"
        try:
            stdin_bytes = scenario.prepare(root)
            before = snapshot(root)
            command = ["strace", "-f", "-q", "-o", log]
            if scenario.as_nobody():
                command += ["-u", "nobody"]
            if stack:
                command.append("-k")
            if inject:
                name, k, action = inject
                command += ["-e", f"trace={name}", "-e", f"inject={name}:{action}:when={k}"]
                if seccomp:
                    command.append("--seccomp-bpf")
            command += [self.binary, *scenario.args()]
            run = self.execute(command, root, stdin_bytes, log)
            after = snapshot(root)
            return run, before, after
        finally:
            remove_run(root, log)

    def run_signal(self, ss, act, tmpfile_call):
        """Runs the signal scenario and calls act(root, strace's pid) once, when the target has
        changed; gives the run, the folder before and after, and what act gave (None where it
        never came)."""
        scenario = ss.scenario
        root = tempfile.mkdtemp(prefix="signal-", dir=self.base)
        os.chmod(root, 0o755)
        log = root + ".strace"
        try:
            scenario.prepare(root)
            before = snapshot(root)
            traced = [ss.held()] + (["openat"] if tmpfile_call else [])
            command = ["strace", "-f", "-q", "-o", log, "-e", "trace=" + ",".join(traced),
                       "-e", f"inject={ss.held()}:delay_exit={HOLD_MICROSECONDS}:when=1"]
            if tmpfile_call:
                command += ["-e", f"inject=openat:error=EOPNOTSUPP:when={tmpfile_call}"]
            if scenario.as_nobody():
                command += ["-u", "nobody"]
            command += [self.binary, *scenario.args()]
            proc = subprocess.Popen(command, cwd=root, env=self.environment(root),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, umask=UMASK, start_new_session=True)
            sent = None
            while proc.poll() is None:
                if ss.ready(root, scenario):
                    sent = act(root, proc.pid)
                    break
                os.sched_yield()
            try:
                console, err = proc.communicate(timeout=WHOLE_RUN)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                console, err = proc.communicate()
                return Run("timeout", None, console, err, read_text(log)), before, snapshot(root), sent
            run = self.ending(proc, console, err, read_text(log))
            return run, before, snapshot(root), sent
        finally:
            remove_run(root, log)

    @staticmethod
    def environment(root):
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8",
                "LANG": "C.UTF-8", "TMPDIR": os.path.join(root, "tmp")}

    def execute(self, command, root, stdin_bytes, log):
        env = self.environment(root)
        stdin = subprocess.DEVNULL
        if stdin_bytes is not None:
            # The whole book waits in the pipe before the program starts, so that every run
            # reads it in the same pieces; a few KB fit into any pipe.
            reader, writer = os.pipe()
            os.write(writer, stdin_bytes)
            os.close(writer)
            stdin = reader
        # A session of its own: no controlling terminal, so no beep reaches one.
        proc = subprocess.Popen(command, cwd=root, env=env, stdin=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, umask=UMASK, start_new_session=True)
        if stdin is not subprocess.DEVNULL:
            os.close(stdin)
        try:
            console, err = proc.communicate(timeout=WHOLE_RUN)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            console, err = proc.communicate()
            return Run("timeout", None, console, err, read_text(log))
        return self.ending(proc, console, err, read_text(log))

    @staticmethod
    def ending(proc, console, err, text):
        ends = [END_LINE.match(line) for line in text.splitlines()]
        ends = [m for m in ends if m]
        if not ends:
            return Run(f"no end in the trace (strace status {proc.returncode})", None, console,
                       err, text)
        last = ends[-1]
        if last.group(2) is not None:
            return Run(f"exit {last.group(2)}", int(last.group(2)), console, err, text)
        return Run(f"signal {last.group(3)}", None, console, err, text)


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


# ---------------------------------------------------------------------------------------------
# The checks.

def check(scenario, mode, run, before, after, new, hidden_allowed, call=None, change=None, named=frozenset()):
    """What went wrong in one run, as a list of texts. change: the index of the call with which
    the target starts to change, None where none does."""
    problems = []
    if run.ended == "timeout":
        return [f"still running after {WHOLE_RUN} s"]
    if mode == "kill":
        if run.ended != "signal SIGKILL":
            problems.append(f"not killed at that call ({run.ended}): it took another way")
    elif mode == "fail" and "(INJECTED)" not in run.log:
        problems.append(f"the call never came ({run.ended}): the run took another way")

    # A failure met before the program's entry point ends the run with the loader's own text
    # and status, or its crash, before the program's first output: its code never ran. Only
    # the files are checked then; a run that goes on into the program is checked in full.
    in_loader = call is not None and call.loader and not run.console and run.status != 0
    if mode != "kill" and not in_loader:
        if run.status is None:
            problems.append(f"ended by a signal ({run.ended})")
        elif run.status not in (0, 1, 2, 3) and not (run.status == 127 and LOADER_TEXT in run.err):
            problems.append(f"undocumented status {run.status}")

    if scenario.output is not None:
        outcome, text = output_outcome(scenario, before, after, new)
        if text:
            problems.append(text)
        if mode != "kill" and run.status is not None:
            if run.status == 0 and outcome == "old":
                problems.append("status 0 with the old output")
            elif run.status == 0 and outcome == "neither":
                problems.append("status 0 with an output neither old nor new")
        if mode == "fail" and call is not None and call.name in MUST_SUCCEED and not in_loader:
            before_change = change is None or call.index <= change
            if before_change and outcome != "old":
                problems.append(f"a failed {call.name} before the target changes, but not the old output")
            if run.status is not None and run.status != 1:
                problems.append(f"a failed {call.name}, but status {run.status}, not 1")
    elif mode != "kill" and run.status == 0:
        text = pipe_problem(run.console, new)
        if text:
            problems.append(text)

    problems += leftovers(scenario, before, after, new, hidden_allowed, named)
    if mode == "reference":
        if run.status != 0:
            problems.append(f"the run without a fault failed ({run.ended})")
    return problems


def output_outcome(scenario, before, after, new):
    """("old" | "new" | "neither", what is wrong with it or None)."""
    name = scenario.output
    old, got = before.get(name), after.get(name)
    if got == old:
        return "old", None
    if got is None:
        return "neither", "the old output is gone"
    if got.data == new and got.kind == stat.S_IFREG:
        want = expected_owner_and_mode(scenario, old)
        have = (got.uid, got.gid, got.mode)
        if have != want:
            return "new", (f"the new output has owner {have[0]}:{have[1]} and mode {have[2]:04o},"
                           f" expected {want[0]}:{want[1]} and {want[2]:04o}")
        # The portable build keeps no ACL in a new file; the old file written in place keeps
        # its own.
        want_acl = old.acl if old is not None else None
        wants = (want_acl, None) if PORTABLE else (want_acl,)
        if got.acl not in wants:
            return "new", f"the new output has the access ACL {got.acl!r}, expected {want_acl!r}"
        return "new", None
    if old is not None and got.data == old.data:
        return "neither", f"the old output's bytes, but {got.describe()} instead of {old.describe()}"
    return "neither", (f"the output is neither old nor new: {got.describe()}, new {len(new)} bytes,"
                       f" old {'none' if old is None else len(old.data)}, first difference"
                       f" from the new at byte {first_difference(got.data or b'', new)}")


def expected_owner_and_mode(scenario, old):
    if old is not None:
        return old.uid, old.gid, old.mode
    if scenario.as_nobody():
        return NOBODY, NOBODY, 0o666 & ~UMASK
    return os.geteuid(), os.getegid(), 0o666 & ~UMASK


def pipe_problem(console, new):
    """With status 0 the pipe must hold the whole new output and nothing else: the console text
    of a run whose output is standard output goes to standard error."""
    if console == new:
        return None
    if console.startswith(new):
        return f"status 0, but after the new output the pipe got {console[len(new):][:80]!r}"
    return (f"status 0, but the pipe got {len(console)} bytes, not the {len(new)} bytes of the"
            f" new output: {console[:80]!r}")


def leftovers(scenario, before, after, new, hidden_allowed, named=frozenset()):
    """What the run left or changed besides the output. hidden_allowed: the new file, linked to
    its hidden name, may remain complete; named: the kinds of temporary file (temporary_kind)
    that may remain under their names, holding part of what was written."""
    problems, hidden = [], []
    target = scenario.output
    for name in sorted(set(before) | set(after)):
        if name == target:
            continue
        old, got = before.get(name), after.get(name)
        if old == got:
            continue
        if old is not None and got is None:
            problems.append(f"{name} was removed")
        elif old is not None:
            problems.append(f"{name} changed: {got.describe()} instead of {old.describe()}")
        else:
            hidden.append(name)
    for name in hidden:
        folder, base = os.path.split(name)
        ours = (target is not None and folder == os.path.dirname(target)
                and re.fullmatch(re.escape("." + os.path.basename(target)) + r"\.[A-Za-z0-9]{6}", base))
        if hidden_allowed and ours and len(hidden) == 1 and after[name].data == new:
            continue
        data = after[name].data
        if (temporary_kind(name, scenario) in named and data is not None
                and ((new + b"\r\n").startswith(data) or scenario.book.startswith(data))):
            continue
        problems.append(f"left behind: {name} ({after[name].describe()})")
    return problems


# ---------------------------------------------------------------------------------------------

def action_for(name, mode):
    if mode == "kill":
        return "signal=KILL"
    if name in ENOSPC_CALLS:
        return "error=ENOSPC"
    if name in ENOMEM_CALLS:
        return "error=ENOMEM"
    return "error=EIO"


def change_of(calls):
    """The index of the call with which the target starts to change, or None."""
    return next((c.index for c in calls if c.name in CHANGES_TARGET and c.succeeded), None)


def order_problems(calls):
    """The new file is synced before it is renamed over the target, and the folder after; a
    target written in place is synced after the copy."""
    renames = [c for c in calls if c.name in RENAMES and c.succeeded]
    if not renames:
        return in_place_order_problems(calls)
    rename = renames[0]
    folder = re.match(r"\w+\((\d+|AT_FDCWD),", rename.line).group(1)
    fds = lambda name: [(c.index, re.match(r"\w+\((\d+)", c.line).group(1))
                        for c in calls if c.name == name and c.succeeded]
    files = [fd for i, fd in fds("fchmod") if i < rename.index]
    if not files:
        return ["no fchmod of the new file before the rename"]
    problems = []
    if not any(i < rename.index and fd == files[-1] for i, fd in fds("fsync")):
        problems.append(f"the new file (descriptor {files[-1]}) is not synced before the rename")
    if not any(i > rename.index and fd == folder for i, fd in fds("fsync")):
        problems.append(f"the folder (descriptor {folder}) is not synced after the rename")
    return problems


def in_place_order_problems(calls):
    """In place: the target is synced after the last byte copied into it."""
    copies = [c for c in calls if c.name in ("copy_file_range", "pwrite64") and c.succeeded]
    if not copies:
        return []
    last = copies[-1]
    pattern = r"copy_file_range\(\d+, [^,]+, (\d+)," if last.name == "copy_file_range" else r"pwrite64\((\d+),"
    target = re.match(pattern, last.line).group(1)
    if not any(c.index > last.index and c.name in ("fsync", "fdatasync") and c.succeeded
               and re.match(r"\w+\((\d+)", c.line).group(1) == target for c in calls):
        return [f"the target (descriptor {target}) is not synced after the copy in place"]
    return []


def temporary_kind(path, scenario):
    """Which of the save's temporary files a path names, by its last component: "hidden" beside
    the target, "copy" in TMPDIR; None for any other."""
    base = os.path.basename(path)
    if scenario.output and re.fullmatch(re.escape("." + os.path.basename(scenario.output)) + r"\.[A-Za-z0-9]{6}", base):
        return "hidden"
    if re.fullmatch(r"\.brldoppel-[A-Za-z0-9]{6}", base):
        return "copy"
    return None


QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def named_temporaries(calls, scenario):
    """The portable build's temporary files under a name: for each call, the kinds that exist
    on entry to it (made by an open with O_CREAT and O_EXCL, not yet removed or renamed), and
    for each call that removes one, its kind."""
    on_entry, removes, existing = {}, {}, set()
    for c in calls:
        on_entry[c.index] = frozenset(existing)
        names = QUOTED.findall(c.line)
        kind = temporary_kind(names[0], scenario) if names else None
        if kind is None:
            continue
        if c.name in ("open", "openat") and "O_CREAT" in c.line and "O_EXCL" in c.line and c.succeeded:
            existing.add(kind)
        elif c.name in {"unlink", "unlinkat"} | RENAMES:
            if c.name in ("unlink", "unlinkat"):
                removes[c.index] = kind
            if c.succeeded:
                existing.discard(kind)
    return on_entry, removes


def copy_name_problems(calls, scenario):
    """A temporary copy in TMPDIR made under a name (the portable build) loses it at once: the
    call right after the open that makes it is the unlink of that name, and the signals are held
    at the open. Only SIGKILL can then leave the name, and only on an empty file; a name kept
    longer would be left by a kill with part of the text in it."""
    problems = []
    for i, c in enumerate(calls):
        names = QUOTED.findall(c.line)
        if not (c.name in ("open", "openat") and c.succeeded and "O_CREAT" in c.line and names
                and temporary_kind(names[0], scenario) == "copy"):
            continue
        masks = [m for m in calls[:i] if m.name == "rt_sigprocmask"]
        if not masks or "SIG_BLOCK" not in masks[-1].line:
            problems.append(f"the signals are not held when the copy is made: {c.line[:110]}")
        after = calls[i + 1] if i + 1 < len(calls) else None
        removed = after is not None and after.name in ("unlink", "unlinkat") and after.succeeded and \
            [os.path.basename(n) for n in QUOTED.findall(after.line)[:1]] == [os.path.basename(names[0])]
        if not removed:
            problems.append(f"the copy is not removed by the call right after its open: {c.line[:110]}, then "
                            + (after.line[:110] if after else "nothing"))
    return problems


def linux_only_calls(calls):
    """The calls of a run that only Linux has, which the portable build must not make."""
    return [c for c in calls if c.name in LINUX_ONLY_CALLS or any(t in c.line for t in LINUX_ONLY_TEXTS)]


def hidden_name_allowed(calls):
    """The places where a kill on entry finds the new file linked to its hidden name and not
    yet renamed over the target."""
    allowed, linked = set(), False
    for c in calls:
        if linked:
            allowed.add(c.index)
        if c.name in LINKS and c.succeeded:
            linked = True
        elif c.name in RENAMES:
            linked = False
    return allowed


def ptrace_usable():
    """None where strace can trace here, else why not."""
    if shutil.which("strace") is None:
        return "missing", "strace is not installed (scripts/test.sh installs it)"
    with tempfile.TemporaryDirectory() as d:
        log = os.path.join(d, "probe")
        probe = subprocess.run(["strace", "-f", "-q", "-o", log, "-e", "trace=close", "true"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if probe.returncode != 0 or "exited with 0" not in read_text(log):
            return "skip", "strace cannot trace here: " + probe.stderr.decode(errors="replace").strip()
    return None


def stack_traces_usable():
    """Whether this strace shows each call's stack (-k), which tells the loader's calls."""
    with tempfile.TemporaryDirectory() as d:
        log = os.path.join(d, "probe")
        probe = subprocess.run(["strace", "-f", "-q", "-k", "-o", log, "-e", "trace=close", "true"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return probe.returncode == 0 and " > " in read_text(log)


def expected_output(config, book, extra_args):
    """The new output: the binary's own plain run from a file into an ordinary file."""
    root = tempfile.mkdtemp(prefix="erwartung-", dir=config.base)
    try:
        write(os.path.join(root, "buch.brl"), book, 0o644)
        proc = subprocess.run([config.copy, "buch.brl", "doppelt.brl", *extra_args], cwd=root,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=WHOLE_RUN,
                              env={"PATH": os.environ.get("PATH", ""), "LC_ALL": "C.UTF-8"})
        path = os.path.join(root, "doppelt.brl")
        if proc.returncode != 0 or not os.path.exists(path):
            raise SystemExit(f"the plain run failed (status {proc.returncode}):\n"
                             + proc.stdout.decode(errors="replace"))
        with open(path, "rb") as f:
            return f.read()
    finally:
        remove(root)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("-k", default="", help="only scenarios whose name holds this text")
    parser.add_argument("--mode", choices=["fail", "kill", "signal"], help="only this mode")
    parser.add_argument("--call", help="only this call, as NAME#K")
    parser.add_argument("--portable", action="store_true",
                        help="the binary is the portable POSIX build (BRLDOPPEL_PORTABEL)")
    config = parser.parse_args()
    global PORTABLE
    PORTABLE = config.portable

    reason = ptrace_usable()
    if reason:
        print(("SKIP " if reason[0] == "skip" else "FAIL ") + reason[1])
        return SKIPPED if reason[0] == "skip" else 1

    started = time.monotonic()
    # Signals such as SIGQUIT would leave a core file in the run's folder.
    resource.setrlimit(resource.RLIMIT_CORE, (0, resource.getrlimit(resource.RLIMIT_CORE)[1]))
    config.stack_traces = stack_traces_usable()
    if not config.stack_traces:
        print("note: strace shows no stacks here (-k), so no call counts as the loader's")
    config.base = tempfile.mkdtemp(prefix="brldoppel-fehler-", dir=shared_folder())
    os.chmod(config.base, 0o755)
    # The binary copied where user nobody may run it: the clone may be a private folder.
    config.copy = os.path.join(config.base, "brldoppel")
    shutil.copy2(os.path.abspath(config.binary), config.copy)
    os.chmod(config.copy, 0o755)
    try:
        return run_all(config, started)
    finally:
        remove(config.base)


def shared_folder():
    """Where every user may reach the runs and the binary: memory where it may hold programs,
    which makes the runs fast, else /tmp; never $TMPDIR, which may be a private folder."""
    for folder in ["/dev/shm", "/tmp"]:
        try:
            if os.access(folder, os.W_OK) and not os.statvfs(folder).f_flag & os.ST_NOEXEC:
                return folder
        except OSError:
            pass
    return None


def run_all(config, started):
    runner = Runner(config)
    scenarios = [s for s in SCENARIOS if config.k in s.name]
    signal_scenarios = [s for s in SIGNAL_SCENARIOS if config.k in s.name]
    if config.mode not in (None, "signal"):
        signal_scenarios = []
    if config.mode == "signal":
        scenarios = []
    modes = [config.mode] if config.mode else ["fail", "kill"]
    new_of = {}
    statuses = collections.Counter()
    failures = []           # (scenario, mode, call or None, problems, run)
    counts = collections.Counter()
    listed = {}             # scenario -> (calls, of them before the program's entry point)
    jobs = []
    for s in scenarios:
        if s.new_key() not in new_of:
            new_of[s.new_key()] = expected_output(config, s.book, s.extra_args)
        run, before, after = runner.run(s, stack=config.stack_traces)
        calls = calls_of(run.log)
        problems = check(s, "reference", run, before, after, new_of[s.new_key()], set())
        counts[(s.name, "reference")] += 1
        statuses[(s.name, "reference", run.ended)] += 1
        if problems:
            failures.append((s, "reference", None, problems, run))
        if not calls:
            failures.append((s, "reference", None, ["strace listed no calls"], run))
            continue
        listed[s.name] = (len(calls), sum(c.loader for c in calls))
        order = order_problems(calls) + copy_name_problems(calls, s)
        if order:
            failures.append((s, "reference", None, order, run))
        if PORTABLE:
            linux = linux_only_calls(calls)
            if linux:
                failures.append((s, "reference", None, ["a call only Linux has: " + c.line[:110] for c in linux], run))
        hidden = hidden_name_allowed(calls)
        on_entry, removes = named_temporaries(calls, s) if PORTABLE else ({}, {})
        change = change_of(calls)
        for c in calls:
            if config.call and config.call != f"{c.name}#{c.k}":
                continue
            for mode in modes:
                if mode == "fail" and c.name in NEVER_FAILS:
                    continue
                if mode == "kill":
                    named = on_entry.get(c.index, frozenset())
                else:
                    named = frozenset({removes[c.index]}) if c.index in removes else frozenset()
                jobs.append((s, mode, c, c.index in hidden and mode == "kill", len(calls), change, named))

    def one(job):
        s, mode, c, hidden_ok, total, change, named = job
        # strace stops only at the injected call with a seccomp filter, which makes a run
        # fast; but a signal injected from such a stop is never delivered (strace 6.1), so
        # kill runs stop at every call.
        run, before, after = runner.run(s, inject=(c.name, c.k, action_for(c.name, mode)),
                                        seccomp=mode == "fail")
        return job, run, check(s, mode, run, before, after, new_of[s.new_key()], hidden_ok, c, change, named)

    with concurrent.futures.ThreadPoolExecutor(max_workers=config.jobs) as pool:
        for (s, mode, c, _, total, *_), run, problems in pool.map(one, jobs):
            counts[(s.name, mode)] += 1
            statuses[(s.name, mode, run.ended)] += 1
            if problems:
                failures.append((s, mode, (c, total), problems, run))

    signal_jobs = []
    for ss in signal_scenarios:
        s = ss.scenario
        if s.new_key() not in new_of:
            new_of[s.new_key()] = expected_output(config, s.book, s.extra_args)
        tmpfile_call = None
        # The portable build makes no file without a name: its hidden name exists from the start.
        if ss.no_unnamed_file and not PORTABLE:
            run = runner.run(s)[0]
            tmpfile_call = next((c.k for c in calls_of(run.log) if c.name == "openat" and "O_TMPFILE" in c.line
                                 and "tmp" not in c.line.split(",")[1]), None)
            if tmpfile_call is None:
                failures.append((ss, "signal", "the run without a fault", ["no unnamed file is made"], run))
                continue
        # None: the run in which the output's name is swapped.
        signal_jobs += [(ss, sig, tmpfile_call) for sig in ss.signals + ((None,) if ss.swap else ())]

    def one_signal(job):
        ss, sig, tmpfile_call = job
        new = new_of[ss.scenario.new_key()]
        if sig is None:
            run, before, after, moved = runner.run_signal(ss, lambda root, _: swap_name(root, ss.scenario, ss.swap),
                                                          tmpfile_call)
            return job, run, check_swap(ss, run, before, after, new, moved)
        run, before, after, sent = runner.run_signal(ss, send(sig), tmpfile_call)
        return job, run, check_signal(ss, run, before, after, new, sent)

    with concurrent.futures.ThreadPoolExecutor(max_workers=config.jobs) as pool:
        for (ss, sig, _), run, problems in pool.map(one_signal, signal_jobs):
            mode = "swap" if sig is None else "signal"
            counts[(ss.name, mode)] += 1
            statuses[(ss.name, mode, run.ended)] += 1
            if problems:
                failures.append((ss, mode, "the name swapped" if sig is None else signal.Signals(sig).name,
                                 problems, run))

    rows = [(s.name, ["reference", *modes]) for s in scenarios] + \
        [(s.name, (["signal"] if s.signals else []) + (["swap"] if s.swap else [])) for s in signal_scenarios]
    report(rows, listed, counts, statuses, failures, time.monotonic() - started)
    return 1 if failures else 0


def check_signal(ss, run, before, after, new, sent):
    """A signal while the target changes: the old or the complete new output, nothing left."""
    if run.ended == "timeout":
        return [f"still running after {WHOLE_RUN} s"]
    problems = []
    if not sent:
        problems.append(f"the change was never seen while {ss.held()} was held, so no signal came ({run.ended})")
    elif not run.ended.startswith("signal "):
        problems.append(f"not ended by the signal ({run.ended})")
    text = output_outcome(ss.scenario, before, after, new)[1]
    if text:
        problems.append(text)
    return problems + leftovers(ss.scenario, before, after, new, False)


def check_swap(ss, run, before, after, new, moved_size):
    """The output's name swapped while the save was held: the save fails with its cause, the file
    moved away holds the whole new output with the old owner and mode where the save had written
    it (and is the old output where it had not), the file put under the name, the input too, is
    untouched, and nothing else is left or changed."""
    if run.ended == "timeout":
        return [f"still running after {WHOLE_RUN} s"]
    s, swap = ss.scenario, ss.swap
    old = before[s.output]
    problems = []
    if moved_size is None:
        problems.append(f"the change was never seen while {ss.held()} was held, so the name was not swapped")
    elif moved_size < len(old.data):
        problems.append("the output was cut before its name was swapped: the hold ended too soon")
    if run.ended != "exit 1":
        problems.append(f"the save did not fail ({run.ended}), though the name leads to another file now")
    if f'Outdatei "{s.output}": {swap.message}'.encode() not in run.err:
        problems.append(f"standard error does not say {swap.message!r}")
    swapped, moved = after.get(s.output), after.get(MOVED)
    if swapped is None or swapped.data != (s.book if swap.input else SWAPPED):
        problems.append("the file put under the output's name was changed: "
                        + ("it is gone" if swapped is None else swapped.describe()))
    moved_data = old.data if swap.input else new
    if moved is None or (moved.data, moved.uid, moved.gid, moved.mode) != (moved_data, old.uid, old.gid, old.mode):
        problems.append("the file moved away is not the " + ("old" if swap.input else "whole new")
                        + " output with the old owner and mode: "
                        + ("it is gone" if moved is None else moved.describe()))
    return problems + leftovers(s, before, {k: v for k, v in after.items() if k != MOVED}, new, False)


def report(rows, listed, counts, statuses, failures, seconds):
    failed = collections.Counter((s.name, m) for s, m, *_ in failures)
    print(f"{'scenario':42} {'calls':>9} {'mode':9} {'runs':>5} {'failed':>6}  endings")
    for name, modes in rows:
        calls, loader = listed.get(name, (0, 0))
        for mode in modes:
            endings = ", ".join(f"{e} x{n}" for (n_, m, e), n in sorted(statuses.items())
                                if n_ == name and m == mode)
            shown = f"{calls} ({loader})" if mode == "reference" else ""
            print(f"{name[:42]:42} {shown:>9} {mode:9} {counts[(name, mode)]:5}"
                  f" {failed[(name, mode)]:6}  {endings}")
    print("calls: from the first after execve to exit (in parentheses: before the program's"
          " entry point)")
    if failures:
        print()
    order = {name: i for i, (name, _) in enumerate(rows)}
    failures.sort(key=lambda f: (order[f[0].name], f[1], f[2][0].index if isinstance(f[2], tuple) else 0))
    for s, mode, where, problems, run in failures:
        if isinstance(where, str):
            place = where
        elif where:
            c, total = where
            place = f"{c.name}#{c.k} (call {c.index} of {total}: {c.line[:110]})"
        else:
            place = "the run without a fault"
        print(f"FAIL {s.name} / {mode} / {place}")
        for p in problems:
            print(f"     {p}")
        tail = run.console[-160:].decode("utf-8", errors="replace")
        print(f"     ended: {run.ended}; console ends {tail!r}")
        if run.err:
            print(f"     standard error: {run.err[-200:].decode('utf-8', errors='replace')!r}")
    total_runs = sum(counts.values())
    print(f"\n{total_runs} runs, {len(failures)} failed, {seconds:.0f} s")


if __name__ == "__main__":
    sys.exit(main())
