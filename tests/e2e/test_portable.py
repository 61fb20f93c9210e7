"""The portable unit on Linux: units written by qorvamel --unit --portable, compiled with fpc -Mtp,
their scroll run in a pty and every screen, cell and colour of the window compared with the model
of the unit's scroll (dos_model screen) after each key and each new window size; the pager keys
and the search; what the terminal is sent and left with; linhas into the program's Output."""

import fcntl
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from harness import (DEADLINE, KEYS, QORVAMEL, XTERM_KEYS, E2ETest, Run, crlf_lines, dos_colour,
                     glyph, numbered, terminal_faults, terminfo_keys)

DOS_MODEL = os.environ.get("DOS_MODEL", "")


def prose(count):
    """count lines of 40 to 76 characters, each told apart by its number."""
    words = "the help text of a program shown a page at a time in the window".split()
    lines = []
    for n in range(1, count + 1):
        line = f"{n:04}"
        while len(line) < 40 + n * 7 % 37:
            line += " " + words[(n + len(line)) % len(words)]
        lines.append(line[:76])
    return crlf_lines(lines)


def search_text():
    """100 numbered lines; a needle on lines 3, 40 and 90 and a café on line 60, the é in code page
    437 (byte 0x82)."""
    lines = [b"Line %05d of the text to search" % n for n in range(1, 101)]
    for n in (3, 40, 90):
        lines[n - 1] += b", and a NEEDLE in it"
    lines[59] = b"Line 00060: the caf\x82 on the corner"
    return crlf_lines(lines)


# The texts: name and content.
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
    "search": search_text(),
    "prose": prose(1000),
    "russian": "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440\n\u2554\u2550\u2557 \u0401\u043b\u043a\u0430 "
               "\u2116 5\n".encode() * 12,
}
# The texts stored in a code page other than 437, and the page.
PAGES = {"russian": "866"}

# Programs of each text's unit: scroll; every line through linhas, to standard output or into a
# file by Assign(Output, ...); scroll with a SIGTERM handler of the program's own, which it
# raises once scroll has returned.
PROGRAMS = {
    "show": "uses helptext; begin cursoroff; scroll end.",
    "printhelp": "uses helptext; var n: integer; begin for n := 0 to lines + 1 do linhas(n) end.",
    "tofile": "uses helptext; var n: integer; begin Assign(Output, 'lines.txt'); Rewrite(Output);"
              " for n := 1 to lines do linhas(n); Close(Output) end.",
    "own": "{$mode objfpc} uses baseunix, helptext; var act: sigactionrec; ran: boolean = false;"
           " procedure own(sig: longint; info: psiginfo; context: psigcontext); cdecl;"
           " begin ran := true end;"
           " begin fillchar(act, sizeof(act), 0); act.sa_handler := @own;"
           " fpSigAction(SIGTERM, @act, nil); scroll; fpKill(fpGetPid, SIGTERM);"
           " if ran then writeln('own handler') end.",
}

# Programs that set the unit's words and colours before scroll, built for one text each: "words"
# in the unit's code page 866, as the program's source holds them; "set" takes them from its
# environment, HELP_ and the field's name: a word after a leading "|", a colour as a number.
OWN = {
    ("russian", "words"): "uses helptext; begin helpwords.commands := 'Команды:';"
                          " helpwords.toosmall := 'Окно мало'; helpcolors.text := $07;"
                          " scroll end.".encode("cp866"),
    ("search", "set"): b"""uses dos, helptext;
function said(const name, was : string) : string;
begin
if getenv('HELP_' + name) = '' then said := was else said := copy(getenv('HELP_' + name), 2, 255);
end;
function shade(const name : string; was : byte) : byte;
var value, fault : integer;
begin
val(getenv('HELP_' + name), value, fault);
if fault = 0 then shade := value else shade := was;
end;
begin
helpwords.helpfor := said('HELPFOR', helpwords.helpfor);
helpwords.commands := said('COMMANDS', helpwords.commands);
helpwords.find := said('FIND', helpwords.find);
helpwords.notfound := said('NOTFOUND', helpwords.notfound);
helpcolors.text := shade('TEXT', helpcolors.text);
helpcolors.bars := shade('BARS', helpcolors.bars);
helpcolors.accent := shade('ACCENT', helpcolors.accent);
helpcolors.match := shade('MATCH', helpcolors.match);
scroll
end.""",
}

