"""Every way a run ends, every terminal, file fault and hostile text, on the real program in a
real pty. Each row checks the exit status, what was printed, the files left behind, and that the
terminal is exactly as it was before the run."""

import errno
import fcntl
import os
import platform
import random
import re
import resource
import shutil
import signal
import stat
import struct
import subprocess
import tempfile
import termios
import time
import unittest
from dataclasses import dataclass, field
from types import SimpleNamespace

from harness import (DEADLINE, NOBODY, QORVAMEL, TERMINALS, XTERM_KEYS, E2ETest, crlf_lines,
                     is_root, numbered, screen_dump, terminal_faults, terminfo_keys)

HELP = numbered(30)
BIG = numbered(3000)  # its unit is far larger than the small disk
# Its conversion needs more memory than the viewer leaves spare in the heap.
MANY = numbered(32766)
OLD = b"an old unit, to be kept\r\n"
UMASK = os.umask(0o022)
os.umask(UMASK)
NEW_MODE = 0o666 & ~UMASK


# What a directory holds, before and after a run ------------------------------------------------

@dataclass(frozen=True)
class Link:
    target: str


@dataclass(frozen=True)
class Dir:
    mode: int = 0o755


@dataclass(frozen=True)
class Mode:
    content: bytes
    mode: int


@dataclass(frozen=True)
class Unit:
    """The unit the scripted console writes for text under this name, with the file's mode."""
    name: str
    text: bytes = HELP
    mode: int = NEW_MODE


@dataclass(frozen=True)
class Sparse:
    """A file of size bytes that holds no data (a hole), made without writing them."""
    size: int


FIFO = "fifo"
TEN_TB = 10 << 40
# A file larger than this is known by its size alone: it is never read.
HUGE = 1 << 30


def make(root, files):
    for path, entry in files.items():
        full = os.path.join(root, path)
        if isinstance(entry, Dir):
            os.makedirs(full, exist_ok=True)
        elif isinstance(entry, Link):
            os.symlink(entry.target, full)
        elif entry == FIFO:
            os.mkfifo(full)
        elif isinstance(entry, Sparse):
            made = subprocess.run(["truncate", "-s", str(entry.size), full], capture_output=True,
                                  text=True)
            if made.returncode != 0:
                raise unittest.SkipTest("this file system refuses a sparse file of %d bytes: %s"
                                        % (entry.size, made.stderr.strip()))
        else:
            content, mode = (entry.content, entry.mode) if isinstance(entry, Mode) else (entry, 0o644)
            with open(full, "wb") as f:
                f.write(content)
            os.chmod(full, mode)
    # Directory modes last, so that a read-only directory can still be filled first.
    for path, entry in reversed(files.items()):
        if isinstance(entry, Dir):
            os.chmod(os.path.join(root, path), entry.mode)


def remove(root):
    for top, dirs, _ in os.walk(root):
        for name in dirs:
            full = os.path.join(top, name)
            if not os.path.islink(full):
                os.chmod(full, 0o755)
    shutil.rmtree(root)


def content(path):
    """A file's bytes, even when its mode would not let us read it."""
    mode = stat.S_IMODE(os.stat(path).st_mode)
    if not os.access(path, os.R_OK):
        os.chmod(path, mode | stat.S_IRUSR)
    try:
        with open(path, "rb") as f:
            return f.read()
    finally:
        os.chmod(path, mode)


def snapshot(root):
    """Everything under root: path -> what it is (and holds)."""
    found = {}
    for top, dirs, names in os.walk(root):
        for name in dirs + names:
            full = os.path.join(top, name)
            path = os.path.relpath(full, root)
            info = os.lstat(full)
            if stat.S_ISLNK(info.st_mode):
                found[path] = ("link", os.readlink(full))
            elif stat.S_ISDIR(info.st_mode):
                found[path] = ("dir", stat.S_IMODE(info.st_mode))
            elif stat.S_ISFIFO(info.st_mode):
                found[path] = ("fifo",)
            elif info.st_size > HUGE:
                found[path] = ("sparse", info.st_size)
            else:
                found[path] = ("file", content(full), stat.S_IMODE(info.st_mode))
    return found


def scripted_unit(text, name, cache={}):
    if (text, name) not in cache:
        scratch = tempfile.mkdtemp(prefix="qorvamel-e2e-unit-")
        try:
            with open(os.path.join(scratch, "in.txt"), "wb") as f:
                f.write(text)
            screen_dump(["in.txt", name], ["U"], cwd=scratch)
            with open(os.path.join(scratch, name + ".pas"), "rb") as f:
                cache[text, name] = f.read()
        finally:
            shutil.rmtree(scratch)
    return cache[text, name]


def described(entry):
    if entry is None:
        return None
    if isinstance(entry, Dir):
        return ("dir", entry.mode)
    if isinstance(entry, Link):
        return ("link", entry.target)
    if entry == FIFO:
        return ("fifo",)
    if isinstance(entry, Sparse):
        return ("sparse", entry.size)
    if isinstance(entry, Mode):
        return ("file", entry.content, entry.mode)
    if isinstance(entry, Unit):
        return ("file", scripted_unit(entry.text, entry.name), entry.mode)
    return ("file", entry, 0o644)


# The rows --------------------------------------------------------------------------------------

VIEW = "View file to be converted to a unit"
SANITIZED = os.environ.get("QORVAMEL_SANITIZED") == "1"


@dataclass
class Case:
    label: str
    args: list
    # What the user does: bytes are typed, a text is waited for on the screen, a number is a
    # signal sent to the program, a function is called with the run.
    script: list = field(default_factory=list)
    status: int = 0
    said: object = b""  # printed on stdout once the terminal was given back (or a Unit)
    stderr: bytes = b""  # a pattern
    files: dict = field(default_factory=lambda: {"HELP.TXT": HELP})
    changed: dict = field(default_factory=dict)  # files that differ after the run; None: gone
    cwd: str = "."
    disk: str = ""  # a directory to mount a small tmpfs on (needs root)
    unprivileged: bool = False  # run as nobody when we are root
    shown: bytes = b""  # on the screen before the terminal was given back
    never_shown: bytes = b""  # nowhere in what reached the terminal
    untouched: bool = False  # nothing at all may be written to the terminal but the report
    options: dict = field(default_factory=dict)
    within: float = DEADLINE  # seconds from the last step to the end of the run
    # Caps on memory or descriptors meet the sanitizers' own needs first (terabytes of address
    # space, their runtime's files), so such rows tell nothing about a sanitized build.
    plain_build: bool = False
    before: object = None  # called with the test and the case's directory before the run


def viewed(*script):
    return [VIEW] + list(script)


def report(number, place):
    return b"Runtime error %03d at %s.\r\n" % (number, place)


def words(failure):
    """The line in words on stderr that follows a run-time error report, as a pattern."""
    return b"^qorvamel: cannot " + re.escape(failure.encode()) + b"\n$"


DOS_CODE = b", DOS code: -p writes the portable unit"


def wrote(unit, lines=30, end=b"\r\n"):
    """The line after a run that wrote the DOS unit unit.pas: on the terminal after U, on stderr
    (end b"\n") after --unit."""
    return b"qorvamel: wrote %s.pas (%d lines, unit %s%s)%s" % (unit.encode(), lines, unit.encode(),
                                                             DOS_CODE, end)


def wrote_at_once(unit, lines=30):
    """What --unit says on stderr once it wrote the DOS unit unit.pas, as a pattern."""
    return b"^" + re.escape(wrote(unit, lines, b"\n")) + b"$"


NOTHING_WRITTEN = b"qorvamel: nothing written\r\n"
NOT_FOUND = dict(untouched=True)  # the report is printed without the terminal being touched

