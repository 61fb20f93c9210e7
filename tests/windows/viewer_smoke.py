"""qorvamel.exe's viewer under wine on an 80x25 pty, as an input smoke test: wine's console
passes the frames through but counts escape bytes as columns, so its screens are not compared;
its key events arrive as a Windows console gives them.

Usage: viewer_smoke.py EXE TEXT STATUS SAID KEYS...
    runs EXE TEXT in the current directory, types each of KEYS (Python escapes) in turn, and
    checks that it ends with STATUS, having said SAID once the console was handed back.
"""

import fcntl
import os
import re
import pty
import select
import struct
import sys
import termios
import time


def main():
    exe, text, status, said = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    keys = [key.encode().decode("unicode_escape").encode("latin-1") for key in sys.argv[5:]]
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.environ["TERM"] = "xterm-256color"
        os.execvp("wine", ["wine", exe, text])
    shown = bytearray()

    def read_until(done, seconds):
        deadline = time.monotonic() + seconds
        while not done() and time.monotonic() < deadline:
            if select.select([fd], [], [], 0.1)[0]:
                try:
                    shown.extend(os.read(fd, 65536))
                except OSError:  # the program has ended and closed the terminal
                    return

    # The first frame: the end of the bottom bar (wine breaks its rows elsewhere).
    read_until(lambda: b"End Esc" in shown, 60)
    if b"End Esc" not in shown:
        sys.exit(f"FAIL: no first frame within 60 s: {bytes(shown[-200:])!r}")
    for key in keys:
        os.write(fd, key)
        time.sleep(0.5)
    ended = None
    deadline = time.monotonic() + 30
    while ended is None and time.monotonic() < deadline:
        read_until(lambda: False, 0.2)
        done, wait_status = os.waitpid(pid, os.WNOHANG)
        if done:
            ended = os.waitstatus_to_exitcode(wait_status)
    if ended is None:
        os.kill(pid, 9)
        sys.exit("FAIL: the viewer did not end within 30 s of the keys")
    if ended != status:
        sys.exit(f"FAIL: status {ended}, not {status}")
    # Wine draws its console's own screen on the pty: the cursor hidden and shown round each
    # character, blanks as cursor moves, rows broken where it counts 80 bytes. What is said is
    # looked for with neither sequences nor blanks.
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\s", b"", bytes(shown[-2000:]))
    if re.sub(r"\s", "", said).encode() not in text:
        sys.exit(f"FAIL: {said!r} was not said at the end: {text[-300:]!r}")


main()
