"""The real program in a real pty: the driver's reports, the viewer's screens, the conversion."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import (QORVAMEL, SCREEN_DUMP, TERMINALS, XTERM_KEYS, E2ETest, Screen, Stream,
                     numbered, screen_colours, screen_dump)

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                      "qorvamel.txt")
HELP = numbered(30)
DOS_CODE = b", DOS code: -p writes the portable unit"


class TempDirTest(E2ETest):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qorvamel-e2e-")
        self.addCleanup(shutil.rmtree, self.dir)

    def put(self, name, content):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(content)

    def get(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def names(self):
        return sorted(os.listdir(self.dir))

    def scripted(self, args, keys):
        """The screen the scripted console shows for the same files, arguments and keys, and the
        directory it ran in (a copy of ours), which holds what it wrote."""
        scratch = tempfile.mkdtemp(prefix="qorvamel-e2e-scripted-")
        self.addCleanup(shutil.rmtree, scratch)
        for name in self.names():
            shutil.copy(os.path.join(self.dir, name), scratch)
        return screen_dump(args, keys, cwd=scratch), scratch


class DriverTest(TempDirTest):
    def test_reports_printed_without_touching_the_terminal(self):
        self.put("HELP.TXT", HELP)
        cases = [
            ("usage, stdout a pipe", [], "pipe", 0, b"\nUSAGE: qorvamel <filein> [fileout]\n"),
            ("usage, stdout the pty", [], "pty", 0, b"\r\nUSAGE: qorvamel <filein> [fileout]\r\n"),
            ("missing file, stdout a pipe", ["nothere.txt"], "pipe", 0,
             b"nothere.txt not found!\n"),
            ("missing file, stdout the pty", ["nothere.txt"], "pty", 0,
             b"nothere.txt not found!\r\n"),
            ("wildcard matching a file: the probe passes, the open fails", ["HEL?.TXT"], "pty", 2,
             b"Runtime error 002 at 0001:0001.\r\n"),
        ]
        for label, args, stdout, status, said in cases:
            with self.subTest(label):
                run = self.start(args, cwd=self.dir, stdout=stdout)
                self.assertEqual(run.wait_exit(), status)
                self.assertEqual(run.said(), said)
                words = b"qorvamel: cannot open HEL?.TXT: No such file or directory\n"
                self.assertEqual(run.stderr, words if status else b"")
                if stdout == "pipe":
                    self.assertEqual(run.output, b"", "nothing may reach the terminal")
                else:
                    self.assertEqual(run.output, said, "nothing but the report may be written")
                self.assertTerminalRestored(run)
                self.assertEqual(self.names(), ["HELP.TXT"])


class ViewerTest(E2ETest):
    def test_screens_equal_the_scripted_console(self):
        """The sample text's first screen and the screens after each key, text and colours, on
        every kind of terminal."""
        for term in TERMINALS:
            run = self.start([SAMPLE], term=term)
            pressed = []
            for key in ["", "pgdn", "down", "down", "end", "up", "pgup", "pgdn", "home"]:
                with self.subTest(term=term, key=key or "first screen", after=len(pressed)):
                    if key:
                        pressed.append(key)
                        run.keys(XTERM_KEYS[key])
                    self.wait_screen(run, screen_dump([SAMPLE], pressed))
            run.keys(b"\x1b")
            self.assertEqual(run.wait_exit(), 0)
            self.assertEqual(run.said(), b"")
            self.assertTerminalRestored(run)


class TopicsTest(E2ETest):
    """A short text with topics: a link followed with Tab and Enter, Back to the same place,
    the keys between topics as the terminal sends them; every screen equals the scripted
    console's."""

    TOPICS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "menu_topics.txt")
    # What is typed, the scripted console's word for it, and the topic's title on row 2 after.
    STEPS = [(b"\t", "tab", "MENU"), (b"\t", "tab", "MENU"), (b"\r", "enter", "The keys"),
             (b"\x1b[Z", "shifttab", "The keys"), (b"\r", "enter", "Files"),
             (b"\x7f", "backspace", "The keys"), (b"\x08", "backspace", "MENU"),
             (b"\x1b[6;5~", "ctrlpgdn", "Starting MENU"), (b"\x1bOP", "f1", "MENU"),
             (b"\x1b[1;3P", "altf1", "Starting MENU"), (b"\x1b[5;5~", "ctrlpgup", "MENU"),
             (b"\x1b[11~", "f1", "MENU")]

    def test_links_and_back_as_the_scripted_console(self):
        for term in ["xterm-256color", "linux"]:
            with self.subTest(term=term):
                args = ["--topics", self.TOPICS]
                run = self.start(args, term=term)
                self.wait_screen(run, screen_dump(args))
                pressed = []
                for data, key, title in self.STEPS:
                    with self.subTest(term=term, after=pressed + [key]):
                        run.keys(data)
                        pressed.append(key)
                        self.wait_screen(run, screen_dump(args, pressed))
                        self.assertTrue(run.row(2).startswith(title), run.row(2))
                run.keys(b"\x1b")
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual((run.said(), run.stderr), (b"", b""))
                self.assertTerminalRestored(run)