EXITS = [
    Case("Esc", ["HELP.TXT"], viewed(b"\x1b")),
    Case("Ctrl-C is an ordinary key, then Esc", ["HELP.TXT"], viewed(b"\x03", b"\x1b")),
    Case("U with the name question, Enter takes the default", ["HELP.TXT"],
         viewed(b"U", "Output filename (default: HELP)?", b"\r"), said=wrote("HELP"),
         changed={"HELP.pas": Unit("HELP")}),
    Case("U with two arguments, no question", ["HELP.TXT", "MYHELP"], viewed(b"U"),
         said=wrote("MYHELP"), changed={"MYHELP.pas": Unit("MYHELP")}),
    Case("declined overwrite", ["HELP.TXT", "MYHELP"], viewed(b"U", "Overwrite", b"n"),
         said=NOTHING_WRITTEN, files={"HELP.TXT": HELP, "MYHELP.pas": OLD}),
    Case("Esc at the name question", ["HELP.TXT"], viewed(b"U", "Output filename", b"AB", "?AB",
                                                          b"\x1b"), said=NOTHING_WRITTEN),
    Case("missing file", ["nothere.txt"], said=b"nothere.txt not found!\r\n", **NOT_FOUND),
    Case("run-time error: a wildcard matches, the literal open fails", ["HEL?.TXT"], status=2,
         said=report(2, b"0001:0001"), untouched=True,
         stderr=words("open HEL?.TXT: No such file or directory")),
    Case("SIGINT is the break", ["HELP.TXT"], viewed(signal.SIGINT), status=255, said=b"^C\r\n",
         shown=b"^C"),
    Case("Ctrl-\\ is the break", ["HELP.TXT"], viewed(b"\x1c"), status=255, said=b"^C\r\n",
         shown=b"^C"),
    Case("the break while the name is typed", ["HELP.TXT"],
         viewed(b"U", "Output filename", b"AB", "?AB", b"\x1c"), status=255, said=b"^C\r\n",
         shown=b"^C"),
    Case("SIGTERM", ["HELP.TXT"], viewed(signal.SIGTERM), status=-signal.SIGTERM),
    Case("SIGTERM at the overwrite question", ["HELP.TXT", "MYHELP"],
         viewed(b"U", "Overwrite", signal.SIGTERM), status=-signal.SIGTERM,
         files={"HELP.TXT": HELP, "MYHELP.pas": OLD}),
    Case("SIGHUP", ["HELP.TXT"], viewed(signal.SIGHUP), status=-signal.SIGHUP),
    Case("SIGQUIT", ["HELP.TXT"], viewed(signal.SIGQUIT), status=-signal.SIGQUIT),
    Case("SIGSEGV: the emergency restore", ["HELP.TXT"], viewed(signal.SIGSEGV),
         status=-signal.SIGSEGV),
    Case("SIGABRT: the emergency restore", ["HELP.TXT"], viewed(signal.SIGABRT),
         status=-signal.SIGABRT),
]

# Every other signal whose default ends the process: the terminal is restored first, then the
# run ends as the signal would have ended it, leaving the old unit as it was.
ENDING_SIGNALS = [signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGXFSZ,
                  signal.SIGVTALRM, signal.SIGPROF, signal.SIGPWR, signal.SIGSYS, signal.SIGTRAP,
                  signal.SIGSTKFLT, signal.SIGIO, signal.SIGRTMIN, signal.SIGRTMIN + 1,
                  signal.SIGRTMAX]
SIGNALS = [
    Case(f"signal {sig}", ["HELP.TXT", "MYHELP"], viewed(sig), status=-sig,
         files={"HELP.TXT": HELP, "MYHELP.pas": OLD})
    for sig in ENDING_SIGNALS
] + [
    Case("SIGPIPE is ignored: the viewer goes on", ["HELP.TXT"], viewed(signal.SIGPIPE, b"\x1b")),
]

def crafted_entry(capability):
    """Before the run: an xterm-256color entry of the case's own (TERMINFO=terminfo) whose
    capability divides the least integer by -1, which the terminal library traps on (SIGFPE) as
    it fills the capability in."""
    def compile_entry(test, root):
        source = os.path.join(root, "crafted.src")
        with open(source, "w") as f:
            f.write("xterm-256color|crafted,\n\t%s=\\E[%%{1073741824}%%{2}%%*%%{0}%%{1}%%-%%/%%dH,"
                    " use=xterm-256color,\n" % capability)
        subprocess.run(["tic", "-o", os.path.join(root, "terminfo"), source], check=True,
                       capture_output=True)
        os.remove(source)
    return compile_entry


NO_TERMINAL = [
    Case("a crafted entry traps the library on the first address: the terminal restored",
         ["HELP.TXT"], status=-signal.SIGFPE, options=dict(env={"TERMINFO": "terminfo"}),
         before=crafted_entry("cup")),
    Case("a crafted entry traps the library on the crash restore's scroll region: untouched",
         ["HELP.TXT"], status=-signal.SIGFPE, untouched=True,
         options=dict(env={"TERMINFO": "terminfo"}), before=crafted_entry("csr")),
    Case("unknown TERM", ["HELP.TXT"], status=1, stderr=rb"no-such-terminal", untouched=True,
         options=dict(term="no-such-terminal")),
    Case("TERM not set", ["HELP.TXT"], status=1, stderr=rb"TERM", untouched=True,
         options=dict(term=None)),
    Case("a terminal that cannot place the cursor", ["HELP.TXT"], status=1,
         stderr=rb"^qorvamel: the terminal type dumb cannot place the cursor", untouched=True,
         options=dict(term="dumb")),
    Case("no controlling terminal", ["HELP.TXT"], status=1, stderr=rb"no terminal",
         options=dict(pty=False)),
    Case("standard input is the terminal the keys come from", ["-"], status=1,
         stderr=rb"^qorvamel: standard input is the terminal", untouched=True),
] + [
    Case(f"too few file descriptors ({limit})", ["HELP.TXT"], status=4,
         said=report(4, b"0003:0001"), stderr=rb"^qorvamel: cannot open /dev/tty: Too many open",
         untouched=True, options=dict(limits={resource.RLIMIT_NOFILE: limit}), plain_build=True)
    for limit in (3, 4, 5, 6)
] + [
    Case("no controlling terminal, missing file", ["nothere.txt"],
         said=b"nothere.txt not found!\n", options=dict(pty=False)),
    Case("no controlling terminal, no argument", [],
         said=b"\nUSAGE: qorvamel <filein> [fileout]\n", options=dict(pty=False)),
]

# The system calls a key wait blocks in, by machine: poll and ppoll (only ppoll where there is no
# poll).
POLL_CALLS = {"x86_64": {7, 271}, "aarch64": {73}}


