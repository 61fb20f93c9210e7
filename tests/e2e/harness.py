"""Runs the real tool in a pseudo-terminal and reads its screen through a terminal emulator.

A Run starts the program with the slave side of a pty as its controlling terminal (or with no
terminal at all), feeds it keys, sends it signals and resizes, and collects every byte it writes.
pyte plays the terminal, so a test can read the screen's text and colours. Every wait polls for
what it expects until a deadline; nothing sleeps for a fixed time.
"""

import fcntl
import os
import re
import resource
import select
import signal
import struct
import subprocess
import termios
import time
import unittest

import pyte
import pyte.graphics

QORVAMEL = os.environ.get("QORVAMEL", "")
SCREEN_DUMP = os.environ.get("SCREEN_DUMP", "")
REFUSE = os.environ.get("REFUSE", "")
DEADLINE = 5.0  # seconds for anything we wait for; a healthy run needs a fraction of it
NOBODY = 65534

# What an xterm sends for the movement keys, its cursor keys in normal mode.
XTERM_KEYS = {"pgdn": b"\x1b[6~", "pgup": b"\x1b[5~", "down": b"\x1b[B", "up": b"\x1b[A",
              "end": b"\x1b[F", "home": b"\x1b[H"}
# What an xterm sends for each key the tests name by a word, as dos_model and screen_dump take it.
KEYS = dict(XTERM_KEYS, esc=b"\x1b", enter=b"\r", backspace=b"\x7f", ctrlu=b"\x15", space=b" ",
            tab=b"\t", shifttab=b"\x1b[Z", f1=b"\x1bOP", altf1=b"\x1b[1;3P",
            ctrlpgdn=b"\x1b[6;5~", ctrlpgup=b"\x1b[5;5~")

# The terminal types every screen is checked on: with and without bce, 256, 16 and 8 colours and
# none, with and without an alternate screen.
TERMINALS = ["xterm-256color", "tmux-256color", "screen", "linux", "vt100"]

# DOS colour n is curses colour CURSES[n & 7] (+8 bright); the table is its own inverse.
CURSES = [0, 4, 2, 6, 1, 5, 3, 7]
PYTE_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
PYTE_256 = {name: n for n, name in reversed(list(enumerate(pyte.graphics.FG_BG_256[:16])))}


def dos_colour(name, bold):
    """The DOS colour (as a hex digit) that pyte's colour name shows, "?" for one the tool never
    uses (such as the terminal's default); bold makes a colour below 8 bright."""
    if name in PYTE_NAMES:
        n = PYTE_NAMES.index(name) + (8 if bold else 0)
    elif name in PYTE_256:
        n = PYTE_256[name]
    else:
        return "?"
    return "%X" % (CURSES[n & 7] + (n & 8))


class Screen(pyte.Screen):
    """pyte's screen plus what ncurses sends and pyte lacks: REP (CSI n b, repeat the last
    character), SU and SD (CSI n S and CSI n T, scroll the region up and down), and, where the
    terminal has bce, lines scrolled in painted in the current colours, as an erase paints."""

    last_char = " "
    bce = False

    def index(self):
        top, bottom = self.margins or pyte.screens.Margins(0, self.lines - 1)
        at_edge = self.cursor.y == bottom
        super().index()
        if at_edge and self.bce:
            self.paint_line(bottom)

    def reverse_index(self):
        top, bottom = self.margins or pyte.screens.Margins(0, self.lines - 1)
        at_edge = self.cursor.y == top
        super().reverse_index()
        if at_edge and self.bce:
            self.paint_line(top)

    def paint_line(self, y):
        line = self.buffer[y]
        for x in range(self.columns):
            line[x] = self.cursor.attrs

    def draw(self, data):
        super().draw(data)
        if data:
            self.last_char = data[-1]

    def repeat_last(self, count=1, **_):
        self.draw(self.last_char * max(count, 1))

    def scroll(self, count, up):
        top, bottom = self.margins or pyte.screens.Margins(0, self.lines - 1)
        y = self.cursor.y
        self.cursor.y = bottom if up else top
        for _ in range(max(count, 1)):
            if up:
                self.index()
            else:
                self.reverse_index()
        self.cursor.y = y

    def scroll_up(self, count=1, **_):
        self.scroll(count, up=True)

    def scroll_down(self, count=1, **_):
        self.scroll(count, up=False)

    def select_graphic_rendition(self, *attrs, **kwargs):
        # pyte takes the bright colours 90-97 and 100-107 as bold; give them as colours 8-15.
        plain = []
        for attr in attrs:
            if 90 <= attr <= 97 or 100 <= attr <= 107:
                plain += [38 if attr < 100 else 48, 5, attr % 10 + 8]
            else:
                plain.append(attr)
        super().select_graphic_rendition(*plain, **kwargs)


