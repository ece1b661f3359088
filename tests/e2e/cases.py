# SPDX-License-Identifier: MIT
"""The end-to-end cases: arguments, files before, console text and files after, byte for byte.

In the console texts "\a" marks where the beep sounds; "{p}" stands for the program's name; a
CR LF is the console's line end, which the runner puts as the build has it (LF on POSIX).
"""

import itertools
import os
import shutil
import stat
import subprocess
import threading

from ordner import snapshot

BEL = "\a"
WORKED = b"A\r\nB\r\nC\r\n"
WORKED_OUT = bytes.fromhex("410d0a420d0a430d0a0d0a0d0a410d0a420d0a430c")


def banner(p):
    return ("\r\n"
            f"{p} V1.02 (D10.3)\r\n"
            "Das brldoppel-Projekt 2010-2019\r\n"
            "    E-Mail: brldoppel@example.org, Internet: https://brldoppel.example.org\r\n"
            "\r\n")


def help_screen(p):
    return ("Dieses Programm verdoppelt Brailleseiten.\r\n"
            "\r\n"
            f"Syntax: {p} <Indatei> <Outdatei> [/L:n] [/?|/H]\r\n"
            "\r\n"
            "Indatei     =  Einzulesende Brailledatei.\r\n"
            "Outdatei    =  Zu erstellende Brailledatei.\r\n"
            "/Ln         =  Einzufügende Leerzeilen (n=0-99; Standardwert: 2).\r\n"
            "/? oder /H  =  Zeigt diese Hilfe.\r\n"
            "\r\n"
            f"Beispiel1: {p} test.brl test2.brl\r\n"
            f"Beispiel2: {p} c:\\Ordner\\test.brl a:\\test2.brl /L:5\r\n"
            "\r\n")


def settings(inp, out, n=2):
    return f'Indatei: "{inp}"\r\nOutdatei: "{out}"\r\nLeerzeilen einfügen: {n}\r\n\r\n'


def load_ok(inp):
    return f'Lade Indatei "{inp}"...OK.\r\n'


def run_ok(inp, out):
    return (load_ok(inp) + "Ermittle Format...OK.\r\nVerdopple Seiten...OK.\r\n"
            f'Speichere Outdatei "{out}"...OK.\r\n')


def save_failed(inp, out):
    return (load_ok(inp) + "Ermittle Format...OK.\r\nVerdopple Seiten...OK.\r\n"
            f'Speichere Outdatei "{out}"...{BEL}Fehler!\r\n'
            f'Die Outdatei "{out}" konnte nicht gespeichert werden!\r\n')


ENOENT = "No such file or directory"  # the system's texts in the pinned locale C.UTF-8
EISDIR = "Is a directory"
EACCES = "Permission denied"
EFBIG = "File too large"
LINK_REFUSED = "Verknüpfung eines anderen Benutzers in einem geteilten Ordner abgelehnt"
NO_PAGE = "Die Indatei enthält keine Seite"
NO_TEXT = "Kein Seitenformat: die Datei enthält keinen Text"
EMPTY = "Die Datei hat 0 Bytes"
ELOOP = "Too many levels of symbolic links"
IS_INPUT = "Die Outdatei ist die Indatei"
NAME_GONE = "Der Name führt nicht mehr zu der geschriebenen Datei"
CHANGED = "Die Indatei hat sich während des Laufs verändert"
FOREIGN_REFUSED = "Datei eines anderen Benutzers in einem geteilten Ordner abgelehnt"
PROC_REFUSED = "Verknüpfung in /proc abgelehnt"


def cause(what, name, reason):
    """The line on standard error that says why a step failed."""
    return f'{{p}}: {what} "{name}": {reason}\r\n'


def same_name(out, inp):
    return cause("Outdatei", out, f'Derselbe Name wie die Indatei "{inp}"')


def same_file(out, inp):
    return cause("Outdatei", out, f'Dieselbe Datei wie die Indatei "{inp}"')