def waiting_for_a_key(run):
    """Waits until the program sleeps in its key wait: by then the first frame is out and all
    that follows it before a key is read (the terminal's entry, the locale) is done."""
    calls = POLL_CALLS.get(platform.machine())
    if calls is None:
        raise unittest.SkipTest("which call a key wait makes is not known on " + platform.machine())

    def asleep_in_poll():
        try:
            with open(f"/proc/{run.process.pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open(f"/proc/{run.process.pid}/syscall") as f:
                call = f.read().split()[0]
        except (OSError, IndexError):
            return False
        return state == "S" and call.isdigit() and int(call) in calls
    run.wait_for(asleep_in_poll, "the key wait")


def no_more_memory(run):
    """Once the program waits for a key, caps its address space at what it uses then."""
    waiting_for_a_key(run)
    with open(f"/proc/{run.process.pid}/status") as f:
        size = int(re.search(r"VmSize:\s+(\d+)", f.read()).group(1)) * 1024
    resource.prlimit(run.process.pid, resource.RLIMIT_AS, (size, size))


LOOP = "Too many levels of symbolic links"
ON_DISK = {"BIG.TXT": BIG, "disk": Dir()}
FILES = [
    Case("full disk during a new write", ["../BIG.TXT", "BIG"], viewed(b"U"), status=101,
         said=report(101, b"0002:0003"), stderr=words("write BIG.pas: No space left on device"),
         files=ON_DISK, cwd="disk", disk="disk"),
    Case("full disk during an overwrite", ["../BIG.TXT", "BIG"], viewed(b"U", "Overwrite", b"y"),
         status=101, said=report(101, b"0002:0003"),
         stderr=words("write BIG.pas: No space left on device"), files=dict(ON_DISK, **{"disk/BIG.pas": OLD}),
         cwd="disk", disk="disk"),
    Case("missing directory", ["HELP.TXT", "nodir/MYHELP"], viewed(b"U"), status=3,
         said=report(3, b"0002:0002"),
         stderr=words("create nodir/MYHELP.pas: No such file or directory")),
    Case("the report to a closed pipe: the status stays the report's", ["HELP.TXT", "nodir/MYHELP"],
         viewed(lambda run: run.close_stdout(), b"U"), status=3,
         stderr=words("create nodir/MYHELP.pas: No such file or directory"),
         options=dict(stdout="pipe")),
    Case("a directory on the path is a file", ["HELP.TXT", "HELP.TXT/MYHELP"], viewed(b"U"),
         status=3, said=report(3, b"0002:0002"),
         stderr=words("create HELP.TXT/MYHELP.pas: Not a directory")),
    Case("a directory as the target", ["HELP.TXT", "MYHELP"], viewed(b"U"), status=5,
         said=report(5, b"0002:0002"), stderr=words("create MYHELP.pas: Is a directory"),
         files={"HELP.TXT": HELP, "MYHELP.pas": Dir()}),
    Case("a FIFO with no reader as the target is refused at once", ["HELP.TXT", "MYHELP"],
         viewed(b"U"), status=152, said=report(152, b"0002:0002"),
         stderr=words("create MYHELP.pas: No such device or address"),
         files={"HELP.TXT": HELP, "MYHELP.pas": FIFO}),
    Case("read-only directory", ["HELP.TXT", "MYHELP"], viewed(b"U"), status=5,
         said=report(5, b"0002:0002"), stderr=words("create MYHELP.pas: Permission denied"),
         unprivileged=True, cwd="ro",
         files={"ro": Dir(0o555), "ro/HELP.TXT": HELP}),
    Case("read-only target", ["HELP.TXT", "MYHELP"], viewed(b"U", "Overwrite", b"y"),
         status=5, said=report(5, b"0002:0001"), stderr=words("write MYHELP.pas: Permission denied"),
         unprivileged=True, cwd="w",
         files={"w": Dir(0o777), "w/HELP.TXT": HELP, "w/MYHELP.pas": Mode(OLD, 0o444)}),
    Case("read-only target, for root too: the permission bits decide", ["HELP.TXT", "MYHELP"],
         viewed(b"U", "Overwrite", b"y"), status=5, said=report(5, b"0002:0001"),
         stderr=words("write MYHELP.pas: Permission denied"),
         files={"HELP.TXT": HELP, "MYHELP.pas": Mode(OLD, 0o444)}),
    Case("a file-size limit: a short write, not a signal", ["HELP.TXT", "MYHELP"],
         viewed(b"U", "Overwrite", b"y"), status=101, said=report(101, b"0002:0003"),
         stderr=words("write MYHELP.pas: File too large"),
         files={"HELP.TXT": HELP, "MYHELP.pas": OLD},
         options=dict(limits={resource.RLIMIT_FSIZE: 4096})),
    Case("out of memory during U: the old unit stays", ["MANY.TXT", "MANY"],
         viewed(no_more_memory, b"U", "Overwrite", b"y"), status=8, said=report(8, b"0002:0007"),
         stderr=words("build MANY.pas: Cannot allocate memory"), plain_build=True,
         files={"MANY.TXT": MANY, "MANY.pas": OLD}),
    Case("a link to itself as the target", ["HELP.TXT", "MYHELP"], viewed(b"U"), status=3,
         said=report(3, b"0002:0001"), stderr=words("write MYHELP.pas: " + LOOP),
         files={"HELP.TXT": HELP, "MYHELP.pas": Link("MYHELP.pas")}),
    Case("a loop of two links as the target", ["HELP.TXT", "MYHELP"], viewed(b"U"), status=3,
         said=report(3, b"0002:0001"), stderr=words("write MYHELP.pas: " + LOOP),
         files={"HELP.TXT": HELP, "MYHELP.pas": Link("b.pas"), "b.pas": Link("MYHELP.pas")}),
    Case("an input file that cannot be read", ["HELP.TXT"], status=5,
         said=report(5, b"0001:0001"), stderr=words("open HELP.TXT: Permission denied"),
         unprivileged=True, untouched=True,
         files={"HELP.TXT": Mode(HELP, 0)}),
    Case("overwrite keeps the old file's mode", ["HELP.TXT", "MYHELP"],
         viewed(b"U", "Overwrite", b"y"), files={"HELP.TXT": HELP, "MYHELP.pas": Mode(OLD, 0o600)},
         said=wrote("MYHELP"), changed={"MYHELP.pas": Unit("MYHELP", mode=0o600)}),
    Case("a symbolic link as the target", ["HELP.TXT", "MYHELP"], viewed(b"U", "Overwrite", b"y"),
         files={"HELP.TXT": HELP, "real": Dir(), "real/target.pas": OLD,
                "MYHELP.pas": Link("real/target.pas")},
         said=wrote("MYHELP"), changed={"real/target.pas": Unit("MYHELP")}),
    Case("a link to a device as the target: written in place", ["HELP.TXT", "NULL"],
         viewed(b"U"), said=wrote("NULL"), files={"HELP.TXT": HELP, "NULL.pas": Link("/dev/null")}),
    Case("a FIFO as the input", ["pipe.txt"], said=b"pipe.txt not found!\r\n",
         files={"pipe.txt": FIFO}, **NOT_FOUND),
    Case("a directory as the input", ["adir"], said=b"adir not found!\r\n", files={"adir": Dir()},
         **NOT_FOUND),
    Case("a device as the input", ["/dev/null"], said=b"/dev/null not found!\r\n", **NOT_FOUND),
    Case("a dangling link as the input", ["gone.txt"], said=b"gone.txt not found!\r\n",
         files={"gone.txt": Link("nowhere.txt")}, **NOT_FOUND),
    Case("a wildcard that matches only a FIFO and a directory", ["p*"], said=b"p* not found!\r\n",
         files={"pipe": FIFO, "pdir": Dir()}, **NOT_FOUND),
]

# A huge input: the load goes on for hours, and whatever ends the run acts at once.
HUGE_INPUT = {"HUGE.TXT": Sparse(TEN_TB)}
LOAD_SHOWN = "Loading: "


def handlers_installed(run):
    """Waits until the program catches SIGINT: from then on it is the break."""
    def catching():
        with open(f"/proc/{run.process.pid}/status") as f:
            caught = int(re.search(r"SigCgt:\s+([0-9a-f]+)", f.read()).group(1), 16)
        return caught >> (signal.SIGINT - 1) & 1
    run.wait_for(catching, "the signal handlers")


def screen_up(run):
    """Waits until the program has taken the terminal (its screen, and so its keys)."""
    run.wait_for(lambda: b"\x1b[?1049h" in run.output, "the program's screen")


LOADING = [
    Case("--topics, a fault in the markup: its line, nothing written", ["--unit", "--topics",
         "TOPICS.TXT"], status=1, stderr=b"^TOPICS\\.TXT:3: a link to no topic: 'Nope'\n$",
         files={"TOPICS.TXT": b"Contents\r\n.topic Keys\r\nsee {Nope}\r\n"},
         options=dict(pty=False)),
    Case("--topics, a fault in the markup: nothing shown", ["--topics", "TOPICS.TXT"], status=1,
         stderr=b"^TOPICS\\.TXT:1: 'my-help' is no Pascal identifier\n$",
         files={"TOPICS.TXT": b".topic my-help\n"}, untouched=True),
    Case("a 10 TB input: Esc while it loads leaves, nothing shown", ["HUGE.TXT"],
         [LOAD_SHOWN, b"\x1b"], files=HUGE_INPUT, within=1.0),
    Case("a 10 TB input: Ctrl-\\ while it loads is the break", ["HUGE.TXT"],
         [LOAD_SHOWN, b"\x1c"], status=255, said=b"^C\r\n", shown=b"^C", files=HUGE_INPUT,
         within=1.0),
    Case("a 10 TB input: SIGINT while it loads is the break", ["HUGE.TXT"],
         [LOAD_SHOWN, signal.SIGINT], status=255, said=b"^C\r\n", shown=b"^C", files=HUGE_INPUT,
         within=1.0),
    Case("a 10 TB input: SIGTERM while it loads", ["HUGE.TXT"], [LOAD_SHOWN, signal.SIGTERM],
         status=-signal.SIGTERM, files=HUGE_INPUT, within=1.0),
    Case("a 10 TB input: SIGHUP while it loads", ["HUGE.TXT"], [LOAD_SHOWN, signal.SIGHUP],
         status=-signal.SIGHUP, files=HUGE_INPUT, within=1.0),
    Case("a 10 TB input: the break early in the load", ["HUGE.TXT"],
         [handlers_installed, signal.SIGINT], status=255, said=b"^C\r\n", files=HUGE_INPUT,
         within=1.0),
    Case("--unit, a 10 TB input: SIGINT while it loads is the break", ["--unit", "HUGE.TXT"],
         [handlers_installed, signal.SIGINT], status=255, said=b"^C\n", files=HUGE_INPUT,
         options=dict(pty=False), within=1.0),
    Case("--unit, a 10 TB input: SIGTERM while it loads", ["--unit", "HUGE.TXT"],
         [handlers_installed, signal.SIGTERM], status=-signal.SIGTERM, files=HUGE_INPUT,
         options=dict(pty=False), within=1.0),
    Case("--unit reading the terminal: SIGINT is the break", ["--unit", "-"],
         [handlers_installed, signal.SIGINT], status=255, said=b"^C\r\n", within=1.0),
    Case("a 10 TB input: Esc before the loading words leaves", ["HUGE.TXT"],
         [screen_up, b"\x1b"], files=HUGE_INPUT, never_shown=LOAD_SHOWN.encode(),
         within=0.3),
]


# A text changed by another program while the viewer shows it: it was read once, before the
# first page, so what is shown and written is the text as it was then. BIG is many blocks long.
MARK = b"CHANGED"
IN_PLACE = BIG.replace(b"Line 03000", MARK + b"000")
TRUNCATED = BIG[:len(BIG) // 2]


def changes(content, name="BIG.TXT"):
    """A step that gives the running program's file name the new content in place: the same
    file, rewritten from its start and cut to its new length."""
    def change(run):
        with open(os.path.join(os.readlink(f"/proc/{run.process.pid}/cwd"), name), "r+b") as f:
            f.write(content)
            f.truncate()
    return change


CHANGED_TEXT = [
    Case("a text rewritten in place while it is viewed: End shows it as it was", ["BIG.TXT"],
         viewed(changes(IN_PLACE), XTERM_KEYS["end"], "Line 03000", b"\x1b"), never_shown=MARK,
         files={"BIG.TXT": BIG}, changed={"BIG.TXT": IN_PLACE}),
    Case("a text truncated while it is viewed: End shows its last page as it was", ["BIG.TXT"],
         viewed(changes(TRUNCATED), XTERM_KEYS["end"], "Line 03000", b"\x1b"),
         files={"BIG.TXT": BIG}, changed={"BIG.TXT": TRUNCATED}),
    Case("a text changed after the first page: the unit is of the text as it was then",
         ["HELP.TXT", "MYHELP"],
         viewed(changes(HELP.replace(b"Line 00030", MARK + b"030"), "HELP.TXT"), b"U"),
         said=wrote("MYHELP"), never_shown=MARK,
         changed={"HELP.TXT": HELP.replace(b"Line 00030", MARK + b"030"),
                  "MYHELP.pas": Unit("MYHELP")}),
]


# Where the unit goes: file systems that lack a call, a kill at the worst moment, what killed
# runs left, links through /proc, and FIFOs whose reader stops reading.
NO_UNNAMED = "tmpfile=%d" % errno.EOPNOTSUPP
NO_CHMOD = "fchmod=%d" % errno.ENOSYS
KILLED_AT_RENAME = "rename=kill"
NO_LINKS = "link=%d" % errno.ENOENT  # as where the kernel lets no one link a file by descriptor
NO_LOCKS = "lock=%d" % errno.ENOLCK
with open("/proc/sys/kernel/pid_max") as f:
    NO_PID = int(f.read()) + 1  # no process here can have that id
GONE = ".qorvamel-%d-Ab3xY9" % NO_PID
REUSED = ".qorvamel-%d-Ab3xY9" % os.getpid()  # its run was killed; the number is another's now
# Held as a live run holds its temporary file: this test stands in for a run still writing, in
# another PID namespace (its number names no process here).
ELSEWHERE = ".qorvamel-%d-Held42" % NO_PID
STRAYS = {GONE: b"left by a killed run", REUSED: b"left by a killed run", ELSEWHERE: b"being written",
          ".qorvamel-Ab3xY9": b"not ours", ".qorvamel-%d-Ab3xY" % NO_PID: b"not our pattern"}
AT_ONCE = dict(pty=False)


def held(name):
    """Before the run: the file locked as a live run holds its temporary file, by an open file
    description lock (a process's own lock would go with any close of the file, as a look at
    what the directory holds makes)."""
    def hold(test, root):
        holder = os.open(os.path.join(root, name), os.O_RDWR)
        test.addCleanup(os.close, holder)
        whole_file = struct.pack("hhxxxxqqixxxx", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
        fcntl.fcntl(holder, fcntl.F_OFD_SETLK, whole_file)
    return hold


def fifo_reader(name):
    """Before the run: a reader holds the FIFO open and never reads from it."""
    def hold(test, root):
        reader = os.open(os.path.join(root, name), os.O_RDONLY | os.O_NONBLOCK)
        test.addCleanup(os.close, reader)
    return hold


def fifo_full(name):
    """A step: waits until the program has filled the FIFO, so that its write waits."""
    def full(run):
        path = os.path.join(os.readlink(f"/proc/{run.process.pid}/cwd"), name)
        probe = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        try:
            capacity = fcntl.fcntl(probe, F_GETPIPE_SZ)
            pending = lambda: struct.unpack("i", fcntl.ioctl(probe, termios.FIONREAD, b"\0" * 4))[0]
            run.wait_for(lambda: pending() >= capacity, f"{name} full")
        finally:
            os.close(probe)
    return full


F_GETPIPE_SZ = 1032
STALLED = {"BIG.TXT": BIG, "BIG.pas": FIFO}
HELD = fifo_reader("BIG.pas")
FULL = fifo_full("BIG.pas")

WRITES = [
    Case("a new unit is linked straight to its name: no rename, so no kill there",
         ["--unit", "HELP.TXT", "MYHELP"], changed={"MYHELP.pas": Unit("MYHELP")},
         stderr=wrote_at_once("MYHELP"), options=dict(AT_ONCE, refuse=[KILLED_AT_RENAME])),
    Case("the next conversion removes the temporary files of ours no run holds, and nothing else",
         ["--unit", "--force", "HELP.TXT", "MYHELP"], options=AT_ONCE, before=held(ELSEWHERE),
         stderr=wrote_at_once("MYHELP"),
         files=dict(STRAYS, **{"HELP.TXT": HELP, "MYHELP.pas": OLD}),
         changed={GONE: None, REUSED: None, "MYHELP.pas": Unit("MYHELP")}),
    Case("where the file system keeps no locks, the conversion removes none of them",
         ["--unit", "--force", "HELP.TXT", "MYHELP"], options=dict(AT_ONCE, refuse=[NO_LOCKS]),
         stderr=wrote_at_once("MYHELP"),
         files=dict(STRAYS, **{"HELP.TXT": HELP, "MYHELP.pas": OLD}),
         changed={"MYHELP.pas": Unit("MYHELP")}),
    Case("unnamed files that cannot be linked: a new unit is written under a temporary name",
         ["HELP.TXT", "MYHELP"], viewed(b"U"), said=wrote("MYHELP"),
         changed={"MYHELP.pas": Unit("MYHELP")}, options=dict(refuse=[NO_LINKS])),
    Case("no chmod and no unnamed files: a new unit is written as cp writes one",
         ["HELP.TXT", "MYHELP"], viewed(b"U"), said=wrote("MYHELP"),
         changed={"MYHELP.pas": Unit("MYHELP")}, options=dict(refuse=[NO_UNNAMED, NO_CHMOD])),
    Case("no chmod and no unnamed files: an overwrite too", ["HELP.TXT", "MYHELP"],
         viewed(b"U", "Overwrite", b"y"), said=wrote("MYHELP"),
         files={"HELP.TXT": HELP, "MYHELP.pas": Mode(OLD, 0o600)},
         changed={"MYHELP.pas": Unit("MYHELP", mode=0o600)},
         options=dict(refuse=[NO_UNNAMED, NO_CHMOD])),
    Case("a link to a pipe by its descriptor (/proc/self/fd/1) is written through",
         ["--unit", "HELP.TXT", "OUT"], said=Unit("OUT"), stderr=wrote_at_once("OUT"),
         options=AT_ONCE,
         files={"HELP.TXT": HELP, "OUT.pas": Link("/proc/self/fd/1")}),
    Case("U into a FIFO that is never read: SIGTERM acts", ["BIG.TXT", "BIG"],
         viewed(b"U", FULL, signal.SIGTERM), status=-signal.SIGTERM, files=STALLED, before=HELD),
    Case("U into a FIFO that is never read: SIGHUP acts", ["BIG.TXT", "BIG"],
         viewed(b"U", FULL, signal.SIGHUP), status=-signal.SIGHUP, files=STALLED, before=HELD),
    Case("U into a FIFO that is never read: SIGINT is the break", ["BIG.TXT", "BIG"],
         viewed(b"U", FULL, signal.SIGINT), status=255, said=b"^C\r\n", shown=b"^C",
         files=STALLED, before=HELD),
    Case("U into a FIFO that is never read: Ctrl-\\ is the break", ["BIG.TXT", "BIG"],
         viewed(b"U", FULL, b"\x1c"), status=255, said=b"^C\r\n", shown=b"^C", files=STALLED,
         before=HELD),
    Case("U into a FIFO that is never read: Esc stops the write", ["BIG.TXT", "BIG"],
         viewed(b"U", FULL, b"\x1b"), status=1,
         stderr=rb"^qorvamel: BIG\.pas took only part of the unit: Esc stopped the write\.\n$",
         files=STALLED, before=HELD),
    Case("--unit into a FIFO that is never read: SIGTERM acts", ["--unit", "BIG.TXT", "BIG"],
         [FULL, signal.SIGTERM], status=-signal.SIGTERM, files=STALLED, before=HELD,
         options=AT_ONCE),
    Case("--unit into a FIFO that is never read: SIGINT is the break", ["--unit", "BIG.TXT", "BIG"],
         [FULL, signal.SIGINT], status=255, said=b"^C\n", files=STALLED, before=HELD,
         options=AT_ONCE),
    Case("--unit refuses a pattern as its input", ["--unit", "*.TXT"], status=1,
         stderr=rb"^qorvamel: \*\.TXT is a pattern, which names no one file to convert\.\n$",
         options=AT_ONCE),
]


# Names that would drive the terminal if printed as they are: every message prints them escaped.
HOSTILE = "x\x1b[?1049h\x1b]0;PWNED\a"
HOSTILE_SHOWN = rb"x\033[?1049h\033]0;PWNED\a"

DEEP = "a/long/directory/for/the/help/texts/of/my/program"


def row_is(n, text):
    """A step: waits until row n holds text and nothing more."""
    return lambda run: run.wait_for(lambda: run.row(n) == text.ljust(80), f"row {n}: {text!r}")


NAMES = [
    Case("a refused name beside a long default: the question is cut to stay on row 25",
         [DEEP + "/HELP.TXT"],
         viewed(b"U", "Output filename", b"my-very-long-helpfile\r",
                row_is(25, '...g-help..." is no Pascal identifier. Output filename (default: '
                           '...gram/HELP)?'), b"\r"),
         said=b"qorvamel: wrote %s/HELP.pas (30 lines, unit HELP%s)\r\n" % (DEEP.encode(), DOS_CODE),
         files={DEEP: Dir(), DEEP + "/HELP.TXT": HELP}, changed={DEEP + "/HELP.pas": Unit("HELP")}),
    Case("a typed name reaches the file system as typed, UTF-8; row 25 shows a stand-in",
         ["HELP.TXT"],
         viewed(b"U", "Output filename", "日本/QVPRECIOUS".encode(), "?■■/QVPRECIOUS", b"\r"),
         said="qorvamel: wrote 日本/QVPRECIOUS.pas (30 lines, unit QVPRECIOUS, DOS code: -p writes "
              "the portable unit)\r\n".encode(),
         files={"HELP.TXT": HELP, "日本": Dir()},
         changed={"日本/QVPRECIOUS.pas": Unit("QVPRECIOUS")}),
    Case("a missing input whose name holds escape sequences", [HOSTILE + ".txt"],
         said=HOSTILE_SHOWN + rb".txt not found!" + b"\r\n", untouched=True),
    Case("U into a directory whose name holds escape sequences", [HOSTILE + "/HELP.TXT"],
         viewed(b"U", "Output filename", b"\r"),
         said=b"qorvamel: wrote " + HOSTILE_SHOWN + b"/HELP.pas (30 lines, unit HELP%s)\r\n" % DOS_CODE,
         files={HOSTILE: Dir(), HOSTILE + "/HELP.TXT": HELP},
         changed={HOSTILE + "/HELP.pas": Unit("HELP")}),
    Case("--unit: a refused write names the file escaped", ["--unit", "HELP.TXT", HOSTILE + "/U"],
         status=3, said=b"Runtime error 003 at 0002:0002.\n", options=AT_ONCE,
         stderr=b"^" + re.escape(b"qorvamel: cannot create " + HOSTILE_SHOWN +
                                 b"/U.pas: No such file or directory\n") + b"$"),
]


def device(name, device_name):
    """The refusal of an input named as a device on DOS and Windows, as a pattern."""
    return (b"^qorvamel: " + re.escape(name.encode()) + b" names the device " +
            device_name.encode() + rb" on DOS and Windows, not a text file: nothing was read\.\n$")


# A device's name is never opened as the text, on any system, though a file has it here.
DEVICES = [
    Case("--unit refuses aux.txt as its input", ["--unit", "aux.txt"], status=1,
         stderr=device("aux.txt", "AUX"), files={"aux.txt": HELP}, options=AT_ONCE),
    Case("--unit refuses CON, and there is no such file", ["--unit", "CON"], status=1,
         stderr=device("CON", "CON"), files={}, options=AT_ONCE),
    Case("--unit refuses com1 in a directory", ["--unit", "docs/com1"], status=1,
         stderr=device("docs/com1", "COM1"), files={"docs": Dir(), "docs/com1": HELP},
         options=AT_ONCE),
    Case("the viewer refuses LPT0.TXT without touching the terminal", ["LPT0.TXT"], status=1,
         stderr=device("LPT0.TXT", "LPT0"), files={"LPT0.TXT": HELP}, untouched=True),
]


class FaultMatrixTest(E2ETest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A copy of the program that any user may run, wherever the build tree is.
        cls.bin = tempfile.mkdtemp(prefix="qorvamel-e2e-bin-")
        os.chmod(cls.bin, 0o755)
        cls.program = os.path.join(cls.bin, "qorvamel")
        shutil.copy(QORVAMEL, cls.program)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.bin)

    def place(self, case):
        """A fresh directory holding the case's files (and its small disk)."""
        root = tempfile.mkdtemp(prefix="qorvamel-e2e-")
        self.addCleanup(remove, root)
        os.chmod(root, 0o755)
        if case.disk:
            disk = os.path.join(root, case.disk)
            os.mkdir(disk)
            mount = ["mount", "-t", "tmpfs", "-o", "size=64k,mode=0755", "tmpfs", disk]
            mounted = subprocess.run(mount, capture_output=True, text=True)
            if mounted.returncode != 0:
                self.skipTest("cannot mount a small disk here: " + mounted.stderr.strip())
            self.addCleanup(subprocess.run, ["umount", disk], check=True)
        make(root, case.files)
        return root

    def play(self, case):
        if case.disk and not is_root():
            self.skipTest("needs root to mount a small disk")
        root = self.place(case)
        if case.before:
            case.before(self, root)
        before = snapshot(root)
        options = dict(case.options)
        options.setdefault("program", self.program)
        user = NOBODY if case.unprivileged and is_root() else None
        run = self.start(case.args, cwd=os.path.join(root, case.cwd), user=user, **options)
        for step in case.script:
            if isinstance(step, bytes):
                run.keys(step)
            elif isinstance(step, str):
                run.wait_text(step)
            elif callable(step):
                step(run)
            else:
                run.signal(step)
        self.assertEqual(run.wait_exit(deadline=case.within), case.status, run.stderr)
        said = described(case.said)[1] if isinstance(case.said, Unit) else case.said
        self.assertEqual(run.said(), said)
        if case.stderr:
            self.assertRegex(run.stderr, case.stderr)
        else:
            self.assertEqual(run.stderr, b"")
        if case.untouched:
            self.assertEqual(run.output, case.said, "only the report may reach the terminal")
        if case.shown:
            restore = run.output.rfind(b"\x1b[?1049l")
            self.assertIn(case.shown, run.output[:restore])
        if case.never_shown:
            self.assertNotIn(case.never_shown, run.output)
        expected = dict(before, **{path: described(entry) for path, entry in case.changed.items()})
        expected = {path: entry for path, entry in expected.items() if entry is not None}
        self.assertEqual(snapshot(root), expected)
        self.assertTerminalRestored(run)

    def play_all(self, cases):
        for case in cases:
            with self.subTest(case.label):
                if case.plain_build and SANITIZED:
                    self.skipTest("a sanitized build cannot run under this cap")
                self.play(case)

    def test_exits(self):
        self.play_all(EXITS)

    def test_signals(self):
        self.play_all(SIGNALS)

    def test_no_terminal(self):
        self.play_all(NO_TERMINAL)

    def test_files(self):
        self.play_all(FILES)

    def test_loading(self):
        self.play_all(LOADING)

    def test_changed_text(self):
        self.play_all(CHANGED_TEXT)

    def test_writes(self):
        self.play_all(WRITES)

    def test_names(self):
        self.play_all(NAMES)

    def test_devices(self):
        self.play_all(DEVICES)

    def test_signal_while_the_unit_is_written_at_once(self):
        """--unit where the file system has no unnamed files: a signal that comes while the
        unit is written under its temporary name acts once the whole unit is in place, as in
        the viewer, and leaves nothing else."""
        unit = scripted_unit(MANY, "MANY")
        landed = 0
        for sig, status, said in [(signal.SIGTERM, -signal.SIGTERM, b""),
                                  (signal.SIGINT, 255, b"^C\n")]:
            for attempt in range(5):
                with self.subTest(signal.Signals(sig).name, attempt=attempt):
                    root = self.place(Case("", [], files={"MANY.TXT": MANY, "MANY.pas": OLD}))
                    run = self.start(["--unit", "--force", "MANY.TXT", "MANY"], cwd=root,
                                     program=self.program, refuse=[NO_UNNAMED], **AT_ONCE)
                    end = time.monotonic() + DEADLINE
                    while run.status is None and time.monotonic() < end and not any(
                            name.startswith(".qorvamel-") for name in os.listdir(root)):
                        run.reap()
                    if run.status is None:
                        run.signal(sig)
                    ended = run.wait_exit()
                    self.assertIn(ended, (status, 0), run.stderr)
                    if ended == status:
                        landed += 1
                        self.assertEqual(run.said(), said)
                    self.assertEqual(sorted(os.listdir(root)), ["MANY.TXT", "MANY.pas"])
                    self.assertEqual(content(os.path.join(root, "MANY.pas")), unit)
        self.assertGreater(landed, 0, "no signal came while the unit was written")

    def test_killed_at_the_rename_over_an_old_unit(self):
        """The one moment a kill leaves something: the new unit complete under its temporary
        name, named for the run's process, just before the rename. The old unit stays, and the
        next conversion into the directory removes the stray."""
        for refuse in ([KILLED_AT_RENAME], [NO_UNNAMED, KILLED_AT_RENAME]):
            with self.subTest(refuse=refuse):
                root = self.place(Case("", [], files={"HELP.TXT": HELP, "MYHELP.pas": OLD}))
                args = ["--unit", "--force", "HELP.TXT", "MYHELP"]
                run = self.start(args, cwd=root, program=self.program, refuse=refuse, **AT_ONCE)
                self.assertEqual(run.wait_exit(), -signal.SIGSYS)
                stray = [n for n in os.listdir(root) if n.startswith(".qorvamel-")]
                self.assertEqual(len(stray), 1, stray)
                self.assertRegex(stray[0], r"^\.qorvamel-%d-[A-Za-z0-9]{6}$" % run.process.pid)
                self.assertEqual(content(os.path.join(root, "MYHELP.pas")), OLD)
                again = self.start(args, cwd=root, program=self.program, **AT_ONCE)
                self.assertEqual(again.wait_exit(), 0, again.stderr)
                self.assertEqual(sorted(os.listdir(root)), ["HELP.TXT", "MYHELP.pas"])
                self.assertEqual(content(os.path.join(root, "MYHELP.pas")),
                                 described(Unit("MYHELP"))[1])

    def test_two_runs_without_force_one_writes(self):
        """Started together on a missing unit: one writes it, the other says it exists and ends
        with status 1, and the unit is the winner's, whole."""
        units = {}
        for title in ("A", "B"):
            scratch = self.place(Case("", []))
            made = self.start(["--unit", "--title", title, "HELP.TXT", "U"], cwd=scratch,
                              **AT_ONCE)
            self.assertEqual(made.wait_exit(), 0)
            units[title] = content(os.path.join(scratch, "U.pas"))
        for attempt in range(20):
            with self.subTest(attempt=attempt):
                root = self.place(Case("", []))
                runs = [self.start(["--unit", "--title", title, "HELP.TXT", "U"], cwd=root,
                                   program=self.program, **AT_ONCE) for title in units]
                statuses = [run.wait_exit() for run in runs]
                self.assertEqual(sorted(statuses), [0, 1])
                winner, loser = (0, 1) if statuses[0] == 0 else (1, 0)
                self.assertRegex(runs[winner].stderr, wrote_at_once("U"))
                self.assertEqual(runs[loser].stderr, b"qorvamel: U.pas exists; --force replaces it.\n")
                self.assertEqual(sorted(os.listdir(root)), ["HELP.TXT", "U.pas"])
                self.assertEqual(content(os.path.join(root, "U.pas")), list(units.values())[winner])

    def test_keys_typed_during_a_slow_unit_never_reach_the_shell(self):
        """Typed while U writes (to a FIFO whose reader holds back), a line is left in the
        terminal's input queue unless the end drops it: the shell would run it."""
        root = self.place(Case("", [], files={"BIG.TXT": BIG, "BIG.pas": FIFO}))
        reader = os.open(os.path.join(root, "BIG.pas"), os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        run = self.start(["BIG.TXT", "BIG"], cwd=root, program=self.program)
        run.wait_text(VIEW)
        run.keys(b"U")

        def take():
            try:
                return bool(os.read(reader, 1 << 16))
            except BlockingIOError:
                return False

        run.wait_for(take, "the unit's first bytes")
        typed = b"echo typed\r"
        run.keys(typed)
        # The pty hands written bytes on to the terminal's input queue a moment later.
        queued = lambda: struct.unpack("i", fcntl.ioctl(run.slave, termios.FIONREAD, b"\0" * 4))[0]
        run.wait_for(lambda: queued() == len(typed), "the typed line in the input queue")
        while run.status is None:
            take()
            run.reap()
        self.assertEqual(run.wait_exit(), 0)
        os.set_blocking(run.slave, False)
        with self.assertRaises(BlockingIOError, msg="typeahead left for the shell"):
            os.read(run.slave, 100)
        self.assertTerminalRestored(run)

    def test_killed_while_the_unit_is_written(self):
        """SIGKILL during U leaves the old unit or the whole new one, and no temporary file but
        in the moment just before the rename: the new unit has no name until it is complete."""
        text = numbered(32766)
        landed = 0
        for attempt in range(5):
            with self.subTest(attempt=attempt):
                root = self.place(Case("", [], files={"BIG.TXT": text, "BIG.pas": OLD}))
                run = self.start(["BIG.TXT", "BIG"], cwd=root, program=self.program)
                run.wait_text(VIEW)
                run.keys(b"U")
                run.wait_text("Overwrite")
                run.keys(b"y")
                fds = f"/proc/{run.process.pid}/fd"

                def writing():
                    try:
                        links = [os.readlink(os.path.join(fds, fd)) for fd in os.listdir(fds)]
                    except OSError:
                        return False
                    return any(link.endswith("(deleted)") for link in links)

                end = time.monotonic() + DEADLINE
                while run.status is None and not writing() and time.monotonic() < end:
                    run.reap()
                landed += run.status is None
                run.kill()
                new_unit = scripted_unit(text, "BIG")
                # The one moment a kill leaves something (see the kill at the rename): the new
                # unit, whole, under the run's temporary name, which a loaded machine can reach
                # before the kill lands.
                stray = [n for n in os.listdir(root) if n.startswith(".qorvamel-")]
                for name in stray:
                    self.assertRegex(name, r"^\.qorvamel-%d-[A-Za-z0-9]{6}$" % run.process.pid)
                    self.assertEqual(content(os.path.join(root, name)), new_unit)
                self.assertLessEqual(len(stray), 1, stray)
                self.assertEqual(sorted(set(os.listdir(root)) - set(stray)), ["BIG.TXT", "BIG.pas"])
                self.assertIn(content(os.path.join(root, "BIG.pas")), [OLD, new_unit])
        self.assertGreater(landed, 0, "no kill came while the unit was written")

    def test_hang_up(self):
        """The terminal goes away: the program ends as the hang-up would end it."""
        root = self.place(Case("", []))
        run = self.start(["HELP.TXT"], cwd=root, program=self.program)
        run.wait_text(VIEW)
        run.hang_up()
        self.assertEqual(run.wait_exit(), -signal.SIGHUP)
        self.assertEqual(run.stderr, b"")
        self.assertEqual(sorted(os.listdir(root)), ["HELP.TXT"])


# Screens ---------------------------------------------------------------------------------------

TERMS = TERMINALS + ["xterm", "rxvt-unicode"]

# The movement keys by terminfo name, in an order in which each moves the 100-line text.
MOVES = [("knp", "pgdn"), ("kcud1", "down"), ("kcuu1", "up"), ("kend", "end"), ("kpp", "pgup"),
         ("khome", "home")]


def control_text():
    """Every control byte in a line of its own, NUL runs, all 256 bytes but CR and Ctrl-Z in one
    line, and text after a Ctrl-Z, which ends the file."""
    lines = [b"%02X<%c>after" % (b, b) for b in list(range(32)) + [127] if b not in (13, 26)]
    lines += [b"\0" * 100, b"a\0b\0\0c", bytes(b for b in range(256) if b not in (13, 26))]
    lines += [b"line %d" % n for n in range(20)]
    return crlf_lines(lines) + b"last\x1anever shown\r\n"


def random_text(seed, ctrl_z):
    data = random.Random(seed).randbytes(1 << 20)
    return data if ctrl_z else data.replace(b"\x1a", b"Z")


class ScreenTest(E2ETest):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qorvamel-e2e-")
        self.addCleanup(shutil.rmtree, self.dir)

    def text(self, content, name="TEXT.TXT"):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(content)
        return name

    def ended_cleanly(self, run, status=0, names=("TEXT.TXT",), unit=None, said=b"^$",
                      notes=None):
        """unit: the unit file written, which a large text may be warned about, on one line.
        notes: the text's name, when the notes on how it was read may come first on stderr."""
        self.assertEqual(run.wait_exit(), status, run.stderr)
        self.assertRegex(run.said(), said)
        stderr = run.stderr
        if notes:
            stderr = re.sub(b"^(qorvamel: " + re.escape(notes.encode()) + b"[: ][^\n]*\n)*", b"",
                            stderr)
        if unit:  # the DOS unit's note of its 80-byte lines
            stderr = re.sub(b"^qorvamel: " + re.escape(unit.encode()) + b": [0-9]+ lines? of 80 "
                            b"bytes[^\n]*\n", b"", stderr, flags=re.M)
        if unit and stderr:
            warning = f"qorvamel: warning: Free Pascal will not compile {unit} for ".encode()
            self.assertTrue(stderr.startswith(warning), run.stderr)
            self.assertEqual(stderr.count(b"\n"), 1, run.stderr)
        else:
            self.assertEqual(stderr, b"")
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(names))
        self.assertTerminalRestored(run)

    def test_terminals(self):
        """Each terminal's own key strings (those it has), and the normal-mode forms of the
        cursor keys, move the text; the screens equal the scripted console's in text and
        colours."""
        name = self.text(numbered(100))
        for term in TERMS:
            with self.subTest(term):
                keys = terminfo_keys(term)
                moves = [(keys[cap], cap, key) for cap, key in MOVES if cap in keys]
                moves += [(b"\x1b[" + keys[cap][2:], "normal-mode " + cap, key)
                          for cap, key in MOVES if keys.get(cap, b"").startswith(b"\x1bO")]
                run = self.start([name], term=term, cwd=self.dir)
                pressed = []
                self.wait_screen(run, screen_dump([name], cwd=self.dir))
                for data, label, key in moves:
                    with self.subTest(term=term, key=label):
                        run.keys(data)
                        pressed.append(key)
                        self.wait_screen(run, screen_dump([name], pressed, cwd=self.dir))
                run.keys(b"\x1b")
                self.ended_cleanly(run)

    def test_non_utf8_locale(self):
        """Glyphs become ASCII stand-ins, never blanks; also where the locale's name says UTF-8
        but no such locale is installed."""
        name = self.text(crlf_lines([b"\x01 \xb0 \xc9\xcd\xbb \x18\x19 \xe1\xfb", b"plain"]))
        for locale in ["C", "POSIX", "xx_XX.UTF-8"]:
            with self.subTest(locale):
                run = self.start([name], locale=locale, cwd=self.dir)
                expected = screen_dump([name], ascii=True, cwd=self.dir)
                self.wait_screen(run, expected)
                self.assertEqual(run.row(2)[:13], "o # +=+ ^v Bv")
                self.assertIn("Commands: ^ v PgUp", run.row(25))
                run.keys(b"\x1b")
                self.ended_cleanly(run)

    def test_an_entry_of_the_users_own(self):
        """The entry TERMINFO holds is the one the terminal is driven by, also for a common type
        (here an xterm-256color without colours or bce): no frame in colour ever goes out, and
        the end hands the terminal back on it."""
        terminfo = os.path.join(self.dir, "terminfo")
        source = os.path.join(self.dir, "changed.src")
        with open(source, "w") as f:
            f.write("xterm-256color|changed,\n\tsmcup=\\E[?1049h, rmcup=\\E[?1049l,"
                    " cnorm=\\E[?25h, civis=\\E[?25l, use=vt100,\n")
        subprocess.run(["tic", "-o", terminfo, source], check=True, capture_output=True)
        name = self.text(numbered(100))
        run = self.start([name], env={"TERMINFO": terminfo}, cwd=self.dir)
        run.mono, run.screen.bce = True, False
        self.wait_screen(run, screen_dump([name], cwd=self.dir))
        run.keys(XTERM_KEYS["pgdn"])
        self.wait_screen(run, screen_dump([name], ["pgdn"], cwd=self.dir))
        run.keys(b"\x1b")
        self.ended_cleanly(run, names=("TEXT.TXT", "changed.src", "terminfo"))
        self.assertNotIn(b"\x1b[44m", run.output, "a frame of the installed xterm-256color")

    def test_resize(self):
        """Narrower than 80 or lower than 5 rows: a notice and nothing else; back, or to any size
        from 80x5 up: the whole window laid out again, the top line kept within the last page."""
        name = self.text(numbered(100))
        run = self.start([name], cwd=self.dir)
        run.keys(XTERM_KEYS["pgdn"])
        self.wait_screen(run, screen_dump([name], ["pgdn"], cwd=self.dir))
        keys = ["pgdn"]  # the keys and the sizes the screen has been laid out in
        for rows, cols in [(20, 60), (21, 61), (25, 80), (24, 80), (30, 100), (4, 80), (25, 79),
                           (5, 80), (25, 80)]:
            with self.subTest(f"{cols}x{rows}"):
                run.resize(rows, cols)
                if rows < 5 or cols < 80:
                    run.wait_text(f"{cols}x{rows}")
                    run.wait_text("Esc leaves")  # the notice's last row may come in a later read
                    notice = "\n".join(r.rstrip() for r in run.rows() if r.strip())
                    self.assertIn("80x5", notice)
                    self.assertIn("Esc leaves", notice)
                    self.assertNotRegex(notice, "Line|View file|Commands")
                    self.assertLessEqual(notice.count("\n"), 3, notice)
                    if (rows, cols) == (20, 60):
                        # Unseen, they do nothing: the text stays where it was, no question
                        # comes. The next size is small too, so they are read before it shows.
                        run.keys(XTERM_KEYS["down"] + b"U" + XTERM_KEYS["end"])
                else:
                    keys.append(f"window={cols}x{rows}")
                    self.wait_screen(run, screen_dump([name], keys, cwd=self.dir))
        run.keys(b"\x1b")
        self.ended_cleanly(run)

    def test_suspend(self):
        """SIGTSTP hands the terminal back as the end of a run does, then the frame comes back
        and scrolling goes on where it was. (The program's process group has no shell, so the
        kernel does not really stop it: it goes on at once, as after SIGCONT.)"""
        name = self.text(numbered(100))
        run = self.start([name], cwd=self.dir)
        run.keys(XTERM_KEYS["pgdn"])
        self.wait_screen(run, screen_dump([name], ["pgdn"], cwd=self.dir))
        mark = len(run.output)
        run.signal(signal.SIGTSTP)
        run.wait_for(lambda: b"\x1b[?1049h" in run.output[mark:], "the return to the viewer")
        self.wait_screen(run, screen_dump([name], ["pgdn"], cwd=self.dir))
        handed_back = run.output[:run.output.index(b"\x1b[?1049h", mark)]
        self.assertEqual(terminal_faults(SimpleNamespace(output=handed_back, slave=None,
                                                         screen=run.screen)), [])
        run.keys(XTERM_KEYS["down"])
        self.wait_screen(run, screen_dump([name], ["pgdn", "down"], cwd=self.dir))
        run.keys(b"\x1b")
        self.ended_cleanly(run)

    def test_esc_leaves_the_size_notice(self):
        """Also on a terminal without colours, bce or an alternate screen (vt100)."""
        name = self.text(numbered(100))
        for term in ["xterm-256color", "vt100"]:
            with self.subTest(term):
                run = self.start([name], rows=20, cols=60, term=term, cwd=self.dir)
                run.wait_text("This one is 60x20.")
                run.wait_text("Esc leaves")
                run.keys(b"\x1b")
                self.ended_cleanly(run)

    def test_terminal_without_an_alternate_screen_is_cleared_at_the_end(self):
        """The last frame would stay under the prompt: the screen is left blank, the cursor at
        its top left for the prompt."""
        name = self.text(numbered(100))
        for term in ["linux", "vt100"]:
            with self.subTest(term):
                run = self.start([name], term=term, cwd=self.dir)
                run.wait_text("View file")
                run.keys(b"\x1b")
                self.ended_cleanly(run)
                self.assertEqual([r for r in run.rows() if r.strip()], [])
                cells = [cell for row in run.screen.buffer.values() for cell in row.values()]
                self.assertTrue(all(c.bg == "default" for c in cells), "terminal's own colours")
                self.assertEqual((run.screen.cursor.y, run.screen.cursor.x), (0, 0))

    def test_window_too_large_for_memory(self):
        """A window far larger than any screen, also under a tight cap on memory: the screen takes
        the largest size, 1000x1000, from its top left (the emulator keeps 80x25, too small to
        show it), and the viewer goes on as ever when the window comes back to 80x25."""
        name = self.text(numbered(100))
        for rows, cols, limits in [(65535, 65535, {}),
                                   (1500, 1500, {resource.RLIMIT_AS: 100 << 20})]:
            with self.subTest(f"{cols}x{rows}", limits=bool(limits)):
                if limits and SANITIZED:
                    self.skipTest("a sanitized build cannot run under an address-space cap")
                run = self.start([name], cwd=self.dir, limits=limits)
                run.keys(XTERM_KEYS["pgdn"])
                self.wait_screen(run, screen_dump([name], ["pgdn"], cwd=self.dir))
                run.resize(rows, cols, emulated=False)
                # Its scroll region, rows 2 to 999, set as the screen of 1000 rows is drawn.
                run.wait_for(lambda: b"\x1b[2;999r" in run.output, "the screen of 1000x1000")
                run.resize(25, 80)
                keys = ["pgdn", "window=1000x1000", "window=80x25"]
                self.wait_screen(run, screen_dump([name], keys, cwd=self.dir))
                run.keys(XTERM_KEYS["down"])
                self.wait_screen(run, screen_dump([name], keys + ["down"], cwd=self.dir))
                run.keys(b"\x1b")
                self.ended_cleanly(run)

    def test_a_small_stack_limit(self):
        """ulimit -s 64: the terminal's description, which takes more stack than that to read,
        is read all the same, and the viewer works as ever."""
        if SANITIZED:
            self.skipTest("a sanitized build needs more stack than this")
        name = self.text(numbered(100))
        run = self.start([name], term="tmux-256color", cwd=self.dir,
                         limits={resource.RLIMIT_STACK: 64 << 10})
        self.wait_screen(run, screen_dump([name], cwd=self.dir))
        run.keys(XTERM_KEYS["pgdn"])
        self.wait_screen(run, screen_dump([name], ["pgdn"], cwd=self.dir))
        run.keys(b"\x1b")
        self.ended_cleanly(run)

    def test_a_stack_too_small_for_the_run(self):
        """ulimit -s 16 to 24: where the stack runs out, the crash's restore runs on a stack of
        its own; whether the run gets to its screen or dies of the crash, the terminal is as it
        was."""
        if SANITIZED:
            self.skipTest("a sanitized build needs more stack than this")
        name = self.text(numbered(100))
        for kb in (16, 20, 24):
            with self.subTest(stack_kb=kb):
                run = self.start([name], cwd=self.dir, limits={resource.RLIMIT_STACK: kb << 10})
                run.wait_for(lambda: run.status is not None or VIEW in run.row(1),
                             "the viewer or the end")
                if run.status is None:
                    run.keys(b"\x1b")
                self.assertIn(run.wait_exit(), (0, -signal.SIGSEGV), run.stderr)
                self.assertTerminalRestored(run)

    def test_stale_lines_and_columns(self):
        """LINES and COLUMNS left from another window say nothing of this one: the viewer shows,
        and the end gives scrolling back over the whole window."""
        name = self.text(numbered(100))
        run = self.start([name], rows=40, cols=120, env={"LINES": "24", "COLUMNS": "80"},
                         cwd=self.dir)
        self.wait_screen(run, screen_dump([name], cwd=self.dir, size=(120, 40)))
        run.keys(b"\x1b")
        self.ended_cleanly(run)
        self.assertIn(b"\x1b[1;40r", run.output)

    @unittest.skipUnless(shutil.which("tmux"), "needs tmux")
    def test_a_small_tmux_pane_enlarged_then_left(self):
        """The viewer started in a pane too small for it, the pane enlarged, then Esc: the shell's
        screen comes back as it was, no row of the viewer left on it."""
        name = self.text(numbered(100))
        server = "qorvamel-e2e-%d" % os.getpid()
        tmux = ["tmux", "-L", server, "-f", "/dev/null"]
        self.addCleanup(subprocess.run, tmux + ["kill-server"], capture_output=True)
        script = f"clear; echo BEFORE; {QORVAMEL} {name}; echo AFTER; exec sleep 60"
        subprocess.run(tmux + ["new-session", "-d", "-x", "60", "-y", "20", "-c", self.dir,
                               "-e", "TERM=tmux-256color", "sh", "-c", script], check=True)

        def pane():
            return subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True,
                                  text=True).stdout

        def wait_pane(text):
            end = time.monotonic() + DEADLINE
            while text not in pane():
                self.assertLess(time.monotonic(), end, f"waited in vain for {text!r}:\n{pane()}")
                time.sleep(0.02)

        wait_pane("Esc leaves")
        subprocess.run(tmux + ["resize-window", "-x", "100", "-y", "30"], check=True)
        wait_pane("View file")
        subprocess.run(tmux + ["send-keys", "Escape"], check=True)
        wait_pane("AFTER")
        self.assertEqual([r for r in pane().splitlines() if r.strip()], ["BEFORE", "AFTER"])

    def test_hostile_texts(self):
        """The screens after each key equal the scripted console's; U writes what it writes."""
        random_keys = ["pgdn", "end", "up", "home"]
        cases = [
            ("1 MiB of random bytes", random_text(1, ctrl_z=False), random_keys),
            ("1 MiB of random bytes, Ctrl-Z ending it early", random_text(2, ctrl_z=True),
             random_keys),
            ("NUL bytes and every control byte", control_text(), ["down", "end", "pgup"]),
            ("32,766 lines, the most a text may have", numbered(32766), ["end", "up", "pgup"]),
        ]
        for label, content, keys in cases:
            for convert in (False, True):
                with self.subTest(label, convert=convert):
                    for leftover in os.listdir(self.dir):
                        os.remove(os.path.join(self.dir, leftover))
                    name = self.text(content)
                    args = [name, "HOSTILE"]
                    run = self.start(args, cwd=self.dir)
                    self.wait_screen(run, screen_dump(args, cwd=self.dir))
                    for n, key in enumerate(keys):
                        run.keys(XTERM_KEYS[key])
                        self.wait_screen(run, screen_dump(args, keys[:n + 1], cwd=self.dir))
                    run.keys(b"U" if convert else b"\x1b")
                    said = (rb"^qorvamel: wrote HOSTILE\.pas \(\d+ lines?, unit HOSTILE"
                            + re.escape(DOS_CODE) + rb"\)\r\n$")
                    # Random bytes mix their line ends, and hold bytes beyond ASCII.
                    self.ended_cleanly(run, names=[name] + ["HOSTILE.pas"] * convert,
                                       unit="HOSTILE.pas" if convert else None,
                                       said=said if convert else b"^$", notes=name)
                    if convert:
                        with open(os.path.join(self.dir, "HOSTILE.pas"), "rb") as f:
                            self.assertEqual(f.read(), scripted_unit(content, "HOSTILE"))

    def test_a_long_load_shows_how_far_it_has_got(self):
        """Row 25 in the bar's colours over blank blue rows, the figures going up."""
        huge = os.path.join(self.dir, "HUGE.TXT")
        made = subprocess.run(["truncate", "-s", str(TEN_TB), huge], capture_output=True, text=True)
        if made.returncode != 0:
            self.skipTest("this file system refuses a 10 TB sparse file: " + made.stderr.strip())
        run = self.start(["HUGE.TXT"], cwd=self.dir)
        pattern = r"^ Loading: ([\d,]+) of 10,485,760 MB \(0%\) +Esc leaves $"
        run.wait_for(lambda: re.match(pattern, run.row(25)), "the loading notice")
        first = int(re.match(pattern, run.row(25)).group(1).replace(",", ""))
        run.wait_for(lambda: int(re.match(pattern, run.row(25)).group(1).replace(",", "")) > first,
                     "the figures going up")
        self.assertEqual(run.colours(25), "07" * 80)
        self.assertEqual([r.strip() for r in run.rows()[:24]], [""] * 24)
        self.assertEqual({run.colours(n)[1::2] for n in range(2, 25)}, {"1" * 80})
        run.keys(b"\x1b")
        self.ended_cleanly(run, names=["HUGE.TXT"])

    def test_too_many_lines_refused_before_the_terminal_starts(self):
        name = self.text(numbered(32767))
        run = self.start([name], cwd=self.dir)
        self.assertEqual(run.wait_exit(), 1)
        self.assertRegex(run.stderr, rb"\b32766\b")
        self.assertEqual(run.output, b"")
        self.assertTerminalRestored(run)

    def test_one_line_of_64_mib_in_bounded_memory(self):
        """Peak resident size stays within a few MiB of a run on an empty text."""
        empty = self.text(b"", "EMPTY.TXT")
        with open(os.path.join(self.dir, "LONG.TXT"), "wb") as f:
            for _ in range(64):
                f.write(b"A" * (1 << 20))
            f.write(b"\r\n")
        peak = {}
        for name in [empty, "LONG.TXT"]:
            run = self.start([name], cwd=self.dir)
            self.wait_screen(run, screen_dump([name], cwd=self.dir))
            run.keys(b"\x1b[F\x1b")
            self.ended_cleanly(run, names=[empty, "LONG.TXT"], notes=name)
            if name == "LONG.TXT":
                self.assertEqual(run.stderr, b"qorvamel: LONG.TXT: 1 line longer than 80 "
                                 b"characters, cut there: line 1 (--wrap wraps them).\n")
            peak[name] = run.rusage.ru_maxrss  # KiB
        self.assertLess(peak["LONG.TXT"] - peak[empty], 4 * 1024, peak)


if __name__ == "__main__":
    unittest.main()
