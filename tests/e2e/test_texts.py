"""Real-looking texts through the real program, with --unit and in the viewer (U) alike: the
lines the unit stores, the notes after the run and the status."""

import os
import re
import shutil
import tempfile
import unicodedata
import unittest

from harness import E2ETest

# A line's row: the DOS unit writes the literal, the portable unit takes it as the line.
ROW = re.compile(rb"^ +\d+ : (?:writeln\((.*)\)|helpline := (.*));\r$", re.M)
TOKEN = re.compile(rb"'((?:[^']|'')*)'|#(\d+)")


def stored_lines(unit):
    """The lines a unit's linhas writes, as bytes: its rows' literals read back."""
    lines = []
    for written, taken in ROW.findall(unit):
        literal = written or taken
        line = b""
        for quoted, code in TOKEN.findall(literal):
            line += bytes([int(code)]) if code else quoted.replace(b"''", b"'")
        lines.append(line)
    return lines


def utf16(text, big_endian):
    return (b"\xfe\xff" + text.encode("utf-16-be")) if big_endian else \
        (b"\xff\xfe" + text.encode("utf-16-le"))


def numbered(count, ends):
    """count lines "line N", each ended by ends(N)."""
    return b"".join(b"line %d" % n + ends(n) for n in range(1, count + 1))


FORTY = [b"line %d" % n for n in range(1, 41)]
# A 1,000-line LF text with a Ctrl-Z in its tenth line.
CTRL_Z = numbered(1000, lambda n: b"\n").replace(b"line 10\n", b"line\x1a 10\n")
CTRL_Z_NOTE = "TEXT.TXT: a Ctrl-Z on line 10 ends the text; 991 lines after it were not read."
WORDS = b"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor inci"
MIXED = b"a\r\nb\nc\r\nd\r\n"
PLAIN = "TEXT.TXT: %d typographic character%s that code page 437 lacks, stored as plain forms: %s."


def note(words):
    return "qorvamel: " + words + "\n"


HELP_TEXT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                         "qorvamel.txt")
PAGE_866 = ["--portable", "--codepage", "866"]