class Stream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last", S="scroll_up", T="scroll_down")


# The glyphs of the control codes as the PC screen shows them; 0x00 is a blank, 0x7F a house.
LOW_GLYPHS = (" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a"
              "\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192"
              "\u2190\u221f\u2194\u25b2\u25bc")


def glyph(byte, code_page="437"):
    """What the PC screen shows for a byte of the code page."""
    if byte < 0x20:
        return LOW_GLYPHS[byte]
    return "\u2302" if byte == 0x7F else bytes([byte]).decode("cp" + code_page)


def screen_colours(screen, n, columns=80):
    """Row n's colours in its first columns cells as the scripted console spells them: DOS fg and
    bg in hex per cell."""
    cells = screen.buffer[n - 1]
    text = ""
    for x in range(columns):
        fg, bg = dos_colour(cells[x].fg, cells[x].bold), dos_colour(cells[x].bg, False)
        text += bg + fg if cells[x].reverse else fg + bg
    return text


def winsize(rows, cols):
    return struct.pack("HHHH", rows, cols, 0, 0)


class Run:
    """One run of the tool. With pty=False the program gets no terminal: stdin is /dev/null and
    stdout and stderr are pipes. With a pty, stdout goes to the pty unless stdout="pipe"; stderr
    is always a pipe, so complaints can be told from the screen. limits: resource limits for the
    program, {resource.RLIMIT_...: value}. refuse: system calls that fail for the program, as
    on a file system that lacks them, in the words of tests/e2e/refuse ("tmpfile=95")."""

    def __init__(self, args, *, rows=25, cols=80, term="xterm-256color", locale="C.UTF-8",
                 env=None, cwd=None, user=None, pty=True, stdout="pty", program=None, limits=None,
                 refuse=()):
        self.output = b""  # everything written to the terminal
        self.stdout = b""  # stdout, when it is a pipe
        self.stderr = b""
        self.status = None  # exit code, or minus the signal that ended the process
        self.rusage = None
        self.screen = Screen(cols, rows)
        self.screen.bce = bool(term) and has_bce(term)
        self.mono = bool(term) and not has_colours(term)
        self.stream = Stream(self.screen)
        self.master = self.slave = None
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": term,
                       "LC_ALL": locale}
        environment.update(env or {})
        environment = {k: v for k, v in environment.items() if v is not None}
        argv = [program or QORVAMEL] + list(args)
        if refuse:
            argv = [REFUSE] + list(refuse) + ["--"] + argv
        if user is not None:
            argv = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + argv

        if pty:
            self.master, self.slave = os.openpty()
            fcntl.ioctl(self.master, termios.TIOCSWINSZ, winsize(rows, cols))
            self.modes_before = termios.tcgetattr(self.slave)
            stdin = self.slave
            out = self.slave if stdout == "pty" else subprocess.PIPE
        else:
            stdin, out = subprocess.DEVNULL, subprocess.PIPE
        slave = self.slave

        def become_child():
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            for limit, value in (limits or {}).items():
                resource.setrlimit(limit, (value, value))
            if slave is not None:
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            argv, stdin=stdin, stdout=out, stderr=subprocess.PIPE, env=environment, cwd=cwd,
            start_new_session=True, preexec_fn=become_child)
        self.readers = {self.process.stderr.fileno(): "stderr"}
        if self.process.stdout:
            self.readers[self.process.stdout.fileno()] = "stdout"
        if self.master is not None:
            self.readers[self.master] = "output"

    # Reading -------------------------------------------------------------------------------

    def pump(self, timeout):
        """Takes what the program has written, waiting up to timeout seconds for something."""
        ready, _, _ = select.select(list(self.readers), [], [], timeout)
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if not data:
                del self.readers[fd]
                continue
            name = self.readers[fd]
            setattr(self, name, getattr(self, name) + data)
            if name == "output":
                self.stream.feed(data)
        return bool(ready)

    def wait_for(self, condition, what="the expected screen", deadline=DEADLINE):
        """Polls until condition() holds; fails, showing the screen, when the deadline passes."""
        end = time.monotonic() + deadline
        while not condition():
            # A run found ended here gets one more look at the condition before it fails.
            ended = self.status is not None
            if not ended:
                self.reap()
            if time.monotonic() > end or (ended and not self.pump(0)):
                raise AssertionError(f"waited in vain for {what}; status {self.status}\n"
                                     + self.show() + f"\nstderr: {self.stderr!r}")
            self.pump(0.02)

    def wait_text(self, text, row=None):
        """Waits until text is on the screen (on row, 1-based, if given)."""
        rows = lambda: [self.row(row)] if row else self.rows()
        self.wait_for(lambda: any(text in r for r in rows()), repr(text))

    def rows(self):
        return self.screen.display

    def row(self, n):
        return self.screen.display[n - 1]

    def colours(self, n, columns=80):
        return screen_colours(self.screen, n, columns)

    def looks(self, n, columns=80):
        """Row n's colours as colours(n) gives them; on a terminal without colours, what stands
        in for them, per cell: r for reverse video (a background other than black), b for bold
        (a bright foreground), - for neither."""
        if not self.mono:
            return self.colours(n, columns)
        cells = self.screen.buffer[n - 1]
        return "".join(("r" if cells[x].reverse else "-") + ("b" if cells[x].bold else "-")
                       for x in range(columns))

    def show(self):
        return "\n".join(f"{n + 1:2}|{r}|" for n, r in enumerate(self.rows()))

    # Driving -------------------------------------------------------------------------------

    def keys(self, data):
        os.write(self.master, data)

    def resize(self, rows, cols, emulated=True):
        """Resizes the pty; the kernel sends the program SIGWINCH. emulated=False leaves pyte's
        screen as it is (for sizes too large to emulate)."""
        if emulated:
            self.screen.resize(rows, cols)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, winsize(rows, cols))

    def hang_up(self):
        """Closes the terminal's master side, as when a terminal window is closed."""
        del self.readers[self.master]
        os.close(self.master)
        self.master = None

    def close_stdout(self):
        """Closes the reading end of the stdout pipe, as a pipeline's reader that has gone."""
        del self.readers[self.process.stdout.fileno()]
        self.process.stdout.close()

    def signal(self, sig):
        os.kill(self.process.pid, sig)

    def reap(self, block=False):
        pid, status, usage = os.wait4(self.process.pid, 0 if block else os.WNOHANG)
        if pid:
            self.status, self.rusage = os.waitstatus_to_exitcode(status), usage
            self.process.returncode = self.status

    def kill(self):
        if self.status is None:
            self.process.send_signal(signal.SIGKILL)
            self.reap(block=True)

    def wait_exit(self, deadline=DEADLINE):
        """Waits for the program to end, taking all it wrote; returns its status."""
        end = time.monotonic() + deadline
        while self.status is None:
            self.reap()
            if self.status is None and time.monotonic() > end:
                self.kill()
                raise AssertionError("the program did not end in time\n" + self.show())
            self.pump(0.02)
        while self.readers and self.pump(0.05):
            pass
        return self.status

    def said(self):
        """What was written once the terminal was given back: the bytes after the last escape
        sequence (all of them when there was none)."""
        if self.slave is None or self.process.stdout:
            return self.stdout
        last = None
        for last in re.finditer(rb"\x1b(\[[0-?]*[ -/]*[@-~]|[()][0-9A-Za-z]|[=>78c])", self.output):
            pass
        # The restore may end with a carriage return, which leaves nothing on the screen.
        return self.output[last.end():].lstrip(b"\r") if last else self.output

    def close(self):
        self.kill()
        for stream in (self.process.stdout, self.process.stderr):
            if stream:
                stream.close()
        for fd in (self.master, self.slave):
            if fd is not None:
                os.close(fd)
        self.master = self.slave = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


