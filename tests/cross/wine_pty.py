"""Runs a Windows console program under wine on a pty, 80x25 unless --size says otherwise: wine
gives a program a console only on a terminal, and the program's screen is read through a terminal
emulator (pyte).

Usage: wine_pty.py run EXE [ARG...]
           runs EXE to its end, at most 300 s; its status is this one's.
       wine_pty.py page [--size=COLSxROWS] [--codepage N] TEXT TOP EXE [ARG...]
           EXE calls scroll on the unit of TEXT (code page N, 437 unless given; lines ended by
           CR LF), and must come to show the page whose top row is line TOP within 60 s, in the
           DOS colours, and then wait for a key. The keys come from EXE itself, through the
           console's input.
       wine_pty.py rows [--end] ROW=TEXT... -- EXE [ARG...]
           EXE must come to show each row ROW as TEXT (trailing blanks aside) within 60 s, a span
           of TEXT in {braces} yellow on blue and one in [brackets] black on cyan (a link and
           the link selected: the rest of such a row white on blue), and then wait for a key;
           with --end, end within 60 s with status 0, showing them. The keys come from EXE
           itself, as for page.
       wine_pty.py notice EXE [ARG...]
           EXE calls scroll in a window of 79x25, and must say that the window is too small;
           Esc typed on the terminal must then end it, with status 0.
Wine hands a program the keys typed on its terminal; the programs of page and rows put theirs
into the console's input themselves, so that each screen is the one its keys make.
"""

import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

import pyte

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import glyph  # noqa: E402

ROWS, COLUMNS = 25, 80
BAR = "Commands: \u2191 \u2193 PgUp PgDn Home End Esc"
NOTICE = "Make the window at least 80 x 5"
LINK, SELECTED = ("brown", "blue"), ("black", "cyan")  # pyte names a bright colour as its dim one

def start(command, columns=COLUMNS, rows=ROWS):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        os.environ["TERM"] = "xterm-256color"
        os.execvp("wine", ["wine", *command])
    return pid, fd


def read(fd, stream, seconds):
    """Feeds what the program writes in the next seconds to stream; False once it has ended."""
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        if select.select([fd], [], [], left)[0]:
            try:
                data = os.read(fd, 65536)
            except OSError:  # the program has ended and closed the terminal
                return False
            if not data:
                return False
            stream.feed(data)
    return True


def run(command):
    pid, fd = start(command)
    stream = pyte.ByteStream(pyte.Screen(COLUMNS, ROWS))
    deadline = time.monotonic() + 300
    while read(fd, stream, 1) and time.monotonic() < deadline:
        pass
    if time.monotonic() >= deadline:
        os.kill(pid, signal.SIGKILL)
        print(f"{' '.join(command)} did not end within 300 s")
    return os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])


def page_faults(screen, lines, top):
    """What the screen shows wrong of scroll's page from line top, or [] when it shows it all."""
    faults = []
    rows = screen.lines
    expected = {1: "On-line help for YOUR PROGRAM", rows: BAR}
    for number, line in enumerate(lines[top - 1 : top + rows - 3], start=2):
        expected[number] = line.rstrip()
    for number, text in expected.items():
        shown = screen.display[number - 1].rstrip()
        bar = number in (1, rows)  # a bar holds its words among others
        if (text not in shown) if bar else (shown != text):
            faults.append(f"row {number} shows {shown!r}, not {text!r}")
    colours = {1: ("black", "white"), 2: ("white", "blue"), rows: ("black", "white")}
    for number, (fg, bg) in colours.items():
        for column in (1, screen.columns - 1):  # the bars and the text rows the window's width
            cell = screen.buffer[number - 1][column]
            if (cell.fg, cell.bg) != (fg, bg):
                faults.append(f"row {number}, column {column + 1} is {cell.fg} on {cell.bg}, "
                              f"not {fg} on {bg}")
    return faults


def unmarked(marked):
    """The text of a row of rows, and the colours its marks give, by column from 0."""
    text, colours, colour = "", {}, None
    for char in marked:
        if char in "{[":
            colour = LINK if char == "{" else SELECTED
        elif char in "}]":
            colour = None
        else:
            if colour:
                colours[len(text)] = colour
            text += char
    return text, colours