# label, text, options, stored lines (None: nothing written), notes, status
CASES = [
    ("--strict, LF lines with one CR LF", numbered(40, lambda n: b"\r\n" if n == 7 else b"\n"),
     ["--strict"], FORTY, [], 0),
    ("CR LF lines with one lone LF", numbered(40, lambda n: b"\n" if n == 7 else b"\r\n"), [],
     FORTY[:6] + [b"line 7\nline 8"] + FORTY[8:],
     [note("TEXT.TXT mixes line ends (39 CRs, 1 lone LF): read by the DOS rules, each lone LF "
           "inside its line; --linux ends a line at each.")], 0),
    ("CR only", b"one\rtwo\rthree", [], [b"one", b"two", b"three"], [], 0),
    ("mixed, then Ctrl-Z", b"a\r\nb\nc\r\n\x1a\n\n\n\n", [], [b"a", b"b\nc"],
     [note("TEXT.TXT mixes line ends (2 CRs, 1 lone LF): read by the DOS rules, each lone LF "
           "inside its line; --linux ends a line at each.")], 0),
    ("90-character lines", WORDS + b"\n" + WORDS + b"\n", [], [WORDS[:80]] * 2,
     [note("TEXT.TXT: 2 lines longer than 80 characters, cut there: lines 1 and 2 (--wrap wraps "
           "them)."),
      note("HELP.pas: 2 lines of 80 bytes, the first line 1: on row 24 each scrolls the DOS "
           "unit's screen; --wrap keeps lines under 80, --portable writes a unit that shows them "
           "as they are.")], 0),
    ("90-character lines, wrapped", WORDS + b"\n" + WORDS + b"\n", ["--wrap"],
     [WORDS[:78], WORDS[79:]] * 2, [], 0),
    ("UTF-8 with one bad byte", "Caf\u00e9 \u2014 \u201cq\u201d".encode() + b" \xff!\n", [],
     [b"Caf\x82 - \"q\" ?!"],
     [note("TEXT.TXT: 1 byte of no UTF-8 character, stored as '?': 0xFF on line 1."),
      note(PLAIN % (3, "s", "'\u2014' (U+2014) on line 1, '\u201c' (U+201C) on line 1 and "
                    "'\u201d' (U+201D) on line 1"))], 0),
    ("UTF-16 little-endian", utf16("Caf\u00e9\r\nok\r\n", False), [], [b"Caf\x82", b"ok"], [], 0),
    ("UTF-16 little-endian without a byte-order mark", "Caf\u00e9\r\nok\r\n".encode("utf-16-le"),
     [], [b"Caf\x82", b"ok"],
     [note("TEXT.TXT has a NUL in every second byte and no byte-order mark: read as "
           "little-endian UTF-16.")], 0),
    ("a Ctrl-Z in an LF text", CTRL_Z, [], [b"line %d" % n for n in range(1, 10)] + [b"line"],
     [note(CTRL_Z_NOTE)], 0),
    ("--strict and a Ctrl-Z with text after it", CTRL_Z, ["--strict"], None,
     [note(CTRL_Z_NOTE),
      note("--strict: TEXT.TXT would not be kept as it is written; nothing was written.")], 1),
    ("79 letters written with two combining marks each", ("e\u0301\u0302" * 79 + "\n").encode(),
     [], [b"\x82" * 79],
     [note("TEXT.TXT: 79 accents with no code page 437 letter, dropped: U+0302 on line 1 and 78 "
           "more.")], 0),
    ("UTF-16 big-endian", utf16("Caf\u00e9\nok\n", True), [], [b"Caf\x82", b"ok"], [], 0),
    ("latin1 named", "Caf\u00e9 \u00bd\n".encode("latin1"), ["--encoding", "latin1"],
     [b"Caf\x82 \xab"], [], 0),
    ("cp1252 named", "\u201cq\u201d \u20ac\n".encode("cp1252"), ["-e", "cp1252"], [b"\"q\" ?"],
     [note("TEXT.TXT: 1 character that code page 437 lacks, stored as '?': '\u20ac' (U+20AC) on "
           "line 1."),
      note(PLAIN % (2, "s", "'\u201c' (U+201C) on line 1 and '\u201d' (U+201D) on line 1"))], 0),
    ("cp850 named", "\u00a2 \u2554\u2550\u2557\r\n".encode("cp850"), ["--encoding=cp850"],
     [b"\x9b \xc9\xcd\xbb"], [], 0),
    ("decomposed accents", "Cafe\u0301 nin\u0303o x\u0323\n".encode(), [],
     [b"Caf\x82 ni\xa4o x"],
     [note("TEXT.TXT: 1 accent with no code page 437 letter, dropped: U+0323 on line 1.")], 0),
    ("U+2219", "a \u2219 b\n".encode(), [], [b"a \xf9 b"], [], 0),
    ("NUL in a DOS text", b"a\x00b\r\n\x00\r\n", [], [b"a\x00b", b"\x00"], [], 0),
    ("bytes beyond ASCII that are no UTF-8, in a Linux text", b"Caf\xe9\n", [], [b"Caf\xe9"],
     [note("TEXT.TXT holds bytes that are no UTF-8: read as code page 437; --encoding names its "
           "encoding (cp437, utf-8, utf-16, latin1, cp1252, iso-8859-15, cp850).")], 0),
    ("--strict, Latin-1 guessed as code page 437", "Gr\u00fc\u00dfe\n".encode("latin1"),
     ["--strict", "--quiet"], None,
     [note("TEXT.TXT holds bytes that are no UTF-8: read as code page 437; --encoding names its "
           "encoding (cp437, utf-8, utf-16, latin1, cp1252, iso-8859-15, cp850)."),
      note("--strict: TEXT.TXT would not be kept as it is written; nothing was written.")], 1),
    ("--strict, a dash given its plain form", "a \u2014 b\n".encode(), ["--strict"], None,
     [note(PLAIN % (1, "", "'\u2014' (U+2014) on line 1")),
      note("--strict: TEXT.TXT would not be kept as it is written; nothing was written.")], 1),
    ("--quiet", MIXED, ["--quiet"], [b"a", b"b\nc", b"d"], [], 0),
    ("--strict, a text kept as written", b"a\r\nb\r\n", ["--strict"], [b"a", b"b"], [], 0),
    ("--strict, mixed line ends and a character replaced",
     MIXED + "\u20ac\r\n".encode(), ["--strict", "--quiet"], None,
     [note("TEXT.TXT mixes line ends (4 CRs, 1 lone LF): read by the DOS rules, each lone LF "
           "inside its line; --linux ends a line at each."),
      note("TEXT.TXT: 1 character that code page 437 lacks, stored as '?': '\u20ac' (U+20AC) "
           "on line 4."),
      note("--strict: TEXT.TXT would not be kept as it is written; nothing was written.")], 1),
    ("--title with a character the code page lacks", b"a\r\n", ["--title", "MY \u20ac"],
     [b"a"], [note("the title: 1 character that code page 437 lacks: became ?.")], 0),
    ("--strict and such a title", b"a\r\n", ["--strict", "--title", "MY \u20ac"], None,
     [note("the title: 1 character that code page 437 lacks: became ?. --strict: nothing was "
           "written.")], 1),
    ("code page 866", "\u041f\u0440\u0438\u0432\u0435\u0442 \u20ac\n".encode(), PAGE_866,
     ["\u041f\u0440\u0438\u0432\u0435\u0442 ?".encode("cp866")],
     [note("TEXT.TXT: 1 character that code page 866 lacks, stored as '?': '€' (U+20AC) on line 1.")], 0),
    ("code page 852 from latin1", "Gr\u00fc\u00dfe\n".encode("latin1"),
     ["-p", "-c", "852", "-e", "latin1"], ["Gr\u00fc\u00dfe".encode("cp852")], [], 0),
    ("--dos stores the bytes as they are in any code page", b"\x8f\xe0\x82\r\n",
     ["--dos"] + PAGE_866, [b"\x8f\xe0\x82"], [], 0),
    ("--strict and a character code page 866 lacks", "\u00e9\n".encode(), ["--strict"] + PAGE_866,
     None, [note("TEXT.TXT: 1 character that code page 866 lacks, stored as '?': 'é' (U+00E9) on line 1."),
            note("--strict: TEXT.TXT would not be kept as it is written; nothing was written.")],
     1),
    ("a title in code page 866", b"a\r\n", ["--title", "\u041c\u0435\u043d\u044e \u00e9"] + PAGE_866,
     [b"a"], [note("the title: 1 character that code page 866 lacks: became ?.")], 0),
]


