"""The portable unit on Linux: units written by qorvamel --unit --portable, compiled with fpc -Mtp,
their scroll run in a pty and every screen, cell and colour compared with the model of the unit's
scroll (dos_model screen) after each key; linhas's UTF-8; larger and smaller windows."""

import fcntl
import os
import shutil
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from harness import (DEADLINE, QORVAMEL, XTERM_KEYS, E2ETest, Run, crlf_lines, numbered,
                     terminal_faults, terminfo_keys)

DOS_MODEL = os.environ.get("DOS_MODEL", "")

# The glyphs of the control codes as the PC screen shows them; 0x00 is a blank, 0x7F a house.
LOW_GLYPHS = (" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a"
              "\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192"
              "\u2190\u221f\u2194\u25b2\u25bc")


def glyph(byte):
    if byte < 0x20:
        return LOW_GLYPHS[byte]
    return "\u2302" if byte == 0x7F else bytes([byte]).decode("cp437")


# The texts: (name, content, whether qorvamel reads it as a Linux text).
FULL = b"#" * 80
TEXTS = {
    "hundred": numbered(100),
    "short": numbered(5),
    "controls": crlf_lines([b"bell\x07 and back\x08space", b"\x00nul \x01\x02\x03\x1b\x7f x",
                            b"before\nafter the line feed", b"at the end\n", b"tab\tstop",
                            b"It's 'quoted'"]),
    "high": crlf_lines([bytes(range(128, 192)), bytes(range(192, 256)),
                        b"\xc9\xcd\xbb \x82t\x82 \x9c \xe1 \xf8"]),
    "full_rows": crlf_lines([FULL] + [b"line %d" % n for n in range(2, 23)] + [FULL, b"after"]),
    "utf8": "Caf\u00e9 cr\u00e8me, \u2554\u2550\u2557 \u2014 it\u2019s\n".encode() * 3,
    "russian": "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440\n\u2554\u2550\u2557 \u0401\u043b\u043a\u0430 "
               "\u2116 5\n".encode() * 12,
}
# The texts stored in a code page other than 437, and the page.
PAGES = {"russian": "866"}

MOVES = ["pgdn", "down", "end", "up", "pgup", "home", "pgdn", "down", "down", "pgup"]


def sequences(term, application=False):
    """The bytes term sends for the six movement keys; xterm's cursor keys in normal mode, unless
    application is set, where they are what terminfo gives."""
    if term.startswith("xterm") and not application:
        return XTERM_KEYS
    keys = terminfo_keys(term)
    names = {"up": "kcuu1", "down": "kcud1", "pgup": "kpp", "pgdn": "knp", "home": "khome",
             "end": "kend"}
    return {key: keys[name] for key, name in names.items()}