# The keys the command bar names after its word, and the columns it may take: from 2 to 73, a
# blank before the indicator.
BAR_KEYS = " \u2191 \u2193 PgUp PgDn Home End Esc"
BAR_ROOM = 72


def command_bar(model_row, word):
    """Row 25 of the model with the command bar's word in place of Commands:."""
    return " " + (word + BAR_KEYS)[:BAR_ROOM].ljust(BAR_ROOM) + model_row[1 + BAR_ROOM:]


def top_bar(helpfor):
    """Row 1, its text and its colours, with helpfor before the title, both cut at column 80."""
    shown = helpfor[:56]
    title = " YOUR PROGRAM"[:56 - len(shown)]
    rest = 56 - len(shown) - len(title)
    return " " * 24 + shown + title + " " * rest, "07" * (24 + len(shown)) + "47" * len(title) + "07" * rest


def recoloured(screen, colours):
    """A model's screen in other colours: each cell's default colours (text F1, bars 07, accent
    47, match 03) as colours maps them."""
    rows = len(screen) // 2
    return screen[:rows] + ["".join(colours.get(row[x:x + 2], row[x:x + 2])
                                    for x in range(0, len(row), 2)) for row in screen[rows:]]


MOVES = ["pgdn", "down", "end", "up", "pgup", "home", "pgdn", "down", "down", "pgup"]
PAGER = ["space", "j", "f", "k", "b", "G", "g", ">", "<", "end", "up", "pgup", "home"]


def sequences(term, application=False):
    """The bytes term sends for the six movement keys; xterm's cursor keys in normal mode, unless
    application is set, where they are what terminfo gives."""
    if term.startswith("xterm") and not application:
        return XTERM_KEYS
    keys = terminfo_keys(term)
    names = {"up": "kcuu1", "down": "kcud1", "pgup": "kpp", "pgdn": "knp", "home": "khome",
             "end": "kend"}
    return {key: keys[name] for key, name in names.items()}


def size_of(word):
    """(cols, rows) for a word of a new window size ("100x40"), else None."""
    cols, x, rows = word.partition("x")
    return (int(cols), int(rows)) if x and cols.isdigit() and rows.isdigit() else None