class TextsTest(E2ETest):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qorvamel-e2e-texts-")
        self.addCleanup(shutil.rmtree, self.dir)

    def unit(self, name):
        path = os.path.join(self.dir, name + ".pas")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            lines = stored_lines(f.read())
        os.remove(path)
        return lines

    def at_once(self, options):
        """--unit also says on stderr which unit it wrote where it is the DOS one, the default."""
        run = self.start(["--unit", "--force"] + options + ["TEXT.TXT", "HELP"], pty=False,
                         cwd=self.dir)
        status = run.wait_exit()
        lines = self.unit("HELP")
        notes = run.stderr.decode("utf-8", "replace")
        if lines is not None and "--portable" not in options and "-p" not in options:
            wrote = note(f"wrote HELP.pas ({len(lines)} line{'s' * (len(lines) != 1)}, unit HELP, "
                         "DOS code: -p writes the portable unit)")
            self.assertTrue(notes.endswith(wrote), notes)
            notes = notes[:-len(wrote)]
        return status, notes, lines

    def in_the_viewer(self, options):
        run = self.start(options + ["TEXT.TXT", "HELP"], cwd=self.dir)
        # The viewer's first page, or the end of a run that refuses the text.
        run.wait_for(lambda: run.status is not None or "Commands" in run.rows()[24],
                     "the viewer or its end")
        if run.status is None:
            run.keys(b"U")
        return run.wait_exit(), run.stderr.decode("utf-8", "replace"), self.unit("HELP")

    def test_texts(self):
        for label, text, options, lines, notes, status in CASES:
            with open(os.path.join(self.dir, "TEXT.TXT"), "wb") as f:
                f.write(text)
            for way, run in (("--unit", self.at_once), ("viewer", self.in_the_viewer)):
                with self.subTest(label, way=way):
                    got_status, got_notes, got_lines = run(options)
                    self.assertEqual(got_lines, lines)
                    self.assertEqual(got_notes, "".join(notes))
                    self.assertEqual(got_status, status)

    def test_code_page_437_is_the_default(self):
        """The unit of --codepage 437 is the unit without the option, byte for byte."""
        shutil.copy(HELP_TEXT, os.path.join(self.dir, "TEXT.TXT"))
        for kind in ([], ["--portable"]):
            with self.subTest(kind=kind):
                units = []
                for page in ([], ["--codepage", "437"]):
                    run = self.start(["--unit", "--force"] + kind + page + ["TEXT.TXT", "OUT"],
                                     pty=False, cwd=self.dir)
                    self.assertEqual(run.wait_exit(), 0)
                    with open(os.path.join(self.dir, "OUT.pas"), "rb") as f:
                        units.append(f.read())
                self.assertEqual(units[0], units[1])

    def test_letters_and_their_marks_become_each_pages_letters(self):
        """Each letter of each page written as a letter and a combining mark (Unicode's own
        decomposition) is stored as the page's letter."""
        for page in ("437", "737", "850", "852", "857", "860", "865", "866"):
            with self.subTest(page=page):
                letters = bytes(b for b in range(0x80, 0x100)
                                if len(decomposed(bytes([b]), page)) == 2)
                text = b"".join(decomposed(bytes([b]), page).encode() + b"\n" for b in letters)
                with open(os.path.join(self.dir, "TEXT.TXT"), "wb") as f:
                    f.write(text)
                status, notes, lines = self.at_once(["--strict", "--portable", "-c", page])
                self.assertEqual((status, notes), (0, ""))
                self.assertEqual(lines, [bytes([b]) for b in letters])


def decomposed(byte, page):
    try:
        return unicodedata.normalize("NFD", byte.decode("cp" + page))
    except UnicodeDecodeError:  # a byte the page leaves undefined
        return ""


if __name__ == "__main__":
    unittest.main()