RESETS = {b"", b"0", b"10", b"39", b"49"}


def terminal_faults(run):
    """The ways the run left the terminal other than it found it; empty when fully restored."""
    faults = []
    if run.slave is not None and termios.tcgetattr(run.slave) != run.modes_before:
        faults.append("terminal modes differ from before the run")
    private = {}
    for params, state in re.findall(rb"\x1b\[\?([0-9;]*)([hl])", run.output):
        for mode in params.split(b";"):
            private[int(mode or 0)] = state
    for mode in (1049, 1047, 47):
        if private.get(mode) == b"h":
            faults.append(f"alternate screen (?{mode}) left on")
    if private.get(25) == b"l":
        faults.append("cursor left hidden")
    regions = re.findall(rb"\x1b\[([0-9;]*)r", run.output)
    if regions and regions[-1] not in (b"", b"1;%d" % run.screen.lines, b"0;0"):
        faults.append(f"scrolling left limited to rows {regions[-1].decode()}")
    if private.get(1) == b"h":
        faults.append("cursor keys left in application mode")
    keypad = re.findall(rb"\x1b([=>])", run.output)
    if keypad and keypad[-1] == b"=":
        faults.append("keypad left in application mode")
    rendition = re.findall(rb"\x1b\[([0-9;:]*)m", run.output)
    if rendition and not set(rendition[-1].split(b";")) <= RESETS:
        faults.append(f"colours left set (last SGR {rendition[-1]!r})")
    return faults