class Case:
    """One run. Its exit status on POSIX follows from the expected console text unless given:
    2 when the beep is followed by the help screen, 1 for any other beep, 0 without one. The
    Windows program always ends with 0."""

    def __init__(self, name, args, console, files=None, files_after=None, status="auto", setup=None,
                 limits=None, as_nobody=False, platforms=("posix", "windows"), needs=None,
                 console_checked=True, stdout=None, check=None, kill_at_save=False,
                 files_after_any=None, tmpfs=False, stdin=None, shell=None, user=None,
                 binary_as_nobody=False, err="", console_on_stderr=False, fifo=None, env=None,
                 text=False, may_leave=None, portable=None):
        self.name = name
        self.args = args
        self._console = console
        self.files = files or {}
        self.files_after = files_after or {}
        self.status = status
        self.setup = setup
        self.limits = limits or {}
        self.as_nobody = as_nobody
        self.platforms = platforms
        self.needs = needs
        self.console_checked = console_checked
        self.stdout = stdout
        self.check = check  # folder -> list of failures, after the run
        self.kill_at_save = kill_at_save  # SIGKILL as soon as the save announces itself
        self.files_after_any = files_after_any  # the folder may hold any one of these
        self.tmpfs = tmpfs
        self.stdin = stdin  # bytes sent through a pipe as standard input
        self.shell = shell  # a bash script that runs the binary as "$0"; args are not used
        self.user = user  # "u1" or "u2": run as that user of USERS (needs root), else as we are
        # The script runs as the test's user and starts the binary as an ordinary user with
        # $ALS_NUTZER "$0" (as root: user nobody, through setpriv).
        self.binary_as_nobody = binary_as_nobody
        self._err = err  # standard error: the cause of each failure (POSIX), as the console text
        self.console_on_stderr = console_on_stderr  # the console text arrives on standard error
        self.fifo = fifo  # with stdout "goes away": the bytes fed through the FIFO of the first name
        self.env = env  # gives what the run's environment holds beyond the pinned locale
        # Its result can depend on the kernel of the scans: the text itself is what the row is
        # about (an encoding, a line end, a page, a long line, an invalid character). Such rows
        # run under each kernel; the others once.
        self.text = text
        # (pattern, bytes): a new entry whose name matches the pattern and whose bytes begin
        # those bytes may remain, as a killed run of the portable build leaves its hidden file.
        self.may_leave = may_leave
        # What the row expects of the portable POSIX build (run_e2e.py --portable): a text, the
        # reason the row says nothing of it and is skipped; or the arguments whose values
        # differ there, such as the console text and the cause of a refusal.
        self.portable = portable

    def for_build(self, config):
        """The row as the build under test must meet it."""
        if not config.portable or not isinstance(self.portable, dict):
            return self
        import copy
        row = copy.copy(self)
        for name, value in self.portable.items():
            setattr(row, {"console": "_console", "err": "_err"}.get(name, name), value)
        return row

    def console(self, program):
        return self._console(program) if callable(self._console) else self._console

    def error(self, program):
        return (self._err(program) if callable(self._err) else self._err).replace("{p}", program)

    def expected_status(self, config):
        if self.status is None:
            return None
        if config.platform == "windows":
            return 0
        if self.status != "auto":
            return self.status
        text = self.console(config.program)
        if BEL not in text:
            return 0
        return 2 if BEL + "Dieses Programm verdoppelt Brailleseiten." in text else 1

    def skip_reason(self, config):
        if config.platform not in self.platforms:
            return f"not on {config.platform}"
        if config.portable and isinstance(self.portable, str):
            return self.portable
        if "as" in self.limits and config.no_address_limit:
            return "address-space limit not usable in this build"
        if self.binary_as_nobody and os.geteuid() == 0 and not shutil.which("setpriv"):
            return "needs setpriv to run the binary as an ordinary user"
        if self.needs:
            return self.needs(config)
        return None

    def prepare(self, folder):
        for name, content in self.files.items():
            path = os.path.join(folder, name)
            if content is None:
                os.makedirs(path, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
        if self.setup:
            self.setup(folder)
        return snapshot(folder)


def normal(name, inp_bytes, out_bytes, extra_args=(), n=2, **kw):
    """A whole run from test.brl to test2.brl that succeeds."""
    return Case(name, ["test.brl", "test2.brl", *extra_args],
                lambda p: banner(p) + settings("test.brl", "test2.brl", n) + run_ok("test.brl", "test2.brl"),
                files={"test.brl": inp_bytes}, files_after={"test2.brl": out_bytes}, **kw)


def refused(name, args, message, files=None, with_help=False, beep=True, **kw):
    def console(p):
        text = banner(p) + (BEL if beep else "")
        if with_help:
            text += help_screen(p)
        return text + message
    return Case(name, args, console, files=files, **kw)


def posix_only(**kw):
    return dict(platforms=("posix",), **kw)


def windows_only(**kw):
    return dict(platforms=("windows",), **kw)


_german = {}


def german_locale():
    """A folder holding the locale de_DE.UTF-8, made once with localedef, and removed at the
    end; or None, with the reason in _german, where it cannot be made."""
    if "folder" not in _german:
        import atexit
        import shutil
        import subprocess
        import tempfile
        _german["folder"] = None
        if not os.path.exists("/usr/share/locale/de/LC_MESSAGES/libc.mo"):
            _german["reason"] = "the system's German texts are not installed (package locales)"
            return None
        folder = tempfile.mkdtemp(prefix="brldoppel-locale-")
        atexit.register(shutil.rmtree, folder, True)
        try:
            subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(folder, "de_DE.UTF-8")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        except OSError as e:
            _german["reason"] = f"localedef cannot run: {e}"
            return None
        if not os.path.isdir(os.path.join(folder, "de_DE.UTF-8")):
            _german["reason"] = "localedef cannot make de_DE.UTF-8 (package locales)"
            return None
        # glibc's newlocale keeps the list of LOCPATH's folders for good: the sanitizer build
        # is told that this leak is the C library's.
        with open(os.path.join(folder, "lsan.supp"), "w") as f:
            f.write("leak:__argz_add_sep\n")
        _german["folder"] = folder
    return _german["folder"]


def command_line_cases():
    yield refused("no arguments", [], "Es muss In- und Outdatei angegeben werden!\r\n", with_help=True)
    yield refused("unknown parameter", ["/x"], 'Der Parameter "/X" existiert nicht!\r\n', with_help=True)
    yield refused("lone slash", ["a", "b", "/"], 'Der Parameter "/" existiert nicht!\r\n', with_help=True)
    yield refused("input missing", ["a.brl", "b.brl"], 'Die Indatei "a.brl" existiert nicht!\r\n',
                  err=cause("Indatei", "a.brl", ENOENT))
    # The system's text comes in the user's language.
    yield refused("input missing, in a German locale", ["a.brl", "b.brl"],
                  'Die Indatei "a.brl" existiert nicht!\r\n',
                  err=cause("Indatei", "a.brl", "Datei oder Verzeichnis nicht gefunden"),
                  env=lambda: {"LC_ALL": "de_DE.UTF-8", "LANG": "de_DE.UTF-8", "LOCPATH": german_locale(),
                               "LSAN_OPTIONS": "print_suppressions=0:suppressions="
                               + os.path.join(german_locale(), "lsan.supp")},
                  needs=lambda c: None if german_locale() else _german["reason"], **posix_only())
    for h in ["/?", "/h", "/H"]:
        yield refused(f"help {h}", [h], "", with_help=True, beep=False)
    yield refused("help with two valid files", ["test.brl", "out.brl", "/?"], "", with_help=True,
                  beep=False, files={"test.brl": WORKED})
    yield refused("--help alone", ["--help"], "", with_help=True, beep=False, **posix_only())
    yield Case("--version alone", ["--version"], lambda p: f"{p} V1.02 (D10.3)\r\nLizenz: MIT\r\n",
               **posix_only())
    for option in ["--help", "--version"]:
        yield refused(f"{option} is a file name on Windows", [option],
                      "Es muss In- und Outdatei angegeben werden!\r\n", with_help=True, **windows_only())
        yield refused(f"{option} beside another argument is a file name", [option, "b.brl"],
                      f'Die Indatei "{option}" existiert nicht!\r\n', err=cause("Indatei", option, ENOENT))
    yield Case("a file named --help reached as ./--help", ["./--help", "test2.brl"],
               lambda p: banner(p) + settings("./--help", "test2.brl") + run_ok("./--help", "test2.brl"),
               files={"--help": WORKED}, files_after={"test2.brl": WORKED_OUT}, **posix_only())
    yield refused("unknown before help", ["/x", "/?"], 'Der Parameter "/X" existiert nicht!\r\n', with_help=True)
    yield refused("help before unknown", ["/?", "/x"], "", with_help=True, beep=False)
    yield refused("one file with /L", ["/L:5", "a.brl"], "Es muss In- und Outdatei angegeben werden!\r\n",
                  with_help=True)
    yield refused("three files", ["a", "b", "c"], "Es muss In- und Outdatei angegeben werden!\r\n",
                  with_help=True)
    yield refused("input is a folder", ["ordner", "b.brl"], 'Die Indatei "ordner" existiert nicht!\r\n',
                  files={"ordner": None}, err=cause("Indatei", "ordner", EISDIR))
    yield refused("same name by case", ["a.brl", "A.BRL"],
                  "In- und Outdatei dürfen nicht denselben Namen haben!\r\n", files={"a.brl": WORKED},
                  err=same_name("A.BRL", "a.brl"))
    yield refused("same name through ./", ["a.brl", "./a.brl"],
                  "In- und Outdatei dürfen nicht denselben Namen haben!\r\n", files={"a.brl": WORKED},
                  err=same_name("./a.brl", "a.brl"), **posix_only())
    yield refused("same name through ..", ["sub/../a.brl", "a.brl"],
                  "In- und Outdatei dürfen nicht denselben Namen haben!\r\n",
                  files={"a.brl": WORKED, "sub": None}, err=same_name("a.brl", "sub/../a.brl"),
                  **posix_only())
    yield refused("same name through .\\", ["a.brl", ".\\a.brl"],
                  "In- und Outdatei dürfen nicht denselben Namen haben!\r\n", files={"a.brl": WORKED},
                  **windows_only())
    yield refused("same name through ..\\", ["sub\\..\\a.brl", "A.brl"],
                  "In- und Outdatei dürfen nicht denselben Namen haben!\r\n",
                  files={"a.brl": WORKED, "sub": None}, **windows_only())
    yield refused("same file through a symbolic link", ["a.brl", "link.brl"],
                  "In- und Outdatei dürfen nicht denselben Namen haben!\r\n", files={"a.brl": WORKED},
                  setup=lambda d: os.symlink("a.brl", os.path.join(d, "link.brl")),
                  err=same_file("link.brl", "a.brl"))
    yield refused("same file through a hard link", ["hart.brl", "a.brl"],
                  "In- und Outdatei dürfen nicht denselben Namen haben!\r\n", files={"a.brl": WORKED},
                  setup=lambda d: os.link(os.path.join(d, "a.brl"), os.path.join(d, "hart.brl")),
                  err=same_file("a.brl", "hart.brl"))
    # A name longer than the system takes whole, through a link: the check of the names cannot
    # see that it leads to the input, and the save itself must refuse it.
    long_name = "s/" + "e/" * 1100 + "../" * 1100 + "../x.brl"

    def deep_folders(d):
        os.makedirs(os.path.join(d, "d1", "d2", *["e"] * 1100))
        os.symlink("d1/d2", os.path.join(d, "s"))
    yield Case("a name too long to look up that leads to the input", ["d1/x.brl", long_name],
               lambda p: banner(p) + settings("d1/x.brl", long_name) + save_failed("d1/x.brl", long_name),
               files={"d1/x.brl": WORKED}, setup=deep_folders, err=cause("Outdatei", long_name, IS_INPUT),
               **posix_only())
    yield refused("missing input named like the output", ["a.brl", "a.brl"],
                  'Die Indatei "a.brl" existiert nicht!\r\n', err=cause("Indatei", "a.brl", ENOENT))
    yield refused("empty input", ["leer.brl", "b.brl"], 'Die Indatei "leer.brl" ist leer!\r\n',
                  files={"leer.brl": b""}, err=cause("Indatei", "leer.brl", EMPTY))
    yield refused("empty input named like the output", ["leer.brl", "leer.brl"],
                  "In- und Outdatei dürfen nicht denselben Namen haben!\r\n", files={"leer.brl": b""},
                  err=same_name("leer.brl", "leer.brl"))
    yield refused("slashes split a name", ["c:/dir/in.brl", "out.brl"],
                  'Der Parameter "/Dir" existiert nicht!\r\n', with_help=True, **windows_only())
    yield refused("a relative path is one name", ["c:/dir/in.brl", "out.brl"],
                  'Die Indatei "c:/dir/in.brl" existiert nicht!\r\n', err=cause("Indatei", "c:/dir/in.brl", ENOENT),
                  **posix_only())
    yield refused("a file and a parameter in one argument", ["test.brl/L:5", "out.brl"],
                  'Die Indatei "test.brl/L:5" existiert nicht!\r\n', files={"test.brl": WORKED},
                  err=cause("Indatei", "test.brl/L:5", "Not a directory"), **posix_only())
    yield refused("an absolute path into a missing top folder is split", ["test.brl", "/fehlt-hier/x.brl"],
                  'Der Parameter "/Fehlt-hier" existiert nicht!\r\n', files={"test.brl": WORKED},
                  with_help=True, **posix_only())
    yield normal("one-byte input passes", b"A", b"A\r\n\r\n\r\nA\x0c", text=True)
    yield normal("path into a folder is one name", WORKED, WORKED_OUT, **posix_only())

    # The rules of the value are LeerzeilenAusParameter's, in its table in
    # tests/Parameterpruefung_test.cpp. These rows show what that table cannot: how a parameter
    # reaches it from the command line (its letter's case folded, a blank inside it kept,
    # a word that begins with /L taken as /L), and what its value does to the run (more blank
    # lines than the sink writes in one go).
    lvalues = [("/L:5", 5), ("/L:99", 99), ("/Lang", 2), ("/l:3", 3), ("/L: 5", 5), ("/L:  5", 2)]
    for param, n in lvalues:
        blank = max(n, 0)
        yield normal(f"blank lines {param!r}", b"A", b"A\r\n" + b"\r\n" * blank + b"A\x0c",
                     extra_args=[param], n=n)
    yield normal("last /L wins, an invalid one resets", b"A", b"A\r\n\r\n\r\nA\x0c",
                 extra_args=["/L:3", "/Lx"], n=2)


def shown_name_cases():
    """A control character in a name reaches the terminal as "?", in every message that shows
    the name; the file itself is opened and written by its real name."""
    esc = "\x1b"
    # ESC and an umlaut; DEL, the C1 character CSI and a stray byte 0x9B of a name that is not UTF-8.
    inp, out = f"ein{esc}[2Jä.brl", "aus\x7f\x9b\udc9b.brl"
    yield Case("control characters in names are shown as ?", [inp, out],
               lambda p: banner(p) + settings("ein?[2Jä.brl", "aus???.brl")
               + run_ok("ein?[2Jä.brl", "aus???.brl"),
               files={inp: WORKED}, files_after={out: WORKED_OUT}, **posix_only())
    yield refused("a missing input with a title sequence in its name",
                  [f"fehlt{esc}]0;Titel{BEL}.brl", "b.brl"],
                  'Die Indatei "fehlt?]0;Titel?.brl" existiert nicht!\r\n',
                  err=cause("Indatei", "fehlt?]0;Titel?.brl", ENOENT), **posix_only())
    yield refused("an empty input with a CR in its name", ["leer\r.brl", "b.brl"],
                  'Die Indatei "leer?.brl" ist leer!\r\n', files={"leer\r.brl": b""},
                  err=cause("Indatei", "leer?.brl", EMPTY), **posix_only())
    yield refused("an unknown parameter with an escape sequence", ["a", "b", f"/x{esc}[2J"],
                  'Der Parameter "/X?[2J" existiert nicht!\r\n', with_help=True, **posix_only())
    yield Case("an input that cannot be loaded, with an escape sequence in its name",
               [f"ver{esc}[8mborgen.brl", "test2.brl"],
               lambda p: banner(p) + settings("ver?[8mborgen.brl", "test2.brl")
               + f'Lade Indatei "ver?[8mborgen.brl"...{BEL}Fehler!\r\n'
               'Die Indatei "ver?[8mborgen.brl" konnte nicht geladen werden!\r\n',
               files={f"ver{esc}[8mborgen.brl": b"\xef\xbb\xbfA\xff"},
               err=cause("Indatei", "ver?[8mborgen.brl", "Ungültiges UTF-8 bei Byte 5"), **posix_only())
    yield Case("an input without a format, with CSI in its name", ["\x9b2J.brl", "test2.brl"],
               lambda p: banner(p) + settings("?2J.brl", "test2.brl") + load_ok("?2J.brl")
               + f"Ermittle Format...{BEL}Fehler!\r\n"
               'Es konnte kein Format aus der Indatei "?2J.brl" ermittelt werden!\r\n',
               files={"\x9b2J.brl": b"\xef\xbb\xbf"}, err=cause("Indatei", "?2J.brl", NO_TEXT), **posix_only())
    yield Case("an output that cannot be saved, with ESC in its folder's name",
               ["test.brl", f"fehlt{esc}/x.brl"],
               lambda p: banner(p) + settings("test.brl", "fehlt?/x.brl")
               + save_failed("test.brl", "fehlt?/x.brl"),
               files={"test.brl": WORKED}, err=cause("Outdatei", "fehlt?/x.brl", ENOENT), **posix_only())


def pipeline_cases():
    yield normal("worked example", WORKED, WORKED_OUT, text=True)
    yield normal("one empty line", b"\r\n", b"\r\n\r\n\r\n\x0c", text=True)
    yield normal("form feeds within lines", b"A\r\nB\x0cC\r\nD\r\n",
                 b"A\r\nB\r\n\r\n\r\nA\r\nB\x0cC\r\nD\r\n\r\n\r\nC\r\nD\x0c", text=True)
    yield normal("unix line ends and no final one", b"A\nB\x0cC\nD",
                 b"A\r\nB\r\n\r\n\r\nA\r\nB\x0cC\r\nD\r\n\r\n\r\nC\r\nD\x0c", text=True)
    yield normal("zero blank lines", b"A\r\nB\x0cC\r\nD\r\n",
                 b"A\r\nB\r\nA\r\nB\x0cC\r\nD\r\nC\r\nD\x0c", extra_args=["/L:0"], n=0)
    yield normal("negative blank lines", b"A\r\nB\x0cC\r\nD\r\n",
                 b"A\r\nB\r\nA\r\nB\x0cC\r\nD\r\nC\r\nD\x0c", extra_args=["/L:-3"], n=-3)
    yield normal("NUL bytes are kept", b"A\x00B\r\nC\r\n", b"A\x00B\r\nC\r\n\r\n\r\nA\x00B\r\nC\x0c",
                 text=True)
    yield normal("Windows-1252 bytes pass unchanged", bytes(range(0x80, 0x100)) + b"\r\n",
                 bytes(range(0x80, 0x100)) + b"\r\n\r\n\r\n" + bytes(range(0x80, 0x100)) + b"\x0c", text=True)
    yield normal("UTF-8 mark, written in the ANSI code page", b"\xef\xbb\xbf\xc3\xa4\xe2\x82\xac\r\n",
                 b"\xe4\x80\r\n\r\n\r\n\xe4\x80\x0c", text=True)
    yield normal("UTF-16 LE mark", b"\xff\xfe" + "Ä\r\nB".encode("utf-16-le"), b"\xc4\r\nB\r\n\r\n\r\n\xc4\r\nB\x0c",
                 text=True)
    yield normal("UTF-16 BE mark", b"\xfe\xff" + "Ä\r\nB".encode("utf-16-be"), b"\xc4\r\nB\r\n\r\n\r\n\xc4\r\nB\x0c",
                 text=True)
    braille = "⠁⠃\r\n⠉\f⠙\r\n"
    yield normal("Unicode braille is written as UTF-8 with its mark",
                 b"\xef\xbb\xbf" + braille.encode("utf-8"),
                 b"\xef\xbb\xbf" + "⠁⠃\r\n⠉\r\n\r\n\r\n⠁⠃\r\n⠉\f⠙\r\n\r\n\r\n\r\n⠙\r\n\f".encode("utf-8"),
                 text=True)
    yield normal("existing output is replaced", WORKED, WORKED_OUT, setup=lambda d: write(d, "test2.brl", b"alt"))

    def read_only_output(d):
        write(d, "test2.brl", b"alt")
        os.chmod(os.path.join(d, "test2.brl"), 0o444)
    yield normal("read-only output is replaced", WORKED, WORKED_OUT, setup=read_only_output)

    def linked_output(d):
        write(d, "ziel.brl", b"alt")
        os.symlink("ziel.brl", os.path.join(d, "test2.brl"))
    yield Case("output link stays a link", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl") + run_ok("test.brl", "test2.brl"),
               files={"test.brl": WORKED}, setup=linked_output,
               files_after={"test2.brl": WORKED_OUT, "ziel.brl": WORKED_OUT}, **posix_only())

    yield Case("invalid UTF-8 after the mark", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl")
               + f'Lade Indatei "test.brl"...{BEL}Fehler!\r\nDie Indatei "test.brl" konnte nicht geladen werden!\r\n',
               files={"test.brl": b"\xef\xbb\xbfA\xff"},
               err=cause("Indatei", "test.brl", "Ungültiges UTF-8 bei Byte 5"), text=True)
    for name, data, reason in [
            ("odd UTF-16", b"\xff\xfeA\x00B", "UTF-16 mit einer ungeraden Zahl von Bytes"),
            ("unpaired surrogate", b"\xff\xfe\x00\xd8A\x00", "Ungepaartes Surrogat in UTF-16 bei Byte 3"),
            ("invalid UTF-8 deep in a long line", b"\xef\xbb\xbf" + "⠁".encode() * 500000 + b"\xe0\x80\x80",
             "Ungültiges UTF-8 bei Byte 1500004")]:
        yield Case(name, ["test.brl", "test2.brl"],
                   lambda p: banner(p) + settings("test.brl", "test2.brl")
                   + f'Lade Indatei "test.brl"...{BEL}Fehler!\r\nDie Indatei "test.brl" konnte nicht geladen werden!\r\n',
                   files={"test.brl": data}, err=cause("Indatei", "test.brl", reason), text=True)
    yield Case("input without text", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl") + load_ok("test.brl")
               + f'Ermittle Format...{BEL}Fehler!\r\nEs konnte kein Format aus der Indatei "test.brl" ermittelt werden!\r\n',
               files={"test.brl": b"\xef\xbb\xbf"}, err=cause("Indatei", "test.brl", NO_TEXT), text=True)
    yield Case("unreadable input", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl")
               + f'Lade Indatei "test.brl"...{BEL}Fehler!\r\nDie Indatei "test.brl" konnte nicht geladen werden!\r\n',
               files={"test.brl": WORKED}, setup=lambda d: os.chmod(os.path.join(d, "test.brl"), 0),
               as_nobody=True, err=cause("Indatei", "test.brl", EACCES), **posix_only())
    yield Case("a single form feed gives no page and no file", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl") + save_failed("test.brl", "test2.brl"),
               files={"test.brl": b"\x0c"}, err=cause("Outdatei", "test2.brl", NO_PAGE), text=True)
    yield Case("no page keeps an existing output", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl") + save_failed("test.brl", "test2.brl"),
               files={"test.brl": b"\x0c\r\n", "test2.brl": b"alt"}, err=cause("Outdatei", "test2.brl", NO_PAGE),
               text=True)
    # Where "/" only starts parameters, a name with a folder is split.
    yield refused("output folder missing", ["test.brl", "fehlt/test2.brl"],
                  'Der Parameter "/Test2.brl" existiert nicht!\r\n', files={"test.brl": WORKED},
                  with_help=True, **windows_only())
    yield Case("output folder missing", ["test.brl", "fehlt/test2.brl"],
               lambda p: banner(p) + settings("test.brl", "fehlt/test2.brl")
               + save_failed("test.brl", "fehlt/test2.brl"),
               files={"test.brl": WORKED}, err=cause("Outdatei", "fehlt/test2.brl", ENOENT), **posix_only())
    yield Case("absolute output path into a missing folder", ["test.brl", "{dir}/fehlt/test2.brl"],
               lambda p: banner(p) + settings("test.brl", "{dir}/fehlt/test2.brl")
               + save_failed("test.brl", "{dir}/fehlt/test2.brl"),
               files={"test.brl": WORKED}, err=cause("Outdatei", "{dir}/fehlt/test2.brl", '"fehlt": ' + ENOENT),
               **posix_only())
    yield Case("a folder as output", ["test.brl", "ordner"],
               lambda p: banner(p) + settings("test.brl", "ordner") + save_failed("test.brl", "ordner"),
               files={"test.brl": WORKED, "ordner": None}, err=cause("Outdatei", "ordner", EISDIR))

    def locked_folder(d, with_output):
        os.makedirs(os.path.join(d, "zu"))
        if with_output:
            write(d, "zu/test2.brl", b"alt")
            os.chmod(os.path.join(d, "zu/test2.brl"), 0o666)
        os.chmod(os.path.join(d, "zu"), 0o555)
    inode = {}

    def locked_output(d):
        locked_folder(d, True)
        inode["vorher"] = os.stat(os.path.join(d, "zu/test2.brl")).st_ino

    def same_inode(d):
        st = os.stat(os.path.join(d, "zu/test2.brl"))
        failures = [] if st.st_ino == inode["vorher"] else ["the output is a new file, not written in place"]
        return failures + ([] if stat.S_IMODE(st.st_mode) == 0o666 else [f"mode {stat.S_IMODE(st.st_mode):o}"])

    # The new output is shorter than the old one: in place, the old tail must go.
    def longer_locked_output(d):
        locked_output(d)
        write(d, "zu/test2.brl", b"alte Zeile\r\n" * 30)
    # Each program takes its path for a folder that takes no new file; the Windows program runs
    # under Wine as an ordinary user, since root may write any folder.
    for out, note, platform in [("zu/test2.brl", "", posix_only()),
                                ("zu\\test2.brl", " (Windows)", windows_only())]:
        yield Case("folder without write right, new output" + note, ["test.brl", out],
                   lambda p, out=out: banner(p) + settings("test.brl", out) + save_failed("test.brl", out),
                   files={"test.brl": WORKED}, setup=lambda d: locked_folder(d, False), as_nobody=True,
                   err=cause("Outdatei", out, EACCES), **platform)
        yield Case("folder without write right, writable output is written in place" + note,
                   ["test.brl", out],
                   lambda p, out=out: banner(p) + settings("test.brl", out) + run_ok("test.brl", out),
                   files={"test.brl": WORKED}, files_after={"zu/test2.brl": WORKED_OUT},
                   setup=locked_output, check=same_inode, as_nobody=True, **platform)
        yield Case("folder without write right, a longer old output is cut in place" + note,
                   ["test.brl", out],
                   lambda p, out=out: banner(p) + settings("test.brl", out) + run_ok("test.brl", out),
                   files={"test.brl": WORKED}, files_after={"zu/test2.brl": WORKED_OUT},
                   setup=longer_locked_output, check=same_inode, as_nobody=True, **platform)

    # A folder that may be searched but not read is held without reading it where the system
    # can (Linux's O_PATH, POSIX's O_SEARCH); the portable build on a system with neither, such
    # as Linux without O_PATH, must open it for reading and is refused there. The folder is
    # made readable again before the files are compared.
    def search_only(mode, with_output):
        def setup(d):
            os.makedirs(os.path.join(d, "nur"))
            if with_output:
                write(d, "nur/test2.brl", b"alt")
                os.chmod(os.path.join(d, "nur/test2.brl"), 0o666)
            os.chmod(os.path.join(d, "nur"), mode)
        return setup

    def readable_again(d):
        os.chmod(os.path.join(d, "nur"), 0o755)
        return []
    refused_there = dict(console=lambda p: banner(p) + settings("test.brl", "nur/test2.brl")
                         + save_failed("test.brl", "nur/test2.brl"),
                         err=cause("Outdatei", "nur/test2.brl", EACCES), files_after={})
    for name, mode, with_output in [
            ("a folder that may be searched and written but not read takes the new output", 0o333, False),
            ("a folder that may only be searched: its writable output is written in place", 0o111, True)]:
        yield Case(name, ["test.brl", "nur/test2.brl"],
                   lambda p: banner(p) + settings("test.brl", "nur/test2.brl") + run_ok("test.brl", "nur/test2.brl"),
                   files={"test.brl": WORKED}, files_after={"nur/test2.brl": WORKED_OUT},
                   setup=search_only(mode, with_output), check=readable_again, as_nobody=True,
                   portable=refused_there, **posix_only())

    # The save locks the target before it writes in place: the test holds that lock itself,
    # waits until the program waits for it (a blocked lock shows in /proc/locks as "->"),
    # removes the target and lets go. The bytes would go into a file without a name; the test
    # keeps that file open (descriptor 8) and shows what it holds afterwards, which must be the
    # old bytes: the name is checked right after the lock, before anything is written.
    removed_meanwhile = r"""
        exec 9< zu/test2.brl
        exec 8< zu/test2.brl
        flock -x 9
        $ALS_NUTZER "$0" test.brl zu/test2.brl 8<&- 9<&- &
        lauf=$!
        until grep -Eq "^[0-9]+: -> FLOCK +ADVISORY +WRITE +$lauf " /proc/locks; do
            kill -0 $lauf || break
        done
        chmod u+w zu && rm zu/test2.brl && chmod u-w zu
        exec 9<&-
        wait $lauf
        status=$?
        cat <&8 >entfernt.brl
        exit $status
        """
    yield Case("in place, a target removed while the program waits for its lock fails the save", [],
               lambda p: banner(p) + settings("test.brl", "zu/test2.brl") + save_failed("test.brl", "zu/test2.brl"),
               shell=removed_meanwhile, binary_as_nobody=True, files={"test.brl": WORKED},
               setup=locked_output, files_after={"zu/test2.brl": None, "entfernt.brl": b"alt"},
               err=cause("Outdatei", "zu/test2.brl", NAME_GONE),
               needs=lambda c: None if shutil.which("flock") else "needs flock", **posix_only())

    def self_link(d):
        os.symlink("zyklus.brl", os.path.join(d, "zyklus.brl"))
    yield Case("an output that is a link to itself fails the save", ["test.brl", "zyklus.brl"],
               lambda p: banner(p) + settings("test.brl", "zyklus.brl") + save_failed("test.brl", "zyklus.brl"),
               files={"test.brl": WORKED}, setup=self_link, err=cause("Outdatei", "zyklus.brl", ELOOP),
               **posix_only())
    big = (b"x" * 38 + b"\r\n") * 25 * 200 + b"\x0c"
    # In place, too, the output is complete before the target's first byte changes.
    yield Case("folder without write right, file-size limit keeps the old output in place",
               ["test.brl", "zu/test2.brl"],
               lambda p: banner(p) + settings("test.brl", "zu/test2.brl") + save_failed("test.brl", "zu/test2.brl"),
               files={"test.brl": big}, setup=locked_output, check=same_inode, as_nobody=True,
               limits={"fsize": 300000}, err=cause("Outdatei", "zu/test2.brl", EFBIG), **posix_only())
    yield Case("full disk keeps the old output and leaves no temporary file", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl") + save_failed("test.brl", "test2.brl"),
               files={"test.brl": big, "test2.brl": b"alt"}, limits={"fsize": 300000},
               err=cause("Outdatei", "test2.brl", EFBIG), **posix_only())
    yield Case("file-size limit with its signal is reported as a failed save", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl") + save_failed("test.brl", "test2.brl"),
               files={"test.brl": big, "test2.brl": b"alt"}, limits={"fsize": 300000, "fsize-signal": True},
               err=cause("Outdatei", "test2.brl", EFBIG), **posix_only())
    # Read in two passes, a file of many pages doubles in little memory.
    many_pages = b"A" + b"\x0c" * (8 << 20)
    yield normal("many pages in a small address space", many_pages,
                 b"A\r\n\r\n\r\nA\x0c" + b"\r\n\r\n\r\n\x0c" * ((8 << 20) - 2),
                 limits={"as": 160 << 20}, text=True, **posix_only())


def output_target_cases():
    """Outputs that are no ordinary file, and what a replaced output keeps of the old one."""
    doubled = WORKED_OUT
    received = {}

    def fifo(d):
        path = os.path.join(d, "test2.brl")
        os.mkfifo(path)
        received.clear()

        def read():
            with open(path, "rb") as f:
                received["bytes"] = f.read()
        received["thread"] = threading.Thread(target=read, daemon=True)
        received["thread"].start()

    def fifo_read(d):
        received["thread"].join(30)
        if received["thread"].is_alive():
            # Nobody wrote: a writer of our own lets the reader finish.
            os.close(os.open(os.path.join(d, "test2.brl"), os.O_WRONLY | os.O_NONBLOCK))
            return ["nothing was written into the FIFO"]
        got = received.get("bytes")
        return [] if got == doubled else [f"the FIFO's reader got {got!r}, expected {doubled!r}"]
    yield Case("a FIFO as output is written into and stays a FIFO", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl") + run_ok("test.brl", "test2.brl"),
               files={"test.brl": WORKED}, setup=fifo, check=fifo_read, **posix_only())

    # The input changes between the passes, its size kept and its time set back. The program
    # opens the FIFO after the first pass; its output fills the pipe, so that it is still
    # writing when the reader starts after the change.
    book = (b"x" * 38 + b"\r\n") * 20000
    changed = book.replace(b"x", b"y")
    changed_unseen = r"""
        touch -r test.brl zeit.ref
        "$0" test.brl aus.brl &
        lauf=$!
        exec 3< aus.brl
        tr x y < test.brl > neu.tmp && dd if=neu.tmp of=test.brl conv=notrunc status=none && rm neu.tmp
        touch -r zeit.ref test.brl
        wc -c <&3 > gelesen.txt
        wait $lauf
        """
    doubled_size = len(book) * 2 + 2 * 2 - 2 + 1
    yield Case("an input changed between the passes with its size and time kept fails the save", [],
               lambda p: banner(p) + settings("test.brl", "aus.brl") + save_failed("test.brl", "aus.brl"),
               shell=changed_unseen, files={"test.brl": book},
               setup=lambda d: os.mkfifo(os.path.join(d, "aus.brl")),
               files_after={"test.brl": changed, "zeit.ref": b"", "gelesen.txt": f"{doubled_size}\n".encode()},
               err=cause("Outdatei", "aus.brl", CHANGED), **posix_only())

    # The FIFO's reader changes the input as soon as the output begins; the rest of an output
    # larger than a pipe holds waits for it, so the change comes before the save's last check.
    book = (b"x" * 38 + b"\r\n") * 16000

    def fifo_changing_the_input(d):
        path = os.path.join(d, "test2.brl")
        os.mkfifo(path)

        def read():
            with open(path, "rb") as f:
                f.read(1)
                with open(os.path.join(d, "test.brl"), "ab") as inp:
                    inp.write(b"neu\r\n")
                f.read()
        received["thread"] = threading.Thread(target=read, daemon=True)
        received["thread"].start()

    def reader_done(d):
        received["thread"].join(30)
        return ["the FIFO's reader never finished"] if received["thread"].is_alive() else []
    yield Case("an input that changes during the run fails the save", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl") + save_failed("test.brl", "test2.brl"),
               files={"test.brl": book}, files_after={"test.brl": book + b"neu\r\n"},
               setup=fifo_changing_the_input, check=reader_done,
               err=cause("Outdatei", "test2.brl", "Die Indatei hat sich während des Laufs verändert"),
               **posix_only())

    def device(d):
        os.mknod(os.path.join(d, "test2.brl"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    yield Case("a character device as output stays a device", ["test.brl", "test2.brl"],
               lambda p: banner(p) + settings("test.brl", "test2.brl") + run_ok("test.brl", "test2.brl"),
               files={"test.brl": WORKED}, setup=device, needs=lambda c: can_make_devices(),
               **posix_only())

    def foreign_output(d):
        path = os.path.join(d, "test2.brl")
        write(d, "test2.brl", b"alt")
        os.chown(path, 65534, 65534)
        os.chmod(path, 0o640)

    def owner_kept(d):
        st = os.stat(os.path.join(d, "test2.brl"))
        got = (st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode))
        return [] if got == (65534, 65534, 0o640) else [f"owner, group and mode {got}"]
    yield normal("a replaced output keeps its owner, group and mode", WORKED, WORKED_OUT,
                 setup=foreign_output, check=owner_kept,
                 needs=lambda c: None if os.geteuid() == 0 else "needs root", **posix_only())

    yield Case("NUL as output", ["test.brl", "NUL"],
               lambda p: banner(p) + settings("test.brl", "NUL") + run_ok("test.brl", "NUL"),
               files={"test.brl": WORKED}, **windows_only())

    # Killed during a large save, the folder holds the old or the complete new output. The
    # fault-injection test kills the run at every one of its system calls in turn.
    # The portable build has no file without a name: a kill, which no handler sees, may leave
    # the hidden temporary file beside the target, holding part of the output.
    line = b"x" * 38 + b"\r\n"
    book = line * (1 << 20)
    new = book + b"\r\n\r\n" + book[:-2] + b"\x0c"
    yield Case("killed during a large save", ["test.brl", "test2.brl"], "",
               files={"test.brl": book, "test2.brl": b"alt"}, console_checked=False,
               kill_at_save=True, status=None, tmpfs=True,
               files_after_any=[{}, {"test2.brl": new}],
               portable=dict(may_leave=(r"\.test2\.brl\.[A-Za-z0-9]{6}", new + b"\r\n")), **posix_only())


def shared_folder_cases():
    """An output link in a sticky, world-writable folder is followed only when it belongs to
    the user who runs the program or to the folder's owner; elsewhere links are followed."""
    def planted(link_owner, folder_owner=0, target="ziel.brl", sticky=True):
        def setup(d):
            folder = os.path.join(d, "geteilt")
            os.mkdir(folder)
            os.chmod(folder, 0o1777 if sticky else 0o777)
            os.chown(folder, folder_owner, folder_owner)
            link = os.path.join(folder, "test2.brl")
            os.symlink(os.path.join(d, target), link)
            os.chown(link, link_owner, link_owner, follow_symlinks=False)
        return setup

    def link_kept(d):
        link = os.path.join(d, "geteilt", "test2.brl")
        return [] if os.path.islink(link) else ["the link is gone"]

    root = lambda c: None if os.geteuid() == 0 else "needs root"
    out = "geteilt/test2.brl"
    refused_save = lambda p: banner(p) + settings("test.brl", out) + save_failed("test.brl", out)
    followed = lambda p: banner(p) + settings("test.brl", out) + run_ok("test.brl", out)
    yield Case("a link of another user in a sticky folder is refused", ["test.brl", out], refused_save,
               files={"test.brl": WORKED, "ziel.brl": b"alt"}, setup=planted(65534), check=link_kept,
               needs=root, err=cause("Outdatei", out, LINK_REFUSED), **posix_only())

    def to_device(d):
        os.mknod(os.path.join(d, "geraet"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        planted(65534, target="geraet")(d)
    yield Case("a link of another user in a sticky folder to a device is refused", ["test.brl", out],
               refused_save, files={"test.brl": WORKED}, setup=to_device, check=link_kept,
               needs=lambda c: can_make_devices(), err=cause("Outdatei", out, LINK_REFUSED), **posix_only())
    yield Case("one's own link in a sticky folder is followed", ["test.brl", out], followed,
               files={"test.brl": WORKED, "ziel.brl": b"alt"}, setup=planted(0), check=link_kept,
               files_after={"ziel.brl": WORKED_OUT, out: WORKED_OUT}, needs=root, **posix_only())
    yield Case("the folder owner's link in a sticky folder is followed", ["test.brl", out], followed,
               files={"test.brl": WORKED, "ziel.brl": b"alt"}, setup=planted(65534, 65534),
               check=link_kept, files_after={"ziel.brl": WORKED_OUT, out: WORKED_OUT}, needs=root,
               **posix_only())
    yield Case("another user's link in a folder that is not sticky is followed", ["test.brl", out],
               followed, files={"test.brl": WORKED, "ziel.brl": b"alt"},
               setup=planted(65534, sticky=False), check=link_kept,
               files_after={"ziel.brl": WORKED_OUT, out: WORKED_OUT}, needs=root, **posix_only())


    # A link in a folder on the way, not only the last one, is held to the same rule.
    def planted_folder(link_owner):
        def setup(d):
            os.mkdir(os.path.join(d, "geteilt"))
            os.chmod(os.path.join(d, "geteilt"), 0o1777)
            os.mkdir(os.path.join(d, "opfer"))
            write(d, "opfer/test2.brl", b"kostbar")
            link = os.path.join(d, "geteilt", "dl")
            os.symlink("../opfer", link)
            os.chown(link, link_owner, link_owner, follow_symlinks=False)
        return setup
    via = "geteilt/dl/test2.brl"
    yield Case("another user's link to a folder, on the way through a sticky folder, is refused",
               ["test.brl", via],
               lambda p: banner(p) + settings("test.brl", via) + save_failed("test.brl", via),
               files={"test.brl": WORKED}, setup=planted_folder(65534), needs=root,
               err=cause("Outdatei", via, '"dl": ' + LINK_REFUSED), **posix_only())
    yield Case("one's own link to a folder, on the way through a sticky folder, is followed",
               ["test.brl", via],
               lambda p: banner(p) + settings("test.brl", via) + run_ok("test.brl", via),
               files={"test.brl": WORKED}, setup=planted_folder(0),
               files_after={"opfer/test2.brl": WORKED_OUT}, needs=root, **posix_only())


def cpu_flags():
    try:
        with open("/proc/cpuinfo") as f:
            return next((line.split(":", 1)[1].split() for line in f if line.startswith("flags")), [])
    except OSError:
        return []


def has_avx2():
    """Whether the processor has what the AVX2 kernel uses: AVX2 and its bit instructions. Some
    systems do not list LZCNT ("abm"), which every processor with AVX2 has."""
    return all(flag in cpu_flags() for flag in ("avx2", "bmi1", "bmi2", "popcnt"))


def has_avx512():
    """Whether the processor has what the AVX-512 kernel uses besides: AVX-512 F, BW and VBMI2.
    The system lists them only where it saves their registers."""
    return has_avx2() and all(flag in cpu_flags() for flag in ("avx512f", "avx512bw", "avx512_vbmi2"))


def has_kernel(name):
    return {"sse2": True, "avx2": has_avx2(), "avx512": has_avx512()}[name]


def kernel_cases():
    """BRLDOPPEL_KERNEL chooses the kernel of the scans, for the tests and the benchmark; a name
    this processor does not run is refused before the banner, so that no run passes under the
    name of a kernel that never ran."""
    runs = ", ".join(name for name in ("sse2", "avx2", "avx512") if has_kernel(name))
    for name in ["sse3", "AVX2", None if has_avx2() else "avx2", None if has_avx512() else "avx512"]:
        if name is None:
            continue
        yield Case(f"BRLDOPPEL_KERNEL={name} is refused", ["test.brl", "aus.brl"], "", status=1,
                   files={"test.brl": WORKED}, env=lambda name=name: {"BRLDOPPEL_KERNEL": name},
                   err=f"{{p}}: BRLDOPPEL_KERNEL={name}: unbekannter Kern ({runs})\r\n", **posix_only())


def descriptor_output_cases():
    """A name that stands for a descriptor of the process is written through that descriptor:
    at its offset and in its append mode, never replaced, truncated or cut."""
    def console(out, p):
        return banner(p) + settings("test.brl", out) + run_ok("test.brl", out)

    # The output written through standard output holds the doubled text alone: the console
    # text goes to standard error.
    yield Case("/dev/stdout appended to a log keeps the log", [], lambda p: console("/dev/stdout", p),
               shell='exec "$0" test.brl /dev/stdout >> log.txt', console_on_stderr=True,
               files={"test.brl": WORKED, "log.txt": b"alt\n"}, files_after={"log.txt": b"alt\n" + WORKED_OUT},
               **posix_only())
    for out in ["/dev/stdout", "-", "/dev/fd/1", "/proc/self/fd/1"]:
        yield Case(f"{out} into a pipe: the console text on standard error", [],
                   lambda p, out=out: console(out.replace("/dev/fd/1", "/dev/fd/N"), p), console_on_stderr=True,
                   shell=f'set -o pipefail; "$0" test.brl {out} | cat > aus.brl',
                   files={"test.brl": WORKED}, files_after={"aus.brl": WORKED_OUT}, **posix_only())
    yield Case("the output named as the file standard output is", [], lambda p: console("aus.brl", p),
               shell='exec "$0" test.brl aus.brl > aus.brl', console_on_stderr=True,
               files={"test.brl": WORKED}, files_after={"aus.brl": WORKED_OUT}, **posix_only())
    yield Case("standard error closed while it carries the console: the run goes on", [], "",
               shell='set -o pipefail; "$0" test.brl - 2>&- | cat > aus.brl',
               files={"test.brl": WORKED}, files_after={"aus.brl": WORKED_OUT}, **posix_only())
    yield Case("standard error on the output too: the console text is dropped", [], "",
               shell='set -o pipefail; "$0" test.brl /dev/stdout 2>&1 | cat > aus.brl',
               files={"test.brl": WORKED}, files_after={"aus.brl": WORKED_OUT}, **posix_only())
    yield Case("standard error on the output file too: the console text is dropped", [], "",
               shell='exec "$0" test.brl - > aus.brl 2>&1',
               files={"test.brl": WORKED}, files_after={"aus.brl": WORKED_OUT}, **posix_only())
    yield Case("/dev/fd/3 appended to a log keeps the log", [], lambda p: console("/dev/fd/N", p),
               shell='exec "$0" test.brl /dev/fd/3 3>> log.txt',
               files={"test.brl": WORKED, "log.txt": b"alt\n"}, files_after={"log.txt": b"alt\n" + WORKED_OUT},
               **posix_only())
    yield Case("/proc/self/fd/3 into a pipe", [], lambda p: console("/proc/self/fd/3", p),
               shell='set -o pipefail; { "$0" test.brl /proc/self/fd/3 3>&1 >&4 | cat > aus.brl; } 4>&1',
               files={"test.brl": WORKED}, files_after={"aus.brl": WORKED_OUT}, **posix_only())
    yield Case("/proc/thread-self/fd/1 appended to a log keeps the log", [],
               lambda p: console("/proc/thread-self/fd/1", p),
               shell='exec "$0" test.brl /proc/thread-self/fd/1 >> log.txt', console_on_stderr=True,
               files={"test.brl": WORKED, "log.txt": b"alt\n"},
               files_after={"log.txt": b"alt\n" + WORKED_OUT},
               # It knows the process's descriptors only as /dev/fd, which leads to the
               # process's folder, not the thread's: the thread's is another link in /proc.
               portable=dict(console=lambda p: banner(p) + settings("test.brl", "/proc/thread-self/fd/1")
                             + save_failed("test.brl", "/proc/thread-self/fd/1"),
                             err=cause("Outdatei", "/proc/thread-self/fd/1", PROC_REFUSED), files_after={}),
               **posix_only())
    # Links in /proc that are not the process's own descriptors are never followed by their
    # text: it names what another process holds, or where this one stands.
    yield Case("another process's descriptor in /proc is refused", [],
               lambda p: banner(p) + settings("test.brl", "fremd/3") + save_failed("test.brl", "fremd/3"),
               shell='ln -s /proc/$$/fd fremd; exec 3>> log.txt; "$0" test.brl fremd/3; exit $?',
               files={"test.brl": WORKED, "log.txt": b"alt\n"}, err=cause("Outdatei", "fremd/3", PROC_REFUSED),
               **posix_only())
    cwd = "/proc/self/cwd/test2.brl"
    yield Case("/proc/self/cwd is refused", ["test.brl", cwd],
               lambda p: banner(p) + settings("test.brl", cwd) + save_failed("test.brl", cwd),
               files={"test.brl": WORKED}, err=cause("Outdatei", cwd, PROC_REFUSED).replace(
                   ": " + PROC_REFUSED, ': "cwd": ' + PROC_REFUSED), **posix_only())

    # Standard output set not to block by whoever started the program, and full before it
    # starts: the program waits until it may write, the console text and the output alike.
    import modell
    book = ((b"x" * 38 + b"\r\n") * 25 + b"\x0c") * 100
    doubled = modell.run_model(book, 2)[1]
    yield Case("a full non-blocking pipe as standard output is waited for", ["test.brl", "/dev/stdout"],
               lambda p: banner(p) + settings("test.brl", "/dev/stdout") + run_ok("test.brl", "/dev/stdout"),
               files={"test.brl": book}, files_after={"standardausgabe": doubled}, console_on_stderr=True,
               stdout="full non-blocking pipe", **posix_only())
    yield Case("a descriptor that is not open", ["test.brl", "/dev/fd/9"],
               lambda p: banner(p) + settings("test.brl", "/dev/fd/9") + save_failed("test.brl", "/dev/fd/9"),
               files={"test.brl": WORKED}, err=cause("Outdatei", "/dev/fd/9", ENOENT), **posix_only())
    yield refused("a descriptor onto the input is the input", [],
                  "In- und Outdatei dürfen nicht denselben Namen haben!\r\n",
                  shell='exec "$0" test.brl /dev/fd/3 3>> test.brl', files={"test.brl": WORKED},
                  err=same_file("/dev/fd/N", "test.brl"), **posix_only())
    # A name of that descriptor too long to look up passes the check of the names; the save
    # compares the descriptor's file with the open input before it writes through it, and the
    # input is never appended to.
    via_fd = "/" + "./" * 2100 + "proc/self/fd/3"
    yield Case("a name too long to look up that leads to a descriptor onto the input", [],
               lambda p: banner(p) + settings("test.brl", via_fd) + save_failed("test.brl", via_fd),
               shell=f'exec "$0" test.brl {via_fd} 3>> test.brl', files={"test.brl": WORKED},
               err=cause("Outdatei", via_fd, IS_INPUT), **posix_only())


def dash_cases():
    """On POSIX "-" alone names standard input as the first name and standard output as the
    second; "./-" reaches a file of that name, and Windows keeps "-" as a file name."""
    def run_of(inp, out):
        return lambda p: banner(p) + settings(inp, out) + run_ok(inp, out)
    yield Case("- - reads standard input and writes standard output", [], run_of("-", "-"),
               shell='exec "$0" - - < test.brl > aus.brl', console_on_stderr=True,
               files={"test.brl": WORKED}, files_after={"aus.brl": WORKED_OUT}, **posix_only())
    yield Case("- - from a pipe into a pipe", [], run_of("-", "-"), console_on_stderr=True,
               shell='set -o pipefail; cat test.brl | "$0" - - | cat > aus.brl',
               files={"test.brl": WORKED}, files_after={"aus.brl": WORKED_OUT}, **posix_only())
    yield Case("- as the input from a pipe", ["-", "test2.brl"], run_of("-", "test2.brl"), stdin=WORKED,
               files_after={"test2.brl": WORKED_OUT}, **posix_only())
    yield refused("- - appended onto the input is the same file", [],
                  "In- und Outdatei dürfen nicht denselben Namen haben!\r\n",
                  shell='exec "$0" - - < test.brl >> test.brl', console_on_stderr=True,
                  files={"test.brl": WORKED}, err=same_file("-", "-"), **posix_only())
    yield Case("- from a pipe without a folder for its copy", ["-", "test2.brl"],
               lambda p: banner(p) + settings("-", "test2.brl")
               + f'Lade Indatei "-"...{BEL}Fehler!\r\nDie Indatei "-" konnte nicht geladen werden!\r\n',
               stdin=WORKED, env=lambda: {"TMPDIR": "{dir}/fehlt"},
               err=cause("Indatei", "-", '"{dir}/fehlt": ' + ENOENT), **posix_only())
    yield refused("- as the input with nothing on standard input", ["-", "test2.brl"],
                  'Die Indatei "-" ist leer!\r\n', stdin=b"", err=cause("Indatei", "-", EMPTY), **posix_only())
    yield Case("./- reaches a file named -", ["./-", "./-.brl"], run_of("./-", "./-.brl"),
               files={"-": WORKED}, files_after={"-.brl": WORKED_OUT}, **posix_only())
    yield Case("./- as the output is a file named -", ["test.brl", "./-"], run_of("test.brl", "./-"),
               files={"test.brl": WORKED}, files_after={"-": WORKED_OUT}, **posix_only())
    yield Case("- is a file name on Windows", ["-", "test2.brl"], run_of("-", "test2.brl"),
               files={"-": WORKED}, files_after={"test2.brl": WORKED_OUT}, **windows_only())


class Users:
    """u1 and u2, two ordinary users that the test makes up as root: user and group ids that no
    one on this machine has. Both are in the group shared; neither is in secret."""

    def __init__(self):
        import grp
        import pwd
        uids = {p.pw_uid for p in pwd.getpwall()} | {65534}
        gids = {g.gr_gid for g in grp.getgrall()} | {65534}
        self.u1, self.u2 = itertools.islice((n for n in range(61000, 65000) if n not in uids), 2)
        self.g1, self.g2, self.shared, self.secret = itertools.islice(
            (n for n in range(61000, 65000) if n not in gids), 4)

    def ids(self, user):
        return {"u1": (self.u1, self.g1), "u2": (self.u2, self.g2)}[user]

    def setpriv(self, user):
        uid, gid = self.ids(user)
        return ["setpriv", f"--reuid={uid}", f"--regid={gid}", f"--groups={gid},{self.shared}", "--"]

    @staticmethod
    def missing(acl=False):
        """Why the users cannot be made here, or None."""
        if os.geteuid() != 0:
            return "needs root to make two users"
        if shutil.which("setpriv") is None:
            return "needs setpriv (util-linux)"
        if acl:
            if shutil.which("setfacl") is None:
                return "needs setfacl (package acl; scripts/test.sh installs it)"
            import tempfile
            with tempfile.NamedTemporaryFile() as f:
                if subprocess.run(["setfacl", "-m", "u:0:r", f.name], stderr=subprocess.DEVNULL).returncode:
                    return "the file system here keeps no ACLs"
        return None


USERS = Users()


def acl_of(path):
    """The access ACL as getfacl shows it, ids as numbers, without the header."""
    return subprocess.run(["getfacl", "--omit-header", "--numeric", "--absolute-names", path],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=True).stdout


def owner_group_mode(path):
    st = os.lstat(path)
    return st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)


def permission_cases():
    """A replaced output gives no one more access than the old one: its access ACL is kept, and
    a group that cannot be kept loses its bits. In a sticky folder that others may write, a
    FIFO or an ordinary file of another user is refused. u1 runs the program where no user is
    named; the folders and files are made by root for u1 and u2."""
    U = USERS
    out = "ordner/test2.brl"

    def folder(d, owner, group, mode, name="ordner"):
        path = os.path.join(d, name)
        os.mkdir(path)
        os.chown(path, owner, group)
        os.chmod(path, mode)
        return path

    def old_output(d, owner, group, mode, acl=None, data=b"alt"):
        path = os.path.join(d, out)
        write(d, out, data)
        os.chown(path, owner, group)
        os.chmod(path, mode)
        # Only the ACL given: none inherited from the folder's default ACL.
        subprocess.run(["setfacl", "-b"] + (["-m", acl] if acl else []) + [path], check=True)
        return path

    kept = {}

    def acl_row(name, acl, want=None, setgid_folder=False, old_group=None, old_mode=0o640,
                default_acl=None):
        """A row whose new output's owner, group, mode and ACL are checked; want is
        (group, mode, ACL text), where None means the old one's."""
        def setup(d):
            if setgid_folder:
                folder(d, 0, U.shared, 0o2775)
            else:
                folder(d, U.u1, U.g1, 0o755)
            if default_acl:
                subprocess.run(["setfacl", "-d", "-m", default_acl, os.path.join(d, "ordner")], check=True)
            path = old_output(d, U.u1, U.g1 if old_group is None else old_group, old_mode, acl)
            kept["old"] = owner_group_mode(path), acl_of(path)

        def check(d):
            path = os.path.join(d, out)
            (uid, gid, mode), acl_text = kept["old"]
            if want:
                gid, mode = want[0], want[1]
                acl_text = want[2].format(u2=U.u2) if want[2] else acl_text
            got = owner_group_mode(path), acl_of(path)
            expected = (uid, gid, mode), acl_text
            return [] if got == expected else [f"owner, group, mode and ACL {got!r}, expected {expected!r}"]
        return Case(name, ["test.brl", out],
                    lambda p: banner(p) + settings("test.brl", out) + run_ok("test.brl", out),
                    files={"test.brl": WORKED}, files_after={out: WORKED_OUT}, setup=setup, check=check,
                    user="u1", needs=lambda c: Users.missing(acl=True),
                    portable=(None if acl is None and default_acl is None
                              else "the portable build keeps no access ACL: POSIX has none"), **posix_only())

    yield acl_row("an ACL entry that shuts a user out is kept", f"u:{U.u2}:---")
    yield acl_row("an ACL's group without rights under a mask is kept", f"u:{U.u2}:r--,g::---,m::r--")
    yield acl_row("a folder's default ACL does not widen an output that had none", None,
                  default_acl=f"u:{U.u2}:rw")
    # u1 is not in secret: in a set-group-ID folder the new file takes its group, shared.
    yield acl_row("a group that cannot be kept loses its bits and the others'", None, setgid_folder=True,
                  old_group=U.secret, old_mode=0o644,
                  want=(U.shared, 0o600, "user::rw-\ngroup::---\nother::---\n\n"))
    yield acl_row("a group that cannot be kept loses its ACL entry and the mask", f"u:{U.u2}:r--",
                  setgid_folder=True, old_group=U.secret,
                  want=(U.shared, 0o600, "user::rw-\nuser:{u2}:r--\t#effective:---\ngroup::---\n"
                                         "mask::---\nother::---\n\n"))

    refused_save = lambda p: banner(p) + settings("test.brl", out) + save_failed("test.brl", out)
    done = lambda p: banner(p) + settings("test.brl", out) + run_ok("test.brl", out)
    shared_needs = lambda c: Users.missing()
    unchanged = {}

    def planted(kind, owner, folder_owner=0, folder_group=0, folder_mode=0o1777):
        def setup(d):
            folder(d, folder_owner, folder_group, folder_mode)
            path = os.path.join(d, out)
            if kind == "fifo":
                os.mkfifo(path)
                # A reader waits, as the user who planted it would: a FIFO written into
                # would hold the output.
                unchanged["reader"] = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
            elif kind == "device":
                os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            else:
                write(d, out, b"alt")
            os.chown(path, owner, {U.u1: U.g1, U.u2: U.g2}[owner])
            os.chmod(path, 0o622 if kind == "fifo" else 0o666)
            unchanged["old"] = owner_group_mode(path)

        def check(d):
            failures = []
            got = owner_group_mode(os.path.join(d, out))
            if got != unchanged["old"]:
                failures.append(f"owner, group and mode {got!r}, expected {unchanged['old']!r}")
            if "reader" in unchanged:
                reader = unchanged.pop("reader")
                received = os.read(reader, 65536)
                os.close(reader)
                if received:
                    failures.append(f"the FIFO's reader got {len(received)} bytes")
            return failures
        return setup, check

    setup, check = planted("fifo", U.u2)
    yield Case("another user's FIFO in a sticky folder is refused", ["test.brl", out], refused_save,
               files={"test.brl": WORKED}, setup=setup, check=check, user="u1", needs=shared_needs,
               err=cause("Outdatei", out, FOREIGN_REFUSED),
               **posix_only())
    setup, check = planted("file", U.u2)
    yield Case("another user's file in a sticky folder is refused, for root too", ["test.brl", out],
               refused_save, files={"test.brl": WORKED}, setup=setup, check=check, needs=shared_needs,
               err=cause("Outdatei", out, FOREIGN_REFUSED),
               **posix_only())
    setup, check = planted("fifo", U.u2, folder_group=U.shared, folder_mode=0o1770)
    yield Case("another user's FIFO in a sticky folder that a group may write is refused",
               ["test.brl", out], refused_save, files={"test.brl": WORKED}, setup=setup, check=check,
               user="u1", needs=shared_needs, err=cause("Outdatei", out, FOREIGN_REFUSED),
               **posix_only())
    setup, check = planted("file", U.u2, folder_owner=U.u2)
    yield Case("the folder owner's file in a sticky folder is replaced", ["test.brl", out], done,
               files={"test.brl": WORKED}, files_after={out: WORKED_OUT}, setup=setup, check=check,
               needs=shared_needs, **posix_only())
    setup, check = planted("file", U.u1)
    yield Case("one's own file in a sticky folder is replaced", ["test.brl", out], done,
               files={"test.brl": WORKED}, files_after={out: WORKED_OUT}, setup=setup, check=check,
               user="u1", needs=shared_needs, **posix_only())
    setup, check = planted("device", U.u2)
    yield Case("another user's device in a sticky folder is written into", ["test.brl", out], done,
               files={"test.brl": WORKED}, setup=setup, check=check, user="u1",
               needs=lambda c: Users.missing() or can_make_devices(), **posix_only())


def pipe_input_cases():
    """Inputs that can be read only once: read in full, then doubled as a file would be."""
    yield Case("standard input from a pipe", ["/dev/stdin", "test2.brl"],
               lambda p: banner(p) + settings("/dev/stdin", "test2.brl") + run_ok("/dev/stdin", "test2.brl"),
               stdin=WORKED, files_after={"test2.brl": WORKED_OUT}, **posix_only())
    yield refused("an empty pipe is an empty input", ["/dev/stdin", "test2.brl"],
                  'Die Indatei "/dev/stdin" ist leer!\r\n', stdin=b"", err=cause("Indatei", "/dev/stdin", EMPTY),
                  **posix_only())

    # More than a pipe holds at once: the writer must be read while it writes.
    import modell
    book = ((b"x" * 38 + b"\r\n") * 24 + b"x" * 38 + b"\x0c") * 100 + "⠁\r\n".encode("utf-8")
    doubled = modell.run_model(book, 2)[1]

    def fifo(d):
        path = os.path.join(d, "ein.brl")
        os.mkfifo(path)

        def write_all():
            with open(path, "wb") as f:
                f.write(book)
        threading.Thread(target=write_all, daemon=True).start()
    yield Case("a FIFO with more than a pipe buffer", ["ein.brl", "test2.brl"],
               lambda p: banner(p) + settings("ein.brl", "test2.brl") + run_ok("ein.brl", "test2.brl"),
               setup=fifo, files_after={"test2.brl": doubled}, **posix_only())
    yield Case("process substitution through bash", [],
               lambda p: banner(p) + settings("/dev/fd/N", "test2.brl") + run_ok("/dev/fd/N", "test2.brl"),
               shell=r'exec "$0" <(printf "A\r\nB\r\nC\r\n") test2.brl',
               files_after={"test2.brl": WORKED_OUT}, **posix_only())


def can_make_devices():
    if os.geteuid() != 0:
        return "needs root"
    import tempfile
    with tempfile.TemporaryDirectory() as d:
        try:
            os.mknod(os.path.join(d, "probe"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except OSError as e:
            return f"cannot make a device node here: {e}"
    return None


def output_failure_cases():
    # A console that cannot be written from the start ends the process with status 3 and a line
    # on standard error; the run stops at the banner, before any file is touched.
    for target, reason in [("full", "No space left on device"), ("broken pipe", "Broken pipe"),
                           ("closed", "Bad file descriptor")]:
        yield Case(f"standard output {target}", ["test.brl", "test2.brl"], "",
                   files={"test.brl": WORKED}, status=3, console_checked=False, stdout=target,
                   err=f"{{p}}: Konsole: {reason}\r\n", **posix_only())
    # A console that goes away during the run changes nothing of the job: its status is the job's.
    yield Case("the console's reader leaves during the run: the output is new", ["ein.brl", "test2.brl"], "",
               status=0, console_checked=False, stdout="goes away", fifo=WORKED,
               files_after={"test2.brl": WORKED_OUT}, **posix_only())
    yield Case("the console's reader leaves during the run: a failed save still fails", ["ein.brl", "fehlt/x.brl"],
               "", status=1, console_checked=False, stdout="goes away", fifo=WORKED,
               err=cause("Outdatei", "fehlt/x.brl", ENOENT), **posix_only())


def model_cases():
    """Random inputs whose output the literal model of the page doubling predicts."""
    import modell
    for k, data, leerzeilen in modell.random_inputs(150):
        ergebnis = modell.run_model(data, leerzeilen)
        args = ["test.brl", "test2.brl", f"/L:{leerzeilen}"]
        kopf = lambda p, n=leerzeilen: banner(p) + settings("test.brl", "test2.brl", n)
        if ergebnis[0] == "ok":
            yield Case(f"model {k}", args, lambda p, kopf=kopf: kopf(p) + run_ok("test.brl", "test2.brl"),
                       files={"test.brl": data}, files_after={"test2.brl": ergebnis[1]}, text=True)
        elif ergebnis[0] == "save":
            yield Case(f"model {k}", args, lambda p, kopf=kopf: kopf(p) + save_failed("test.brl", "test2.brl"),
                       files={"test.brl": data}, err=cause("Outdatei", "test2.brl", NO_PAGE), text=True)
        elif ergebnis[0] == "format":
            yield Case(f"model {k}", args, lambda p, kopf=kopf: kopf(p) + load_ok("test.brl")
                       + f'Ermittle Format...{BEL}Fehler!\r\nEs konnte kein Format aus der Indatei "test.brl" ermittelt werden!\r\n',
                       files={"test.brl": data}, err=cause("Indatei", "test.brl", NO_TEXT), text=True)
        else:
            yield Case(f"model {k}", args, lambda p, kopf=kopf: kopf(p)
                       + f'Lade Indatei "test.brl"...{BEL}Fehler!\r\nDie Indatei "test.brl" konnte nicht geladen werden!\r\n',
                       files={"test.brl": data}, text=True)


def large_book_cases():
    """Books of some MB in each encoding, whose output the literal model predicts: long enough
    to be read in pieces, with characters and line ends standing across likely cuts."""
    import modell
    for k, encoding in enumerate(modell.MARKS):
        book = modell.large_book(encoding, seed=k)
        leerzeilen = [2, 0, 5, 1, 3][k]
        ergebnis = modell.run_model(book, leerzeilen)
        assert ergebnis[0] == "ok", (encoding, ergebnis[0])
        yield Case(f"a book of 2 MB in {encoding}", ["test.brl", "test2.brl", f"/L:{leerzeilen}"],
                   lambda p, n=leerzeilen: banner(p) + settings("test.brl", "test2.brl", n)
                   + run_ok("test.brl", "test2.brl"),
                   files={"test.brl": book}, files_after={"test2.brl": ergebnis[1]}, text=True)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def all_cases(config):
    yield from command_line_cases()
    yield from shown_name_cases()
    yield from pipeline_cases()
    yield from output_target_cases()
    yield from shared_folder_cases()
    yield from permission_cases()
    yield from kernel_cases()
    yield from descriptor_output_cases()
    yield from dash_cases()
    yield from pipe_input_cases()
    yield from output_failure_cases()
    yield from model_cases()
    yield from large_book_cases()
