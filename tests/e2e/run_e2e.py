#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end tables: run the real binary on real files and compare bytes.

Each case runs in a fresh folder. Under a pseudo-terminal (POSIX) the console text and the
beeps (BEL bytes written to the terminal) arrive in one stream in their order; with standard
output on a pipe, the same text must arrive without any BEL.
"""

import argparse
import fcntl
import os
import pty
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import tty

import cases
from ordner import snapshot


# A bound on a whole run, never on a pause in its output: only a program that hangs meets it.
WHOLE_RUN = 900


def read_all(fd, proc):
    """Reads the terminal until the program and everything it started have closed it."""
    data = b""
    deadline = time.monotonic() + WHOLE_RUN
    while True:
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            proc.kill()
            raise TimeoutError(f"still running after {WHOLE_RUN} s")
        try:
            ready, _, _ = select.select([fd], [], [], remaining)
            if not ready:
                continue
            chunk = os.read(fd, 65536)
        except OSError:
            # EIO: the last holder of the terminal's other end has closed it.
            break
        if not chunk:
            break
        data += chunk
    return data


def child_setup(case, with_tty):
    def setup():
        os.setsid()
        if with_tty is not None:
            fcntl.ioctl(with_tty, termios.TIOCSCTTY, 0)
        for name, value in case.limits.items():
            if name == "fsize":
                # Ignored, the signal turns an oversized write into a failed one, like a full
                # disk; otherwise it ends the process in the middle of the write.
                if not case.limits.get("fsize-signal"):
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (value, value))
            elif name == "as":
                resource.setrlimit(resource.RLIMIT_AS, (value, value))
        if case.as_nobody and os.geteuid() == 0:
            os.setgid(65534)
            os.setuid(65534)
    return setup


def run(config, case, folder, mode):
    """Runs the binary; gives (console bytes, exit status)."""
    binary = config.binary
    root = os.geteuid() == 0
    if (case.as_nobody or case.user or case.binary_as_nobody) and root:
        binary = reachable_copy(config)
    command = config.prefix + [binary] + [a.replace("{dir}", folder) for a in case.args]
    if case.user:
        command = cases.USERS.setpriv(case.user) + command
    if case.shell:
        command = ["bash", "-c", case.shell, binary]
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", WINEDEBUG="-all")
    if case.binary_as_nobody:
        # What the script puts before "$0" to run the binary as an ordinary user.
        env["ALS_NUTZER"] = NOBODY_PREFIX if root else ""
    env.update({k: v.replace("{dir}", folder) for k, v in (case.env() if case.env else {}).items()})
    if config.short_writes:
        env["LD_PRELOAD"] = config.short_writes
    if config.platform == "windows" and case.as_nobody and root:
        env.update(wine_of_nobody(config))
    if mode == "pty":
        master, slave = pty.openpty()
        tty.setraw(slave)
        proc = subprocess.Popen(command, cwd=folder, env=env,
                                stdin=slave if case.stdin is None else subprocess.PIPE, stdout=slave,
                                stderr=subprocess.PIPE,
                                preexec_fn=child_setup(case, slave), pass_fds=(slave,))
        os.close(slave)
        feed_stdin(proc, case)
        console = read_all(master, proc)
        os.close(master)
        err = proc.stderr.read()
        status = proc.wait()
    elif case.kill_at_save:
        # Killed as soon as the save has announced itself: what may the folder hold then?
        proc = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                preexec_fn=child_setup(case, None))
        console = b""
        while b"Speichere Outdatei" not in console:
            chunk = os.read(proc.stdout.fileno(), 65536)
            if not chunk:
                break
            console += chunk
        proc.kill()
        rest, err = proc.communicate(timeout=WHOLE_RUN)
        console += rest
        status = proc.returncode
    elif case.stdout == "full non-blocking pipe":
        # Full before the program starts, and read only once the save has announced itself on
        # standard error: its first write of the output then finds the pipe still full.
        reader, target = os.pipe()
        os.set_blocking(target, False)
        try:
            while True:
                os.write(target, b"\0" * 4096)
        except BlockingIOError:
            pass
        proc = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                stdout=target, stderr=subprocess.PIPE, preexec_fn=child_setup(case, None))
        os.close(target)
        announced = b""
        while b"Speichere Outdatei" not in announced and (chunk := os.read(proc.stderr.fileno(), 65536)):
            announced += chunk
        data = b""
        while chunk := os.read(reader, 65536):
            data += chunk
        os.close(reader)
        # What the pipe held before the run is the test's; the rest is the run's output, which
        # is compared as a file is, byte for byte.
        with open(os.path.join(folder, "standardausgabe"), "wb") as f:
            f.write(data.lstrip(b"\0"))
        console = b""
        err = announced + proc.communicate(timeout=WHOLE_RUN)[1]
        status = proc.returncode
    elif case.stdout == "goes away":
        # The console's reader leaves after the run has begun; only then does the input come,
        # through a FIFO that the run waits on: no pause is needed to order the two.
        fifo = os.path.join(folder, case.args[0])
        os.mkfifo(fifo)
        reader, writer = os.pipe()
        proc = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                stdout=writer, stderr=subprocess.PIPE, preexec_fn=child_setup(case, None))
        os.close(writer)
        os.read(reader, 1)
        os.close(reader)

        def feed():
            # Opening for writing waits until the run opens the FIFO for reading.
            try:
                with open(fifo, "wb") as f:
                    f.write(case.fifo)
            except OSError:
                pass
        feeder = threading.Thread(target=feed, daemon=True)
        feeder.start()
        console = b""
        err = proc.communicate(timeout=WHOLE_RUN)[1]
        status = proc.returncode
        if feeder.is_alive():
            # The run ended without opening its input: a reader of our own lets the writer go.
            os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))
            feeder.join()
        os.unlink(fifo)
    elif case.stdout:
        # Standard output that cannot be written: a full device, a closed pipe, or none at all.
        setup = child_setup(case, None)
        if case.stdout == "full":
            target = os.open("/dev/full", os.O_WRONLY)
        elif case.stdout == "broken pipe":
            reader, target = os.pipe()
            os.close(reader)
        else:
            base = setup
            target = None

            def setup():
                base()
                os.close(1)
        proc = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                stdout=target, stderr=subprocess.PIPE, preexec_fn=setup)
        if target is not None:
            os.close(target)
        console = b""
        err = proc.communicate(timeout=WHOLE_RUN)[1]
        status = proc.returncode
    else:
        setup = child_setup(case, None) if os.name == "posix" else None
        proc = subprocess.Popen(command, cwd=folder, env=env,
                                stdin=subprocess.DEVNULL if case.stdin is None else subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=setup)
        console, err = proc.communicate(input=case.stdin, timeout=WHOLE_RUN)
        status = proc.returncode
    return console, err, status


def feed_stdin(proc, case):
    """Writes the case's standard input while the console is read, then closes the pipe."""
    if case.stdin is None:
        return

    def write():
        try:
            proc.stdin.write(case.stdin)
            proc.stdin.close()
        except OSError:
            pass
    threading.Thread(target=write, daemon=True).start()


