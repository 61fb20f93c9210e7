"""Runs a Windows console program under wine on an 80x25 pty: wine gives a program a console only
on a terminal, and the program's screen is read through a terminal emulator (pyte).

Usage: wine_pty.py run EXE [ARG...]
           runs EXE to its end, at most 300 s; its status is this one's.
       wine_pty.py page [--codepage N] TEXT TOP EXE [ARG...]
           EXE calls scroll on the unit of TEXT (code page N, 437 unless given; lines ended by
           CR LF), and must come to show the page whose top row is line TOP within 60 s, in the
           DOS colours, and then wait for a key. The keys come from EXE itself, through the console's input: wine
           hands the terminal's to a program only when it waits in a read, and crt's ReadKey
           polls.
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

ROWS, COLUMNS = 25, 80


def start(command):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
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
    expected = {1: "On-line help for YOUR PROGRAM", ROWS: "PgUp PgDn Home End Esc"}
    for number, line in enumerate(lines[top - 1 : top + ROWS - 3], start=2):
        expected[number] = line.rstrip()
    for number, text in expected.items():
        shown = screen.display[number - 1].rstrip()
        bar = number in (1, ROWS)  # a bar holds its words among others
        if (text not in shown) if bar else (shown != text):
            faults.append(f"row {number} shows {shown!r}, not {text!r}")
    colours = {1: ("black", "white"), 2: ("white", "blue"), ROWS: ("black", "white")}
    for number, (fg, bg) in colours.items():
        cell = screen.buffer[number - 1][1]
        if (cell.fg, cell.bg) != (fg, bg):
            faults.append(f"row {number} is {cell.fg} on {cell.bg}, not {fg} on {bg}")
    return faults


def page(text_path, code_page, top, command):
    with open(text_path, "rb") as text:
        lines = [line.decode("cp" + code_page) for line in text.read().split(b"\r\n")]
    pid, fd = start(command)
    screen = pyte.Screen(COLUMNS, ROWS)
    stream = pyte.ByteStream(screen)
    deadline = time.monotonic() + 60
    running = True
    while running and time.monotonic() < deadline:
        running = read(fd, stream, 0.5)
        if running and not page_faults(screen, lines, top):
            running = read(fd, stream, 1)  # it must still be there, waiting for a key
            if running and not page_faults(screen, lines, top):
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                return 0
    if running:
        os.kill(pid, signal.SIGKILL)
    status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
    what = f"did not show the page from line {top}" if running else f"ended ({status})"
    print(f"{' '.join(command)} {what}:")
    print("\n".join(page_faults(screen, lines, top)))
    print("\n".join(row.rstrip() for row in screen.display))
    return 1


if __name__ == "__main__":
    if sys.argv[1:2] == ["run"] and len(sys.argv) >= 3:
        sys.exit(run(sys.argv[2:]))
    args, code_page = sys.argv[2:], "437"
    if args[:1] == ["--codepage"] and len(args) >= 2:
        args, code_page = args[2:], args[1]
    if sys.argv[1:2] == ["page"] and len(args) >= 3:
        sys.exit(page(args[0], code_page, int(args[1]), args[2:]))
    sys.exit(__doc__)