class WindowTest(E2ETest):
    """Windows of other sizes than 80x25, the pager's letters, a search (hits in either case,
    one that wraps past the end, a miss) and a resize: every screen equals the scripted
    console's in the same window, text and colours."""

    # What is typed, and the scripted console's words for it.
    STEPS = [(XTERM_KEYS["pgdn"], ["pgdn"]), (b"j", ["j"]), (b" ", ["space"]), (b"b", ["b"]),
             (b"G", ["G"]), (b"g", ["g"]),
             (b"/DOSBOX\r", ["/DOSBOX", "enter"]),  # line 50: "DOSBox"
             (b"/printhelp\r", ["/printhelp", "enter"]),  # lines 71 to 75
             (b"nnnnn", ["nnnnn"]),  # the fifth n wraps past the end, back to line 71
             (b"/zzz\r", ["/zzz", "enter"]), (b"k", ["k"])]
    # Each size, the size it is resized to, and the terminal.
    SIZES = [((80, 24), (100, 40), "xterm-256color"), ((100, 40), (80, 5), "xterm-256color"),
             ((132, 50), (80, 24), "xterm-256color"), ((80, 5), (132, 50), "xterm-256color"),
             ((100, 40), (132, 50), "tmux-256color")]

    def test_windows_of_other_sizes(self):
        for size, resized, term in self.SIZES:
            with self.subTest(size="%dx%d" % size, term=term):
                run = self.start([SAMPLE], cols=size[0], rows=size[1], term=term)
                pressed = []
                self.wait_screen(run, screen_dump([SAMPLE], size=size))
                for data, words in self.STEPS + [(None, ["window=%dx%d" % resized]),
                                                 (b"<", ["<"]), (b"f", ["f"])]:
                    if data is None:
                        run.resize(resized[1], resized[0])
                    else:
                        run.keys(data)
                    pressed += words
                    self.wait_screen(run, screen_dump([SAMPLE], pressed, size=size))
                run.keys(b"q")
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual((run.said(), run.stderr), (b"", b""))
                self.assertTerminalRestored(run)


class CodePageTest(TempDirTest):
    def test_the_viewer_draws_the_code_pages_glyphs(self):
        """A text stored in code page 866 shows in Cyrillic, and so does a unit name typed on row
        25; in a locale without UTF-8 its letters stand in as Latin ones."""
        self.put("RU.TXT", "Привет мир\nЁлка ╔═╗ №5\n".encode())
        args = ["-p", "-c", "866", "RU.TXT"]
        for locale, ascii, row2, row3 in [("C.UTF-8", False, "Привет мир", "Ёлка ╔═╗ №5"),
                                          ("C", True, "Privet mir", "Elka +=+ N5")]:
            with self.subTest(locale):
                run = self.start(args, locale=locale, cwd=self.dir)
                self.wait_screen(run, screen_dump(args, ascii=ascii, cwd=self.dir))
                self.assertEqual((run.row(2).rstrip(), run.row(3).rstrip()), (row2, row3))
                if not ascii:
                    run.keys(b"U" + "Мой".encode())
                    self.wait_screen(run, screen_dump(args, ["U", "Мой"], cwd=self.dir))
                    self.assertIn("Мой", run.row(25))
                run.keys(b"\x1b")
                self.assertEqual(run.wait_exit(), 0)
                self.assertTerminalRestored(run)
        self.assertEqual(self.names(), ["RU.TXT"])