NOBODY_PREFIX = "setpriv --reuid=65534 --regid=65534 --clear-groups"


def wine_of_nobody(config):
    """A Wine prefix of user nobody, made and booted once, with its own wine server: under Wine
    as root every folder may be written, so a case that needs an ordinary user runs as nobody,
    and Wine runs only in a prefix that its user owns."""
    if not getattr(config, "nobody_prefix", None):
        config.nobody_prefix = tempfile.mkdtemp(prefix="brldoppel-wine-")
        os.chmod(config.nobody_prefix, 0o755)
        os.chown(config.nobody_prefix, 65534, 65534)
        env = dict(os.environ, WINEPREFIX=config.nobody_prefix, HOME=config.nobody_prefix, WINEDEBUG="-all")
        as_nobody = NOBODY_PREFIX.split()
        subprocess.run(as_nobody + ["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(as_nobody + ["wineserver", "-p"], env=env)
    return {"WINEPREFIX": config.nobody_prefix, "HOME": config.nobody_prefix}


def reachable_copy(config):
    """The binary copied where an ordinary user may run it: the clone may be a private folder."""
    if not getattr(config, "copy", None):
        folder = tempfile.mkdtemp(prefix="brldoppel-bin-")
        os.chmod(folder, 0o755)
        config.copy = os.path.join(folder, os.path.basename(config.binary))
        shutil.copy2(config.binary, config.copy)
        os.chmod(config.copy, 0o755)
    return config.copy


def check(config, case):
    failures = []
    modes = ["pty", "pipe"] if config.pty and not case.stdout and not case.kill_at_save else ["pipe"]
    for mode in modes:
        base = "/dev/shm" if case.tmpfs and os.path.isdir("/dev/shm") else None
        folder = tempfile.mkdtemp(prefix="brldoppel-e2e-", dir=base)
        os.chmod(folder, 0o777)
        try:
            before = case.prepare(folder)
            console, err, status = run(config, case, folder, mode)
            expected = case.console(config.program).replace("{dir}", folder)
            # Standard error holds the cause of each failure, on POSIX only.
            expected_err = case.error(config.program).replace("{dir}", folder) \
                if config.platform == "posix" else ""
            if case.console_on_stderr:
                # The beeps still sound on the terminal.
                expected_err = expected.replace("\a", "") + expected_err
                expected = "".join(c for c in expected if c == "\a")
            if case.shell:
                # bash chooses the number of a process substitution's descriptor.
                console = re.sub(rb"/dev/fd/[0-9]+", b"/dev/fd/N", console)
                err = re.sub(rb"/dev/fd/[0-9]+", b"/dev/fd/N", err)
            if mode == "pipe":
                expected = expected.replace("\a", "")
            # The tables write the console's line ends as CR LF; POSIX ends them in LF.
            expected = expected.replace("\r\n", config.line_end)
            expected_bytes = expected.encode(config.encoding, errors="replace")
            expected_err_bytes = expected_err.replace("\r\n", config.line_end).encode(config.encoding, errors="replace")
            want_status = case.expected_status(config)
            if want_status is not None and status != want_status:
                failures.append(f"{mode}: exit status {status}, expected {want_status}")
            if case.console_checked and console != expected_bytes:
                failures.append(f"{mode}: console\n  got      {console!r}\n  expected {expected_bytes!r}")
            if err != expected_err_bytes:
                failures.append(f"{mode}: standard error\n  got      {err!r}\n  expected {expected_err_bytes!r}")
            if case.check:
                failures += [f"{mode}: {f}" for f in case.check(folder)]
            after = snapshot(folder)
            if case.may_leave:
                pattern, allowed = case.may_leave
                after = {k: v for k, v in after.items()
                         if k in before or not (re.fullmatch(pattern, k) and allowed.startswith(v))}
            wants = []
            for files_after in case.files_after_any or [case.files_after]:
                want = dict(before)
                want.update(files_after)
                wants.append({k: v for k, v in want.items() if v is not None})
            if after not in wants:
                want = wants[0]
                diff = {k: (after.get(k), want.get(k)) for k in set(after) | set(want)
                        if after.get(k) != want.get(k)}
                failures.append(f"{mode}: files differ (got, expected): {diff!r}"[:2000])
        finally:
            subprocess.run(["chmod", "-R", "u+rwx", folder], check=False)
            shutil.rmtree(folder, ignore_errors=True)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--encoding", default="utf-8", help="encoding of the console text")
    parser.add_argument("--prefix", default="", help="command that runs the binary, such as wine")
    parser.add_argument("--platform", default="posix", choices=["posix", "windows"])
    parser.add_argument("--no-address-limit", action="store_true",
                        help="skip cases that limit the address space (sanitizer builds)")
    parser.add_argument("-k", default="", help="run only cases whose name holds this text")
    parser.add_argument("--kernel", choices=["sse2", "avx2", "avx512"],
                        help="run every case with this kernel of the scans (BRLDOPPEL_KERNEL)")
    parser.add_argument("--portable", action="store_true",
                        help="the binary is the portable POSIX build (BRLDOPPEL_PORTABEL): the rows "
                             "marked for it expect its result")
    parser.add_argument("--rows", choices=["all", "text", "rest"], default="all",
                        help="text: only the rows whose result can depend on the kernel of the scans "
                             "(the text is what they are about); rest: only the others")
    parser.add_argument("--short-writes", metavar="LIB",
                        help="load LIB (tests/kurzschreiber.cpp) into every run, so that each write "
                             "is a short one: every row must give what it gives without it")
    config = parser.parse_args()
    # A case nests a thousand folders, which os.walk and shutil.rmtree enter one call deeper each.
    sys.setrecursionlimit(10000)
    config.binary = os.path.abspath(config.binary)
    config.prefix = config.prefix.split() if config.prefix else []
    config.pty = config.platform == "posix"
    config.line_end = "\n" if config.platform == "posix" else "\r\n"
    config.program = os.path.basename(config.binary)
    if config.kernel:
        os.environ["BRLDOPPEL_KERNEL"] = config.kernel
        if not cases.has_kernel(config.kernel):
            # Passing under the name of a kernel that never ran would prove nothing.
            print(f"SKIP all: this processor cannot run the kernel {config.kernel}")
            return SKIPPED
        # The program names the kernel it runs: the tables pass under the name of the one that ran.
        ran = subprocess.run([config.binary, "--version"], env=dict(os.environ, BRLDOPPEL_DEBUG="1"),
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if ran.stderr != f"{config.program}: Kern {config.kernel}\n".encode():
            print(f"FAIL the kernel {config.kernel} did not run: {ran.stderr!r}")
            return 1

    wine = bool(config.prefix) and os.path.basename(config.prefix[0]).startswith("wine")
    if wine:
        # One wine server for all cases: starting one for each run costs seconds.
        env = dict(os.environ, WINEDEBUG="-all")
        subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-p"], env=env)
    if config.short_writes:
        # Where an ordinary user's run may load it, as the binary's copy.
        folder = tempfile.mkdtemp(prefix="brldoppel-lib-")
        os.chmod(folder, 0o755)
        config.short_writes_folder = folder
        config.short_writes = shutil.copy(config.short_writes, folder)
        os.chmod(config.short_writes, 0o755)
    try:
        return run_cases(config)
    finally:
        if getattr(config, "short_writes_folder", None):
            shutil.rmtree(config.short_writes_folder, ignore_errors=True)
        if getattr(config, "copy", None):
            shutil.rmtree(os.path.dirname(config.copy), ignore_errors=True)
        if wine:
            subprocess.run(["wineserver", "-k"])
        if getattr(config, "nobody_prefix", None):
            subprocess.run(NOBODY_PREFIX.split() + ["wineserver", "-k"],
                           env=dict(os.environ, WINEPREFIX=config.nobody_prefix))
            shutil.rmtree(config.nobody_prefix, ignore_errors=True)


SKIPPED = 77


def run_cases(config):
    passed = failed = skipped = 0
    for case in cases.all_cases(config):
        if config.k and config.k not in case.name:
            continue
        if config.rows != "all" and case.text != (config.rows == "text"):
            continue
        case = case.for_build(config)
        reason = case.skip_reason(config)
        if reason:
            skipped += 1
            print(f"SKIP {case.name}: {reason}")
            continue
        failures = check(config, case)
        if failures:
            failed += 1
            print(f"FAIL {case.name}")
            for f in failures:
                print("   ", f)
        else:
            passed += 1
            print(f"ok   {case.name}")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