class E2ETest(unittest.TestCase):
    """Base for the suites: checks the binaries are there, and the shared assertions."""

    @classmethod
    def setUpClass(cls):
        for name, path in (("QORVAMEL", QORVAMEL), ("SCREEN_DUMP", SCREEN_DUMP)):
            if not os.access(path, os.X_OK):
                raise unittest.SkipTest(f"set {name} to the built program (ctest does)")

    def start(self, args, **options):
        run = Run(args, **options)
        self.addCleanup(run.close)
        return run

    def assertTerminalRestored(self, run):
        self.assertEqual(terminal_faults(run), [], run.output[-400:])

    def wait_screen(self, run, expected):
        """Waits until the pty shows expected: its rows of text, then as many rows of colours (on
        a terminal without colours, what stands in for them), as screen_dump gives them."""
        rows = len(expected) // 2
        columns = len(expected[rows]) // 2
        if run.mono:
            expected = expected[:rows] + [mono_looks(row) for row in expected[rows:]]
        shown = lambda: run.rows() + [run.looks(n, columns) for n in range(1, rows + 1)]
        try:
            run.wait_for(lambda: shown() == expected, "the scripted screen")
        except AssertionError:
            self.assertEqual(shown(), expected)  # shows the difference
            raise


def screen_dump(args, keys=(), ascii=False, cwd=None, size=None):
    """The screen the scripted console shows for args and keys, in a window of size (cols, rows)
    at first, 80x25 unless given: its text rows, then its colour rows. A key "window=COLSxROWS"
    is the window taking that size."""
    command = ([SCREEN_DUMP] + (["--ascii"] if ascii else [])
               + (["--size", "%dx%d" % size] if size else []) + list(args) + ["--"] + list(keys))
    out = subprocess.run(command, capture_output=True, check=True, cwd=cwd).stdout
    return out.decode("utf-8").split("\n")[:-1]


def mono_looks(colours):
    """A row of colours (fg and bg per cell) as Run.looks shows it without colours."""
    return "".join(("r" if colours[x + 1] != "0" else "-") + ("b" if int(colours[x], 16) > 7
                                                             else "-")
                   for x in range(0, len(colours), 2))


def infocmp(term, cache={}):
    if term not in cache:
        cache[term] = subprocess.run(["infocmp", "-1", term], capture_output=True,
                                     text=True).stdout
    return cache[term]


def has_bce(term):
    """Whether term's erase paints the background colour (and so does scrolling)."""
    return "\tbce," in infocmp(term)


def has_colours(term):
    return "\tcolors#" in infocmp(term) or not infocmp(term)


def terminfo_keys(term):
    """The key strings terminfo gives term, by capability name (khome, kcuu1, ...)."""
    listing = subprocess.run(["infocmp", "-1", term], capture_output=True, text=True,
                             check=True).stdout
    keys = {}
    for line in listing.splitlines():
        match = re.match(r"\s+(k\w+)=(.*),$", line)
        if match:
            keys[match.group(1)] = terminfo_string(match.group(2))
    return keys


def terminfo_string(text):
    """Decodes a terminfo string: \\E, ^X, \\\\ and octal escapes."""
    out, i = bytearray(), 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n in "Ee":
                out.append(27)
            elif n.isdigit():
                out.append(int(text[i + 1:i + 4], 8))
                i += 2
            else:
                out += {"n": b"\n", "r": b"\r", "t": b"\t", "s": b" "}.get(n, n.encode())
            i += 2
        elif c == "^" and i + 1 < len(text):
            out.append(ord(text[i + 1]) & 0x1F)
            i += 2
        else:
            out += c.encode()
            i += 1
    return bytes(out)


def crlf_lines(lines):
    """A text file of lines, each ended by CR LF (the tool's line end)."""
    return b"".join((l if isinstance(l, bytes) else l.encode()) + b"\r\n" for l in lines)


def numbered(count):
    """A text of count numbered lines, easy to recognise on the screen."""
    return crlf_lines(f"Line {n:05} of the numbered text" for n in range(1, count + 1))


def is_root():
    return os.geteuid() == 0