class PortableUnit(E2ETest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if not os.access(DOS_MODEL, os.X_OK):
            raise unittest.SkipTest("set DOS_MODEL to the built model (ctest does)")
        if not shutil.which("fpc"):
            raise unittest.SkipTest("fpc is not installed")
        cls.work = tempfile.mkdtemp(prefix="qorvamel-portable-")
        for name, content in TEXTS.items():
            folder = os.path.join(cls.work, name)
            os.mkdir(folder)
            with open(os.path.join(folder, "text.txt"), "wb") as f:
                f.write(content)
            page = ["--codepage", PAGES[name]] if name in PAGES else []
            subprocess.run([QORVAMEL, "--unit", "--portable"] + page + ["text.txt", "helptext"],
                           cwd=folder, check=True)
            programs = {"show": "uses helptext; begin cursoroff; scroll end.",
                        "printhelp": "uses helptext; var n: integer;"
                                     " begin for n := 0 to lines + 1 do linhas(n) end."}
            for program, source in programs.items():
                with open(os.path.join(folder, program + ".pas"), "w") as f:
                    f.write(source + "\n")
                built = subprocess.run(["fpc", "-Mtp", program + ".pas"], cwd=folder,
                                       capture_output=True, text=True)
                if built.returncode:
                    raise AssertionError(f"{name}/{program} does not compile:\n{built.stdout}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def text(self, name):
        return os.path.join(self.work, name, "text.txt")

    def model(self, name, keys):
        """The unit's screen for the text after keys: 25 rows of text, 25 rows of colours."""
        page = ["--codepage", PAGES[name]] if name in PAGES else []
        out = subprocess.run([DOS_MODEL, "screen"] + page + [self.text(name)] + list(keys),
                             capture_output=True, check=True).stdout
        return out.decode().split("\n")[:50]

    def show(self, name, **options):
        """Starts the text's show in a pty that answers crt's question for the cursor position."""
        run = self.start([], program=os.path.join(self.work, name, "show"), **options)
        run.screen.write_process_input = lambda data: os.write(run.master, data.encode())
        return run

    def shown(self, run):
        """The top left 80x25 of the pty as the model gives a screen."""
        return ([row[:80] for row in run.rows()[:25]]
                + [run.colours(n) for n in range(1, 26)])

    def wait_model(self, run, want, what):
        try:
            run.wait_for(lambda: self.shown(run) == want, what)
        except AssertionError:
            self.assertEqual(self.shown(run), want, what)
            raise

    def leave(self, run):
        """Esc alone: the program ends at once, the screen cleared, the terminal as it was and
        the cursor shown."""
        run.keys(b"\x1b")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(terminal_faults(run), [], run.output[-300:])
        self.assertEqual([row.strip() for row in run.rows()], [""] * run.screen.lines)
        self.assertEqual(run.stderr, b"")

    def walk(self, name, keys, moves, **options):
        """Runs the show, compares the first screen and the screen after each move."""
        run = self.show(name, **options)
        self.wait_model(run, self.model(name, []), "the first screen")
        for n in range(len(moves)):
            run.keys(keys[moves[n]])
            self.wait_model(run, self.model(name, moves[:n + 1]), f"the screen after {moves[:n + 1]}")
        self.leave(run)
        return run

    def test_every_screen_matches_the_model_with_each_terminals_keys(self):
        terminals = [("xterm-256color", False), ("xterm-256color", True), ("linux", False),
                     ("rxvt-unicode", False), ("screen-256color", False), ("tmux-256color", False)]
        for term, application in terminals:
            with self.subTest(term=term, application=application):
                self.walk("hundred", sequences(term, application), MOVES, term=term)

    def test_the_indicator_in_extended_precision(self):
        # With the top line 7 and 31 of 100 lines, doubles give 28 and 53; the model 29 and 52.
        self.walk("hundred", XTERM_KEYS, ["down"] * 6 + ["pgdn"] + ["down"] * 7)

    def test_texts_the_dos_screen_rules_act_on(self):
        for name in ("controls", "high", "full_rows", "utf8", "short"):
            for term in ("xterm-256color", "linux"):
                with self.subTest(name, term=term):
                    self.walk(name, sequences(term), ["down", "end", "home"], term=term)

    def test_a_unit_in_code_page_866_shows_its_glyphs(self):
        """Every screen is the model's, Привет мир on row 2, as xterm and tmux are sent it; linhas
        writes the lines as the text wrote them."""
        for term in ("xterm-256color", "tmux-256color"):
            with self.subTest(term=term):
                run = self.show("russian", term=term)
                self.wait_model(run, self.model("russian", []), "the first screen")
                self.assertEqual(run.rows()[1].rstrip(), "Привет мир")
                for n, move in enumerate(["down", "end", "home"]):
                    run.keys(sequences(term)[move])
                    self.wait_model(run, self.model("russian", ["down", "end", "home"][:n + 1]),
                                    f"the screen after {move}")
                self.leave(run)
        # linhas writes the text back as it was written, in UTF-8.
        run = Run([], program=os.path.join(self.work, "russian", "printhelp"), pty=False)
        self.addCleanup(run.close)
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(run.stdout, TEXTS["russian"])

    @unittest.skipUnless(shutil.which("tmux"), "needs tmux")
    def test_a_unit_in_code_page_866_in_tmux(self):
        """tmux itself shows the model's first screen, Привет мир on row 2, and Esc leaves it."""
        server = f"qorvamel-portable-{os.getpid()}"
        tmux = ["tmux", "-L", server, "-f", "/dev/null"]
        env = dict(os.environ, LC_ALL="C.UTF-8")
        self.addCleanup(subprocess.run, tmux + ["kill-server"], capture_output=True, env=env)
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25",
                               "-c", os.path.join(self.work, "russian"), "-e", "TERM=tmux-256color",
                               "./show; echo LEFT; exec sleep 60"], check=True, env=env)

        def pane():
            return [row.rstrip() for row in subprocess.run(
                tmux + ["capture-pane", "-p"], capture_output=True, text=True,
                env=env).stdout.split("\n")[:25]]

        def wait_pane(want, what):
            end = time.monotonic() + DEADLINE
            while not want(pane()):
                self.assertLess(time.monotonic(), end, f"{what}; tmux shows:\n" +
                                "\n".join(pane()))
                time.sleep(0.02)

        first = [row.rstrip() for row in self.model("russian", [])[:25]]
        wait_pane(lambda rows: rows == first, "the model's first screen")
        self.assertEqual(pane()[1], "Привет мир")
        subprocess.run(tmux + ["send-keys", "Escape"], check=True, env=env)
        wait_pane(lambda rows: "LEFT" in rows, "the end of the show")

    def test_keys_with_modifiers_count_and_other_sequences_do_nothing(self):
        ignored = [b"\x1b[M !!", b"\x1b[<0;10;5M", b"\x1bOP", b"\x1b[15~", b"\x1b[[A", b"\x1bx",
                   b"\x1b[?1;2c", b"\x1b[12;40R", b"\x1b[2~", b"\x1b[C", b"u", b"\x00"]
        # Control strings (OSC, DCS), ended by BEL or ESC \, and sequences longer than the
        # unit's key buffer of 64 bytes.
        ignored += [b"\x1b]0;x\x07", b"\x1b]11;rgb:0000/0000/0000\x1b\\", b"\x1bP1$r0m\x1b\\",
                    b"\x1b]2;" + b"a title " * 30 + b"\x07", b"\x1bP" + b"q#0;2;0;0;0" * 20 + b"\x1b\\",
                    b"\x1b[" + b"1;" * 60 + b"m", b"\x1b[?" + b"9" * 200 + b"c"]
        moves = [("down", b"\x1b[1;5B"), ("pgdn", b"\x1b[6;2~"), ("up", b"\x1b\x1b[A"),
                 ("end", b"\x1b[8^"), ("home", b"\x1bO5H")]
        run = self.show("hundred")
        self.wait_model(run, self.model("hundred", []), "the first screen")
        done = []
        for move, sequence in moves:
            done.append(move)
            run.keys(b"".join(ignored) + sequence)
            self.wait_model(run, self.model("hundred", done), f"the screen after {sequence!r}")
        self.leave(run)

    def test_a_larger_window_shows_the_screen_at_its_top_left(self):
        run = self.show("hundred", rows=30, cols=100)
        self.wait_model(run, self.model("hundred", []), "the first screen")
        self.assertEqual([row[80:] for row in run.rows()[:25]], [" " * 20] * 25)
        self.assertEqual(run.rows()[25:], [" " * 100] * 5)
        run.keys(XTERM_KEYS["pgdn"])
        self.wait_model(run, self.model("hundred", ["pgdn"]), "the screen after PgDn")
        self.leave(run)

    def test_a_smaller_window_gets_a_word_until_it_is_large_enough(self):
        run = self.show("hundred", rows=24, cols=80)
        run.wait_text("needs a window of 80 x 25", row=1)
        run.keys(XTERM_KEYS["pgdn"] + b"x")  # only Esc acts meanwhile
        unread = lambda: struct.unpack("i", fcntl.ioctl(run.slave, termios.FIONREAD, b"\0" * 4))[0]
        run.wait_for(lambda: unread() == 0, "the keys read while the window is small")
        run.resize(25, 80)
        self.wait_model(run, self.model("hundred", []), "the screen once the window is 80x25")
        run.keys(XTERM_KEYS["end"])
        self.wait_model(run, self.model("hundred", ["end"]), "the screen after End")
        run.resize(25, 79)
        run.wait_text("needs a window of 80 x 25", row=1)
        self.leave(run)

    def test_linhas_writes_the_stored_lines_as_utf8(self):
        for name in ("controls", "high"):
            with self.subTest(name):
                with open(self.text(name), "rb") as f:
                    lines = f.read().split(b"\r\n")[:-1]
                # The bytes the DOS screen acts on (bell, backspace, line feed) stay as they are.
                want = "".join("".join(chr(b) if b in (7, 8, 10) else glyph(b) for b in line)
                               + "\n" for line in lines).encode()
                run = Run([], program=os.path.join(self.work, name, "printhelp"), pty=False)
                self.addCleanup(run.close)
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual(run.stdout, want)


if __name__ == "__main__":
    unittest.main()