def model_word(word):
    """A key word as the model takes it: typed text ("=TEXT") its code page 437 bytes, a new size
    window=COLSxROWS."""
    if word.startswith("="):
        return word[1:].encode("cp437")
    return b"window=" + word.encode() if size_of(word) else word.encode()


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
            subprocess.run([QORVAMEL, "--unit", "--portable", "--quiet"] + page
                           + ["text.txt", "helptext"], cwd=folder, check=True)
            for program, source in PROGRAMS.items():
                with open(os.path.join(folder, program + ".pas"), "w") as f:
                    f.write(source + "\n")
                built = subprocess.run(["fpc", "-Mtp", program + ".pas"], cwd=folder,
                                       capture_output=True, text=True)
                if built.returncode:
                    raise AssertionError(f"{name}/{program} does not compile:\n{built.stdout}")
        for (name, program), source in OWN.items():
            folder = os.path.join(cls.work, name)
            with open(os.path.join(folder, program + ".pas"), "wb") as f:
                f.write(source + b"\n")
            built = subprocess.run(["fpc", "-Mtp", program + ".pas"], cwd=folder,
                                   capture_output=True, text=True)
            if built.returncode:
                raise AssertionError(f"{name}/{program} does not compile:\n{built.stdout}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def text(self, name):
        return os.path.join(self.work, name, "text.txt")

    def model(self, name, words, cols=80, rows=25):
        """The unit's screen for the text in a window of cols x rows, after the key words, at the
        size they leave: the rows of text, then the rows of colours."""
        page = [b"--codepage", PAGES[name].encode()] if name in PAGES else []
        args = [DOS_MODEL.encode(), b"screen", b"--portable", b"--size", b"%dx%d" % (cols, rows)]
        out = subprocess.run(args + page + [self.text(name).encode()]
                             + [model_word(word) for word in words], capture_output=True,
                             check=True).stdout
        for word in words:
            rows = (size_of(word) or (cols, rows))[1]
        return out.decode().split("\n")[:2 * rows]

    def show(self, name, program="show", scrolls=True, **options):
        """Starts a program of the text's unit in a pty; nothing answers what it might ask. For
        a program whose scroll starts at once, waits until the terminal is raw (scroll's first
        byte, hiding the cursor, comes after it): a key typed before would meet the line
        discipline, which turns its Enter into a line feed."""
        run = self.start([], program=os.path.join(self.work, name, program), **options)
        if scrolls:
            run.wait_for(lambda: b"\x1b[?25l" in run.output, "scroll's start")
        return run

    def shown(self, run):
        """The whole window as the model gives a screen."""
        screen = run.screen
        colours = ["".join(dos_colour(cell.fg, cell.bold) + dos_colour(cell.bg, False)
                           for cell in (screen.buffer[y][x] for x in range(screen.columns)))
                   for y in range(screen.lines)]
        return run.rows() + colours

    def wait_model(self, run, want, what):
        try:
            run.wait_for(lambda: self.shown(run) == want, what)
        except AssertionError:
            self.assertEqual(self.shown(run), want, what)
            raise

    def leave(self, run, key=b"\x1b"):
        """Esc alone (or q): the program ends at once, the screen cleared, the terminal as it was
        and the cursor shown."""
        run.keys(key)
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(terminal_faults(run), [], run.output[-300:])
        self.assertEqual([row.strip() for row in run.rows()], [""] * run.screen.lines)
        self.assertEqual(run.stderr, b"")

    def press(self, run, word, keys):
        size = size_of(word)
        if size:
            run.resize(size[1], size[0])
        elif word.startswith("="):
            run.keys(word[1:].encode())
        elif word.startswith("U+"):
            run.keys(chr(int(word[2:], 16)).encode())
        else:
            run.keys(keys.get(word) or KEYS.get(word) or word.encode())

    def walk(self, name, words, keys=XTERM_KEYS, cols=80, rows=25, leave=b"\x1b", **options):
        """Runs the show in a window of cols x rows, compares the first screen and the screen
        after each word: a key, typed text or a new window size."""
        run = self.show(name, rows=rows, cols=cols, **options)
        self.wait_model(run, self.model(name, [], cols, rows), "the first screen")
        for n, word in enumerate(words):
            self.press(run, word, keys)
            self.wait_model(run, self.model(name, words[:n + 1], cols, rows),
                            f"the screen after {words[:n + 1]}")
        self.leave(run, leave)

    def test_every_screen_matches_the_model_with_each_terminals_keys(self):
        terminals = [("xterm-256color", False), ("xterm-256color", True), ("linux", False),
                     ("rxvt-unicode", False), ("screen-256color", False), ("tmux-256color", False)]
        for term, application in terminals:
            with self.subTest(term=term, application=application):
                self.walk("hundred", MOVES, sequences(term, application), term=term)

    def test_any_window_from_80x5_with_the_pager_keys(self):
        for cols, rows in ((80, 24), (100, 40), (132, 50), (80, 5), (80, 25)):
            for term in ("xterm-256color", "tmux-256color"):
                with self.subTest(cols=cols, rows=rows, term=term):
                    self.walk("hundred", PAGER, cols=cols, rows=rows, term=term,
                              leave=b"q" if rows % 2 else b"Q")

    def test_a_new_size_keeps_the_top_line_within_the_last_page(self):
        self.walk("hundred", ["pgdn", "pgdn", "100x40", "end", "80x24", "80x5", "end", "80x25",
                              "home", "132x50", "pgdn"])

    def test_the_indicator_in_extended_precision(self):
        # With the top line 7 and 31 of 100 lines, doubles give 28 and 53; the model 29 and 52.
        self.walk("hundred", ["down"] * 6 + ["pgdn"] + ["down"] * 7)

    def test_texts_the_dos_screen_rules_act_on(self):
        for name in ("controls", "high", "full_rows", "utf8", "short"):
            for term in ("xterm-256color", "linux"):
                with self.subTest(name, term=term):
                    self.walk(name, ["down", "end", "home"], sequences(term), term=term)

    def test_search(self):
        # Hits from the line after the top one, then after the last match, past the end once;
        # either case, accents too; a miss; the question given up, emptied and left empty.
        words = ["/", "=needle", "enter", "n", "n", "n", "/", "=CAF\u00c9", "enter", "/",
                 "=nowhere", "enter", "down", "n", "home", "/", "=abc", "backspace", "ctrlu", "=line 0",
                 "esc", "/", "enter", "/", "=00100", "enter", "up", "/", "=of the", "enter",
                 # A character the code page lacks shows as the stand-in and is found nowhere; a
                 # glyph at a control code is typed as that byte.
                 "/", "=caf", "U+20AC", "enter", "/", "U+2191", "=x", "enter"]
        for cols, rows in ((80, 25), (100, 40), (80, 5)):
            with self.subTest(cols=cols, rows=rows):
                self.walk("search", words, cols=cols, rows=rows)

    def test_a_new_size_while_the_question_is_asked(self):
        self.walk("search", ["/", "=need", "100x40", "=le", "enter", "80x24", "n", "/", "=x",
                             "80x25", "esc"])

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

    def test_the_programs_words_and_colours_in_code_page_866(self):
        """Команды: on the command bar and the text rows grey, as the program set them before
        scroll, as xterm and tmux are sent them; the size notice in its words."""
        for term in ("xterm-256color", "tmux-256color"):
            with self.subTest(term=term):
                run = self.show("russian", program="words", term=term)
                for n, keys in enumerate(([], ["end"])):
                    want = recoloured(self.model("russian", keys), {"F1": "70"})
                    want[24] = command_bar(want[24], "Команды:")
                    if keys:
                        run.keys(sequences(term)[keys[0]])
                    self.wait_model(run, want, f"the screen after {keys}")
                    if not keys:
                        self.assertEqual(run.rows()[1].rstrip(), "Привет мир")
                self.leave(run)
        run = self.show("russian", program="words", cols=79)
        run.wait_text("Окно мало", row=1)
        self.leave(run)

    def test_the_bars_take_longer_words_within_the_row(self):
        """A word longer or shorter than the English one moves what follows it; the command bar
        stops before the indicator, the title bar at column 80, the question leaves room for
        the cursor (its typed text cut) and the note of a miss stays on the row."""
        needle = ["/", "=" + "z" * 20]
        cases = [
            ("a shorter command word", {"COMMANDS": "Keys:"}, [], {25: "Keys:"}),
            ("a command word that takes the bar's room", {"COMMANDS": "K" * 48}, [], {25: "K" * 48}),
            ("a command word of 60", {"COMMANDS": "K" * 60}, ["end"], {25: "K" * 60}),
            ("a shorter helpfor", {"HELPFOR": "Help on"}, [], {1: "Help on"}),
            ("a helpfor of 60", {"HELPFOR": "H" * 60}, [], {1: "H" * 60}),
            ("a find word of 60", {"FIND": "F" * 60}, needle, {25: "F" * 60 + " " + "z" * 13}),
            ("no find word, a note of 60", {"FIND": "", "NOTFOUND": "N" * 60}, needle + ["enter"],
             {25: "N" * 60 + " " + "z" * 18}),
        ]
        for label, words, keys, rows in cases:
            with self.subTest(label):
                run = self.show("search", program="set",
                                env={"HELP_" + field: "|" + word for field, word in words.items()})
                for key in keys:
                    self.press(run, key, XTERM_KEYS)
                want = self.model("search", keys)
                for row, shown in rows.items():
                    if row == 1:
                        want[0], want[25] = top_bar(shown)
                    elif "COMMANDS" in words:
                        want[24] = command_bar(want[24], shown)
                    else:
                        want[24] = shown.ljust(80)
                self.wait_model(run, want, f"the screen after {keys}")
                if keys[-1:] != ["enter"] and "/" in keys:
                    run.keys(b"\x1b")  # the question given up
                    self.wait_model(run, self.model("search", keys + ["esc"]), "the question left")
                self.leave(run)

    def test_any_palette_keeps_the_text_and_the_match_readable(self):
        """Every colour drawn without the blink bit, a foreground that is its background taken
        at the other end of the scale, a match in the text's colours shown reversed: the
        monochrome palette, one all black and one of each fault."""
        palettes = [
            ("monochrome", {"TEXT": 0x07, "BARS": 0x70, "ACCENT": 0x7F, "MATCH": 0x07},
             {"F1": "70", "07": "07", "47": "F7", "03": "07"}),
            ("all black", {"TEXT": 0, "BARS": 0, "ACCENT": 0, "MATCH": 0},
             {"F1": "70", "07": "70", "47": "70", "03": "07"}),
            ("blink bits, a colour on itself, the match as the text",
             {"TEXT": 0x9F, "BARS": 0xF7, "ACCENT": 0x44, "MATCH": 0x1F},
             {"F1": "F1", "07": "07", "47": "34", "03": "17"}),
        ]
        keys = ["/", "=needle", "enter"]
        for label, palette, colours in palettes:
            with self.subTest(label):
                run = self.show("search", program="set",
                                env={"HELP_" + field: str(value) for field, value in palette.items()})
                self.wait_model(run, recoloured(self.model("search", []), colours), "the first screen")
                for key in keys:
                    self.press(run, key, XTERM_KEYS)
                self.wait_model(run, recoloured(self.model("search", keys), colours),
                                "the screen with the match")
                self.leave(run)

    def test_keys_with_modifiers_count_and_other_sequences_do_nothing(self):
        ignored = [b"\x1b[M !!", b"\x1b[<0;10;5M", b"\x1bOP", b"\x1b[15~", b"\x1b[[A", b"\x1bx",
                   b"\x1b[?1;2c", b"\x1b[12;40R", b"\x1b[2~", b"\x1b[C", b"u", b"\x00"]
        # Esc followed in the same read by a printable byte, Tab, Enter or Backspace: Alt and
        # that key.
        ignored += [b"\x1b.", b"\x1b ", b"\x1b\r", b"\x1b\x7f", b"\x1bq", b"\x1b\t"]
        # Control strings (OSC, DCS), ended by BEL or ESC \, and sequences longer than the
        # unit's key buffer of 64 bytes.
        ignored += [b"\x1b]0;x\x07", b"\x1b]11;rgb:0000/0000/0000\x1b\\", b"\x1bP1$r0m\x1b\\",
                    b"\x1b]2;" + b"a title " * 30 + b"\x07", b"\x1bP" + b"q#0;2;0;0;0" * 20 + b"\x1b\\",
                    b"\x1b[" + b"1;" * 60 + b"m", b"\x1b[?" + b"9" * 200 + b"c"]
        # Modifiers, rxvt's forms (Alt first; a and b for its Shift and Ctrl arrows).
        moves = [("down", b"\x1b[1;5B"), ("pgdn", b"\x1b[6;2~"), ("up", b"\x1b\x1b[A"),
                 ("end", b"\x1b[8^"), ("home", b"\x1bO5H"), ("down", b"\x1b[b"),
                 ("down", b"\x1bOb"), ("up", b"\x1b[a"), ("pgdn", b"\x1b[6$"), ("up", b"\x1bOa")]
        run = self.show("hundred")
        self.wait_model(run, self.model("hundred", []), "the first screen")
        done = []
        for move, sequence in moves:
            done.append(move)
            run.keys(b"".join(ignored) + sequence)
            self.wait_model(run, self.model("hundred", done), f"the screen after {sequence!r}")
        self.leave(run)

    def test_escdelay_lets_a_lone_esc_wait_for_the_rest_of_its_sequence(self):
        for delay, leaves in ((None, True), ("5000", False)):
            with self.subTest(ESCDELAY=delay):
                run = self.show("hundred", env={"ESCDELAY": delay})
                self.wait_model(run, self.model("hundred", []), "the first screen")
                run.keys(b"\x1b")
                run.wait_for(lambda: self.unread(run) == 0, "the Esc read alone")
                if leaves:
                    self.assertEqual(run.wait_exit(), 0)
                    continue
                run.keys(b"[B")
                self.wait_model(run, self.model("hundred", ["down"]), "the Esc and [B as Down")
                self.leave(run, b"q")  # a lone Esc would wait as long

    def unread(self, run):
        """How many bytes typed on the terminal the program has not read yet."""
        return struct.unpack("i", fcntl.ioctl(run.slave, termios.FIONREAD, b"\0" * 4))[0]

    def test_a_smaller_window_gets_a_word_until_it_is_large_enough(self):
        for cols, rows in ((79, 25), (80, 4)):
            with self.subTest(cols=cols, rows=rows):
                run = self.show("hundred", rows=rows, cols=cols)
                run.wait_text("the window at least 80 x 5", row=1)
                run.keys(XTERM_KEYS["pgdn"] + b"xq")  # only Esc acts meanwhile
                run.wait_for(lambda: self.unread(run) == 0, "the keys read while it is small")
                run.resize(24, 80)
                self.wait_model(run, self.model("hundred", [], 80, 24), "the screen at 80x24")
                run.keys(XTERM_KEYS["end"])
                self.wait_model(run, self.model("hundred", ["end"], 80, 24), "after End")
                run.resize(rows, cols)
                run.wait_text("the window at least 80 x 5", row=1)
                self.leave(run)

    def test_the_terminal_is_asked_nothing_and_sent_ascii_alone_outside_utf8(self):
        for locale, utf8 in (("C.UTF-8", True), ("de_DE.utf8@euro", True), ("C", False),
                             ("POSIX", False), ("en_US.ISO-8859-1", False)):
            with self.subTest(locale=locale):
                run = self.show("high", locale=locale)
                run.wait_text("On-line help for YOUR PROGRAM", row=1)
                run.wait_text("100 %", row=25)
                self.leave(run)
                self.assertNotIn(b"\x1b[6n", run.output)
                self.assertNotIn(b"\x1b[c", run.output)
                high = [byte for byte in run.output if byte >= 0x80]
                self.assertEqual(bool(high), utf8, bytes(high[:20]))

    def test_a_signal_puts_the_terminal_back_and_ends_the_program_by_it(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name):
                run = self.show("hundred", program="own")
                self.wait_model(run, self.model("hundred", []), "the first screen")
                run.keys(XTERM_KEYS["pgdn"])
                self.wait_model(run, self.model("hundred", ["pgdn"]), "the screen after PgDn")
                run.signal(sig)
                self.assertEqual(run.wait_exit(), -sig)
                self.assertEqual(terminal_faults(run), [], run.output[-300:])
                self.assertEqual([row.strip() for row in run.rows()], [""] * 25)
        # Once scroll has returned, the program's own handler is back.
        run = self.show("hundred", program="own")
        self.wait_model(run, self.model("hundred", []), "the first screen")
        run.keys(b"\x1b")
        self.assertEqual(run.wait_exit(), 0)
        self.assertIn(b"own handler", run.output)

    def test_bytes_per_down_and_pgdn_are_the_rows_that_come_in(self):
        """Each Down and PgDn sends the rows that come in (where the terminal paints an erase, only
        their text), each after CR LF, and the indicator's digits that change, reached through a
        saved cursor, and nothing more: on xterm no more than less sends for its j and f. The
        figures also go to the log; `make bench` measures them in its own pty."""
        with open(self.text("prose"), "rb") as f:
            lines = f.read().split(b"\r\n")
        # Save the cursor, address the indicator, set its colours, restore the cursor.
        reach = len(b"\x1b7" b"\x1b[25;75H" b"\x1b[0;31;47m" b"\x1b8")
        for term, bce in (("xterm-256color", True), ("tmux-256color", False)):
            run = self.show("prose", term=term)
            said = {}
            for key, step in (("down", 1), ("pgdn", 23)):
                run.keys(XTERM_KEYS["home"])
                self.wait_model(run, self.model("prose", []), "the first page")
                before, floor = len(run.output), 0
                for n in range(1, 21):
                    indicator = run.row(25)[74:77]
                    run.keys(XTERM_KEYS[key])
                    self.wait_model(run, self.model("prose", [key] * n), f"{key} {n} times")
                    floor += sum((len(row) if bce else 80) + 2
                                 for row in lines[n * step + 23 - step:n * step + 23])
                    changed = [i for i in range(3) if indicator[i] != run.row(25)[74 + i]]
                    if changed:
                        floor += reach + changed[-1] - changed[0] + 1
                said[key] = (len(run.output) - before) / 20
                self.assertLessEqual(said[key], floor / 20, f"{term}, {key}")
            print(f"\nportable unit on {term}: {said['down']:.1f} bytes per Down, "
                  f"{said['pgdn']:.1f} per PgDn", end=" ", flush=True)
            self.leave(run)
            if bce:
                less = self.less_bytes(lines)
                if less:
                    print(f"(less: {less['down']:.1f} and {less['pgdn']:.1f})", end=" ")
                    self.assertLessEqual(said["down"], less["down"])
                    self.assertLessEqual(said["pgdn"], less["pgdn"])

    def less_bytes(self, lines):
        """What less sends per j and per f on the prose, with g before each run; None where less
        is not installed."""
        if not os.access("/usr/bin/less", os.X_OK):
            return None
        run = self.start([self.text("prose")], program="/usr/bin/less",
                         env={"LESS": "", "LESSHISTFILE": "-"})
        shows = lambda n: (lambda: run.row(1).startswith(lines[n - 1].decode())
                           and run.row(25).startswith(":"))
        said = {}
        for key, step in ((b"j", 1), (b"f", 24)):
            run.keys(b"g")
            run.wait_for(shows(1), "less at its first line")
            before = len(run.output)
            for n in range(1, 21):
                run.keys(key)
                run.wait_for(shows(1 + n * step), f"less after {key} {n} times")
            said["down" if key == b"j" else "pgdn"] = (len(run.output) - before) / 20
        run.keys(b"q")
        run.wait_exit()
        return said

    def test_linhas_writes_the_stored_lines_as_utf8_into_the_programs_output(self):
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
                folder = os.path.join(self.work, name)
                subprocess.run([os.path.join(folder, "tofile")], cwd=folder, check=True)
                with open(os.path.join(folder, "lines.txt"), "rb") as f:
                    self.assertEqual(f.read(), want, "Assign(Output, ...)")
                # On a terminal, as the terminal's own line ends make them.
                run = self.show(name, program="printhelp", scrolls=False)
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual(run.output, want.replace(b"\n", b"\r\n"))


if __name__ == "__main__":
    unittest.main()
