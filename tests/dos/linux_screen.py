"""The screen DOS showed, held to the one Linux shows: runs PROGRAM (the same unit's Linux build)
with its arguments in an 80x25 pty, types the keys as xterm sends them once its top bar shows,
waits until its screen is DUMP's first screen (the 4,000 bytes of video memory DOS wrote once
scroll had every key), cell for cell, then presses Esc and waits for the program to say what
OUT's first line says.

Usage: linux_screen.py PROGRAM ARGUMENTS DUMP OUT KEY..., ARGUMENTS one word (split at commas),
each KEY as dos_model job takes it: a named key or a word typed."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import KEYS, Run, glyph  # noqa: E402


def dos_rows(dump):
    """The rows of a DOS screen: each row's text and its colours as Run.colours spells them."""
    rows = []
    for y in range(25):
        cells = dump[y * 160:(y + 1) * 160]
        text = "".join(glyph(cells[x]) for x in range(0, 160, 2))
        colours = "".join("%X%X" % (cells[x] & 15, cells[x] >> 4) for x in range(1, 160, 2))
        rows.append((text, colours))
    return rows


def main(program, arguments, dump, out, *keys):
    with open(dump, "rb") as f:
        expected = dos_rows(f.read()[:4000])
    with open(out, encoding="ascii") as f:
        said = f.readline().strip()
    with Run(arguments.split(","), program=program) as run:
        # keys typed before the unit reads the terminal raw would be a cooked line
        run.wait_text("On-line help for", row=1)
        run.keys(b"".join(KEYS.get(key, key.encode()) for key in keys))
        shown = lambda: [(run.row(y + 1), run.colours(y + 1)) for y in range(25)]
        try:
            run.wait_for(lambda: shown() == expected, "the screen DOS showed")
        except AssertionError as fault:
            for y, (dos, linux) in enumerate(zip(expected, shown())):
                if dos != linux:
                    print(f"row {y + 1}: DOS   {dos[0]!r}\n        {dos[1]}\n"
                          f"       Linux {linux[0]!r}\n        {linux[1]}")
            sys.exit(str(fault).splitlines()[0])
        run.keys(b"\x1b")
        run.wait_for(lambda: any(row.strip() == said for row in run.rows()), repr(said))
        status = run.wait_exit()
        if status != 0:
            sys.exit(f"the Linux program ended with status {status}")


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