class VtConsoleTest(TempDirTest):
    def test_frames_on_a_vt_console_show_the_scripted_screens(self):
        """The frames a console that speaks the VT sequences itself is sent (the Windows console,
        whose capabilities are fixed), shown one after another by a terminal emulator, leave the
        scripted console's screen after each run of keys: text, scrolls and colours."""
        self.put("BYTES.TXT", bytes(b for b in range(256) if b not in (13, 26)) + b"\r\n" +
                 numbered(40))
        texts = [SAMPLE, os.path.join(self.dir, "BYTES.TXT")]
        runs = [[], ["pgdn"], ["pgdn", "down", "down"], ["end", "up", "pgup"], ["end", "home"],
                ["down", "U"]]
        for text in texts:
            for keys in runs:
                with self.subTest(text=os.path.basename(text), keys=keys):
                    sent = subprocess.run([SCREEN_DUMP, "--vt-frames", text, "--"] + keys,
                                          capture_output=True, check=True, cwd=self.dir).stdout
                    screen = Screen(80, 25)
                    screen.bce = True
                    Stream(screen).feed(sent)
                    shown = screen.display + [screen_colours(screen, n) for n in range(1, 26)]
                    self.assertEqual(shown, screen_dump([text], keys, cwd=self.dir))


class ConversionTest(TempDirTest):
    def convert(self, args, steps, unit, left, said, term="xterm-256color"):
        """Runs the tool on HELP.TXT and types steps, each a key string with the scripted keys
        that stand for it; every screen up to the last step must equal the scripted console's.
        The run must end with status 0 leaving exactly the files in left, and unit as the
        scripted console leaves it."""
        run = self.start(args, cwd=self.dir, term=term)
        pressed = []
        for n, (data, scripted) in enumerate([(b"", [])] + steps):
            if n > 0:
                run.keys(data)
                pressed += scripted
            if n < len(steps):
                self.wait_screen(run, self.scripted(args, pressed)[0])
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(run.said(), said)
        self.assertTerminalRestored(run)
        self.assertEqual(self.names(), sorted(left))
        _, scratch = self.scripted(args, pressed)
        with open(os.path.join(scratch, unit), "rb") as f:
            self.assertEqual(self.get(unit), f.read())

    def test_the_unit_is_written_as_the_scripted_console_writes_it(self):
        cases = [
            ("two arguments: no question", ["HELP.TXT", "MYHELP"], [(b"U", ["U"])], "MYHELP.pas"),
            ("typed name", ["HELP.TXT"], [(b"u", ["u"]), (b"MINE", ["MINE"]), (b"\r", ["enter"])],
             "MINE.pas"),
            ("default name on Enter", ["HELP.TXT"], [(b"U", ["U"]), (b"\r", ["enter"])],
             "HELP.pas"),
        ]
        for label, args, steps, unit in cases:
            with self.subTest(label):
                for name in self.names():
                    os.remove(os.path.join(self.dir, name))
                self.put("HELP.TXT", HELP)
                said = b"qorvamel: wrote %s (30 lines, unit %s%s)\r\n" % (
                    unit.encode(), unit[:-4].encode(), DOS_CODE)
                self.convert(args, steps, unit, ["HELP.TXT", unit], said)
                row4 = self.get(unit).split(b"\r\n")[3]
                self.assertEqual(row4, b"UNIT " + unit[:-4].encode() + b";")

    def test_the_questions_on_every_terminal(self):
        """Row 25 asks for the name, takes its edits, and asks before overwriting, alike on every
        kind of terminal."""
        steps = [(b"U", ["U"]), (b"MINX\x7fE", ["MINX", "\b", "E"]), (b"\r", ["enter"]),
                 (b"y", ["y"])]
        for term in TERMINALS:
            with self.subTest(term):
                self.put("HELP.TXT", HELP)
                self.put("MINE.pas", b"an old unit\r\n")
                said = b"qorvamel: wrote MINE.pas (30 lines, unit MINE%s)\r\n" % DOS_CODE
                self.convert(["HELP.TXT"], steps, "MINE.pas", ["HELP.TXT", "MINE.pas"], said,
                             term=term)

    def test_overwrite_question(self):
        """Only a lower-case y replaces the file; Y and n leave the old one as it was."""
        old = b"an old unit\r\n"
        for answer in [b"y", b"Y", b"n"]:
            with self.subTest(answer=answer):
                self.put("HELP.TXT", HELP)
                self.put("MYHELP.pas", old)
                steps = [(b"U", ["U"]), (answer, [answer.decode()])]
                left = ["HELP.TXT", "MYHELP.pas"]
                said = (b"qorvamel: wrote MYHELP.pas (30 lines, unit MYHELP%s)\r\n" % DOS_CODE
                        if answer == b"y" else b"qorvamel: nothing written\r\n")
                self.convert(["HELP.TXT", "MYHELP"], steps, "MYHELP.pas", left, said)
                self.assertEqual(self.get("MYHELP.pas") == old, answer != b"y")

    def test_empty_text_writes_nothing(self):
        self.put("EMPTY.TXT", b"")
        run = self.start(["EMPTY.TXT", "EMPTY"], cwd=self.dir)
        self.wait_screen(run, self.scripted(["EMPTY.TXT"], [])[0])
        run.keys(b"U")
        self.assertEqual(run.wait_exit(), 0)
        self.assertRegex(run.said(), rb"^qorvamel: nothing to convert: EMPTY\.TXT[^\r\n]*\r\n$")
        self.assertTerminalRestored(run)
        self.assertEqual(self.names(), ["EMPTY.TXT"])