def row_faults(screen, rows):
    """What the screen shows wrong of rows, each a number and its marked text; [] for nothing."""
    faults = []
    for number, marked in rows.items():
        text, colours = unmarked(marked)
        shown = screen.display[number - 1].rstrip()
        if shown != text:
            faults.append(f"row {number} shows {shown!r}, not {text!r}")
        for column in range(screen.columns) if colours else ():
            cell = screen.buffer[number - 1][column]
            fg, bg = colours.get(column, ("white", "blue"))
            if (cell.fg, cell.bg) != (fg, bg):
                faults.append(f"row {number}, column {column + 1} is {cell.fg} on {cell.bg}, "
                              f"not {fg} on {bg}")
    return faults


def shows(command, faults, what, end=False, columns=COLUMNS, rows=ROWS):
    """Runs command until its screen shows no faults (a function of the screen) and still shows
    none a second later, waiting for a key; or with end, until it ends, with status 0 and no
    faults."""
    pid, fd = start(command, columns, rows)
    screen = pyte.Screen(columns, rows)
    stream = pyte.ByteStream(screen)
    deadline = time.monotonic() + 60
    running = True
    while running and time.monotonic() < deadline:
        running = read(fd, stream, 0.5)
        if running and not end and not faults(screen):
            running = read(fd, stream, 1)  # it must still be there, waiting for a key
            if running and not faults(screen):
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                return 0
    if running:
        os.kill(pid, signal.SIGKILL)
    status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
    if end and not running and status == 0 and not faults(screen):
        return 0
    print(f"{' '.join(command)} {what if running else f'ended ({status})'}:")
    print("\n".join(faults(screen)))
    print("\n".join(row.rstrip() for row in screen.display))
    return 1


def page(text_path, code_page, top, command, columns=COLUMNS, rows=ROWS):
    with open(text_path, "rb") as text:
        lines = ["".join(glyph(b, code_page) for b in line) for line in text.read().split(b"\r\n")]
    return shows(command, lambda screen: page_faults(screen, lines, top),
                 f"did not show the page from line {top}", columns=columns, rows=rows)


def notice(command):
    pid, fd = start(command, COLUMNS - 1, ROWS)
    screen = pyte.Screen(COLUMNS - 1, ROWS)
    stream = pyte.ByteStream(screen)
    deadline = time.monotonic() + 60
    while NOTICE not in screen.display[0] and time.monotonic() < deadline:
        if not read(fd, stream, 0.5):
            break
    said = NOTICE in screen.display[0]
    if said:
        # Wine's console takes a lone ESC from its terminal for the start of a sequence: two
        # make the Esc key.
        os.write(fd, b"\x1b\x1b")
        deadline = time.monotonic() + 60
        while read(fd, stream, 0.5) and time.monotonic() < deadline:
            pass
    else:
        print(f"{' '.join(command)} did not say the window is too small:")
        print("\n".join(row.rstrip() for row in screen.display))
    if time.monotonic() >= deadline:
        os.kill(pid, signal.SIGKILL)
        print(f"{' '.join(command)} did not end on Esc")
    status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
    return status if said else 1


if __name__ == "__main__":
    if sys.argv[1:2] == ["run"] and len(sys.argv) >= 3:
        sys.exit(run(sys.argv[2:]))
    if sys.argv[1:2] == ["page"]:
        args, size, code_page = sys.argv[2:], (COLUMNS, ROWS), "437"
        if args[:1] and args[0].startswith("--size="):
            size = tuple(int(n) for n in args.pop(0)[7:].split("x"))
        if args[:1] == ["--codepage"] and len(args) >= 2:
            args, code_page = args[2:], args[1]
        if len(args) >= 3:
            sys.exit(page(args[0], code_page, int(args[1]), args[2:], *size))
    if sys.argv[1:2] == ["rows"] and "--" in sys.argv[2:-1]:
        split, ends = sys.argv.index("--"), sys.argv[2:3] == ["--end"]
        marked = {int(row): text
                  for row, text in (arg.split("=", 1) for arg in sys.argv[2 + ends:split])}
        sys.exit(shows(sys.argv[split + 1:], lambda screen: row_faults(screen, marked),
                       "did not end" if ends else "did not show the rows", end=ends))
    if sys.argv[1:2] == ["notice"] and len(sys.argv) >= 3:
        sys.exit(notice(sys.argv[2:]))
    sys.exit(__doc__)