class CommandLineTest(TempDirTest):
    """Runs with no terminal at all, as from a Makefile: stdin /dev/null, stdout and stderr pipes."""

    def run_plain(self, args, **options):
        run = self.start(args, cwd=self.dir, pty=False, **options)
        run.wait_exit()
        return run

    def test_help_version_and_mistakes(self):
        cases = [
            ("help", ["--help"], 0, rb"^Usage: qorvamel \[options\] <filein> \[fileout\]\n(.*\n)+$",
             b""),
            ("help, short, before operands", ["-h", "NOTHERE"], 0, rb"^Usage: ", b""),
            ("version", ["-V"], 0, rb"^qorvamel \d+\.\d+\n$", b""),
            ("unknown option", ["-x", "HELP.TXT"], 2, rb"^$",
             b"qorvamel: unknown option '-x' (qorvamel --help lists the options)\n"),
            ("unit with no input", ["--unit"], 2, rb"^$",
             b"qorvamel: --unit needs <filein> (qorvamel --help lists the options)\n"),
            ("no operands: the usage text", ["-d"], 0,
             rb"^\nUSAGE: qorvamel <filein> \[fileout\]\n$", b""),
        ]
        self.put("HELP.TXT", HELP)
        for label, args, status, stdout, stderr in cases:
            with self.subTest(label):
                run = self.run_plain(args)
                self.assertEqual(run.status, status)
                self.assertRegex(run.stdout, stdout)
                self.assertEqual(run.stderr, stderr)
                self.assertEqual(self.names(), ["HELP.TXT"])

    def test_unit_at_once_writes_what_the_viewer_writes(self):
        """Without --title the bytes are those U writes; with it only the title row differs. As U
        does, it says on stderr which unit it wrote where that is the DOS one, and nothing of the
        portable one."""
        self.put("HELP.TXT", HELP)
        _, scratch = self.scripted(["HELP.TXT", "OUT"], ["U"])
        with open(os.path.join(scratch, "OUT.pas"), "rb") as f:
            viewer_unit = f.read()
        titled = viewer_unit.replace(b"write(' YOUR PROGRAM');", b"write(' MY ''PROGRAM''');")
        self.assertNotEqual(titled, viewer_unit)
        _, scratch = self.scripted(["-p", "HELP.TXT", "OUT"], ["U"])
        with open(os.path.join(scratch, "OUT.pas"), "rb") as f:
            portable_unit = f.read()
        _, scratch = self.scripted(["--topics", "HELP.TXT", "OUT"], ["U"])
        with open(os.path.join(scratch, "OUT.pas"), "rb") as f:
            topics_unit = f.read()
        wrote = b"qorvamel: wrote OUT.pas (30 lines, unit OUT%s)\n" % DOS_CODE
        cases = [
            ("plain", ["--unit", "HELP.TXT", "OUT"], viewer_unit, wrote),
            ("title, force", ["-u", "-f", "--title", "MY 'PROGRAM'", "HELP.TXT", "OUT"], titled,
             wrote),
            ("force over an existing unit", ["-uf", "HELP.TXT", "OUT"], viewer_unit, wrote),
            ("portable", ["-ufp", "HELP.TXT", "OUT"], portable_unit, b""),
            ("topics", ["-uf", "--topics", "HELP.TXT", "OUT"], topics_unit, b""),
        ]
        for label, args, unit, said in cases:
            with self.subTest(label):
                run = self.run_plain(args)
                self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", said))
                self.assertEqual(self.get("OUT.pas"), unit)
                self.assertEqual(self.names(), ["HELP.TXT", "OUT.pas"])

    def test_unit_at_once_from_standard_input(self):
        self.put("HELP.TXT", HELP)
        _, scratch = self.scripted(["HELP.TXT", "stdin"], ["U"])
        with open(os.path.join(scratch, "stdin.pas"), "rb") as f:
            unit = f.read()
        cases = [
            ("default name", ["--unit", "-"], "stdin.pas", unit),
            ("named, UTF-8 title", ["-u", "-t", "Caf\u00e9", "-", "stdin"], "stdin.pas",
             unit.replace(b"write(' YOUR PROGRAM');", b"write(' Caf\x82');")),
        ]
        for label, args, name, content in cases:
            with self.subTest(label):
                run = subprocess.run([QORVAMEL] + args, input=HELP, capture_output=True,
                                     cwd=self.dir)
                wrote = b"qorvamel: wrote stdin.pas (30 lines, unit stdin%s)\n" % DOS_CODE
                self.assertEqual((run.returncode, run.stdout, run.stderr), (0, b"", wrote))
                self.assertEqual(self.get(name), content)
                os.remove(os.path.join(self.dir, name))

    def test_unit_at_once_failures(self):
        self.put("HELP.TXT", HELP)
        self.put("OLD.pas", b"old")
        self.put("EMPTY.TXT", b"")
        self.put("LONG.TXT", b"x\r\n" * 32767)
        cases = [
            ("existing unit without --force", ["-u", "HELP.TXT", "OLD"], 1, b"",
             rb"^qorvamel: OLD\.pas exists; --force replaces it\.\n$"),
            ("missing input", ["-u", "NOTHERE.TXT", "X"], 1, b"",
             rb"^qorvamel: NOTHERE\.TXT not found\.\n$"),
            ("empty text", ["-u", "EMPTY.TXT", "X"], 1, b"", rb"^qorvamel: EMPTY\.TXT holds no lines"),
            ("empty standard input", ["-u", "-", "X"], 1, b"",
             rb"^qorvamel: standard input holds no lines"),
            ("over the line limit", ["-u", "LONG.TXT", "X"], 1, b"",
             rb"^qorvamel: LONG\.TXT has more than 32766 lines"),
            ("a name that is no identifier", ["-u", "HELP.TXT", "my-help"], 1, b"",
             rb'^qorvamel: no unit written: "my-help" is no Pascal identifier\.\n$'),
            ("missing directory", ["-u", "HELP.TXT", "nodir/X"], 3,
             b"Runtime error 003 at 0002:0002.\n", rb"^"),
        ]
        for label, args, status, stdout, stderr in cases:
            with self.subTest(label):
                run = self.run_plain(args)
                self.assertEqual(run.status, status)
                self.assertEqual(run.stdout, stdout)
                self.assertRegex(run.stderr, stderr)
                self.assertEqual(self.names(), ["EMPTY.TXT", "HELP.TXT", "LONG.TXT", "OLD.pas"])
                self.assertEqual(self.get("OLD.pas"), b"old")


if __name__ == "__main__":
    unittest.main()
