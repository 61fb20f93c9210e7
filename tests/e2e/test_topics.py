"""A unit with topics on Linux: the example's text written by qorvamel --unit --topics, the
example program compiled with fpc -Mtp and run in a pty, which opens the help at its keys topic,
follows a link with Tab and Enter and comes back with Backspace, says where the help was left,
opens it there again, shows the contents and the note for a screen without a topic; and a text
without contents, whose F1 lists the topics' titles. The unit's screens are the tool's viewer's
(--topics) after the same keys, and U there writes the unit --unit --topics writes."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import KEYS, QORVAMEL, E2ETest, crlf_lines, screen_dump, terminal_faults

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")

LINUX_CONSOLE_KEYS = dict(KEYS, f1=b"\x1b[[A", altf1=b"\x1b\x1b[[A")

PLAIN, LINK, SELECTED, BAR = "F1", "E1", "03", "07"

COMMANDS = " Commands: \u2191 \u2193 PgUp PgDn Home End Esc Tab Enter Bksp F1"
# Rows of the keys topic that hold a link.
SEARCH_ROW = "  /, n             find a text (see Search), find it again"
ABOUT_ROW = "same link selected, as they were when the topic was left: see About."

# Three topics and no contents: F1 lists their titles (the first name where there is none).
NO_CONTENTS = crlf_lines([b".topic First", b"  The first topic", b"See {Second}.",
                          b".topic Second=7", b"The second", b".topic Empty"])


def cells(colour, width):
    return colour * width


def marked(text, word, colour):
    """The colours of a text row up to the end of word, which stands in colour."""
    at = text.index(word)
    return cells(PLAIN, at) + cells(colour, len(word))


def command_bar(percent):
    return (COMMANDS + "%22d %%" % percent, cells(BAR, 74) + cells("47", 3) + cells(BAR, 2))


class TopicUnit(E2ETest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if not shutil.which("fpc"):
            raise unittest.SkipTest("fpc is not installed")
        cls.work = tempfile.mkdtemp(prefix="qorvamel-topics-")
        shutil.copy(os.path.join(EXAMPLES, "topics.txt"), cls.work)
        shutil.copy(os.path.join(EXAMPLES, "topicsdemo.pas"), cls.work)
        with open(os.path.join(cls.work, "first.txt"), "wb") as f:
            f.write(NO_CONTENTS)
        with open(os.path.join(cls.work, "first.pas"), "w") as f:
            f.write("uses FIRSTHELP; begin scroll;"
                    " writeln('left at ', helpcontext, ' ', helpline) end.\n")
        with open(os.path.join(cls.work, "contents.pas"), "w") as f:
            f.write("uses DEMOHELP; begin scroll end.\n")
        for text, unit in (("topics.txt", "DEMOHELP"), ("first.txt", "FIRSTHELP")):
            subprocess.run([QORVAMEL, "--unit", "--topics", "--title", "TOPICS DEMO", text, unit],
                           cwd=cls.work, check=True)
        for program in ("topicsdemo", "first", "contents"):
            built = subprocess.run(["fpc", "-Mtp", program + ".pas"], cwd=cls.work,
                                   capture_output=True, text=True)
            if built.returncode:
                raise AssertionError(f"{program} does not compile:\n{built.stdout}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def press(self, run, *keys, sent=KEYS):
        run.keys(b"".join(sent.get(key, key.encode()) for key in keys))

    def wait_rows(self, run, rows, what):
        """Waits until each row numbered in rows shows its (text, colours); colours may be None,
        and are the first len(colours) / 2 cells."""
        def shown():
            return all(run.row(n).rstrip() == text
                       and (colours is None or run.colours(n)[:len(colours)] == colours)
                       for n, (text, colours) in rows.items())
        try:
            run.wait_for(shown, what)
        except AssertionError:
            for n, (text, colours) in rows.items():
                self.assertEqual((run.row(n).rstrip(), run.colours(n)[:len(colours or "")]),
                                 (text, colours or ""), f"{what}: row {n}")
            raise

    def said(self, run, text):
        run.wait_for(lambda: any(row.strip() == text for row in run.rows()), repr(text))

    def test_the_example_opens_at_its_topic_follows_a_link_and_comes_back(self):
        run = self.start([], program=os.path.join(self.work, "topicsdemo"), cwd=self.work)
        # scrollat(hcKeys): the keys topic at its first line, its links yellow
        self.wait_rows(run, {2: ("The keys", None),
                             14: (SEARCH_ROW, marked(SEARCH_ROW, "Search", LINK)),
                             25: command_bar(92)},
                       "the keys topic")
        # two lines down, then Tab: the first link from the top line on, Search
        self.press(run, "down", "down", "tab")
        self.wait_rows(run, {2: ("", None),
                             12: (SEARCH_ROW, marked(SEARCH_ROW, "Search", SELECTED))},
                       "Search selected")
        # Tab again: About, on the last row; Enter opens its topic at its first line
        self.press(run, "tab")
        self.wait_rows(run, {24: (ABOUT_ROW, marked(ABOUT_ROW, "About", SELECTED))},
                       "About selected")
        self.press(run, "enter")
        self.wait_rows(run, {2: ("About the help", PLAIN), 5: ("The program calls scrollat with"
                             " the number of its screen, hcKeys for the", None)}, "About")
        # Backspace: the keys again, at the same top line, About selected again
        self.press(run, "backspace")
        self.wait_rows(run, {2: ("", None), 3: ("  Up, Down         a line back, a line on", None),
                             24: (ABOUT_ROW, marked(ABOUT_ROW, "About", SELECTED))},
                       "back at line 3")
        self.press(run, "esc")
        self.said(run, "The help was left at topic 10, line 3.")
        self.assertEqual(run.stderr, b"")
        # scrollagain: where it was left, no link selected; F1 the contents
        self.press(run, "enter")
        self.wait_rows(run, {3: ("  Up, Down         a line back, a line on", None),
                             24: (ABOUT_ROW, marked(ABOUT_ROW, "About", LINK))},
                       "the keys again at line 3")
        self.press(run, "f1")
        self.wait_rows(run, {2: ("TOPICS DEMO  -  the help of a program, in topics", PLAIN),
                             4: ("  Keys            the keys of the help",
                                 marked("  Keys", "Keys", LINK) + PLAIN),
                             5: ("  Finding a text  a text in any topic",
                                 marked("  Finding a text", "Finding a text", LINK) + PLAIN)},
                       "the contents")
        self.press(run, "esc")
        self.said(run, "The help was left at topic 0, line 1.")
        # scrollat(999): the contents, the note on the bottom row until the next key
        self.press(run, "enter")
        self.wait_rows(run, {2: ("TOPICS DEMO  -  the help of a program, in topics", None),
                             25: ("No help available in this context.", cells(BAR, 80))},
                       "the note")
        self.press(run, "down")
        self.wait_rows(run, {25: command_bar(100)}, "the command bar back")
        self.press(run, "esc")
        self.said(run, "The help was left at topic 0, line 1.")
        self.press(run, "enter")
        self.said(run, "Topic Search is number 11.")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(terminal_faults(run), [], run.output[-300:])

    def test_without_contents_f1_lists_the_titles_of_the_topics(self):
        run = self.start([], program=os.path.join(self.work, "first"), cwd=self.work)
        self.wait_rows(run, {2: ("  The first topic", PLAIN), 3: ("See Second.", None)},
                       "the first topic")
        self.press(run, "f1")
        self.wait_rows(run, {2: ("  The first topic", cells(LINK, 17) + PLAIN),
                             3: ("The second", cells(LINK, 10) + PLAIN),
                             4: ("Empty", cells(LINK, 5) + PLAIN), 5: ("", PLAIN)},
                       "the list of the topics")
        # Shift-Tab with none selected: the last link shown; Enter opens it, which has no lines
        self.press(run, "shifttab")
        self.wait_rows(run, {4: ("Empty", cells(SELECTED, 5) + PLAIN)}, "Empty selected")
        self.press(run, "enter")
        self.wait_rows(run, {2: ("", PLAIN), 25: command_bar(100)}, "the empty topic")
        # Ctrl-PgUp: the topic before it; Alt-F1 back to the empty one, then to the list
        self.press(run, "ctrlpgup")
        self.wait_rows(run, {2: ("The second", PLAIN)}, "the second topic")
        self.press(run, "altf1", "altf1")
        self.wait_rows(run, {4: ("Empty", cells(SELECTED, 5) + PLAIN)}, "the list again")
        self.press(run, "esc")
        self.said(run, "left at 0 1")
        self.assertEqual(run.wait_exit(), 0)

    def test_the_screens_are_the_viewers_after_the_same_keys(self):
        example, first = ("topics.txt", "contents"), ("first.txt", "first")
        cases = [
            (example, (80, 25), []),
            (example, (80, 25), ["tab", "tab", "enter"]),
            (example, (80, 25), ["tab", "enter", "pgdn", "down", "tab", "tab"]),
            (example, (80, 25), ["tab", "enter", "down", "down", "tab", "tab", "enter",
                                 "backspace"]),
            (example, (80, 25), ["tab", "enter", "end", "shifttab", "shifttab", "enter",
                                 "altf1"]),
            (example, (80, 25), ["f1", "ctrlpgdn", "ctrlpgdn", "ctrlpgup", "ctrlpgup",
                                 "ctrlpgup"]),
            (example, (80, 25), ["shifttab", "shifttab", "enter", "f1", "backspace",
                                 "backspace"]),
            (example, (80, 25), ["/", "Backspace", "enter", "n"]),
            (example, (80, 25), ["tab", "enter", "/", "nowhere", "enter"]),
            # 18 moves: Back goes back over the last 16, not to the keys topic the second left
            (example, (80, 25), ["tab", "enter"] + ["f1"] * 17 + ["backspace"] * 17),
            (example, (80, 25), ["ctrlpgdn"] * 5),
            (example, (80, 8), ["tab", "enter", "tab", "tab", "shifttab"]),
            (example, (100, 30), ["tab", "enter", "end", "tab", "enter", "backspace"]),
            (first, (80, 25), ["f1"]),
            (first, (80, 25), ["f1", "ctrlpgdn"]),
            (first, (80, 25), ["f1", "shifttab", "enter", "ctrlpgup", "altf1", "tab"]),
            (first, (80, 25), ["f1", "/", "second", "enter", "backspace"]),
            # the Linux console's F1, and Alt with it as ESC before it
            (example, (80, 25), ["tab", "enter", "f1", "tab", "altf1"], LINUX_CONSOLE_KEYS),
        ]
        for (text, program), (cols, rows), keys, *sent in cases:
            with self.subTest(text=text, size=(cols, rows), keys=keys):
                viewer = screen_dump(["--topics", os.path.join(self.work, text)], keys,
                                     size=(cols, rows))
                run = self.start([], program=os.path.join(self.work, program), cwd=self.work,
                                 rows=rows, cols=cols)
                # keys typed before the unit reads the terminal raw would be a cooked line
                run.wait_text("On-line help for TOPICS DEMO", row=1)
                self.press(run, *keys, sent=sent[0] if sent else KEYS)
                # the top bars are each program's own, and the viewer's bottom row adds its Unit
                shown = lambda: (
                    [run.row(n) for n in range(2, rows)]
                    + [run.colours(n, cols) for n in range(2, rows)],
                    without_unit(run.row(rows), run.colours(rows, cols)))
                want = (viewer[1:rows - 1] + viewer[rows + 1:2 * rows - 1],
                        without_unit(viewer[rows - 1], viewer[2 * rows - 1]))
                try:
                    run.wait_for(lambda: shown() == want, "the viewer's screen")
                except AssertionError:
                    self.assertEqual(shown(), want)
                    raise

    def test_u_writes_the_unit_that_unit_topics_writes(self):
        run = self.start(["--topics", "--title", "TOPICS DEMO", "topics.txt", "VIEWHELP"],
                         cwd=self.work)
        run.wait_text("TOPICS DEMO  -  the help of a program, in topics")
        run.keys(b"U")
        self.assertEqual(run.wait_exit(), 0)
        with open(os.path.join(self.work, "VIEWHELP.pas"), "rb") as viewer:
            written = viewer.read()
        subprocess.run([QORVAMEL, "--unit", "--force", "--topics", "--title", "TOPICS DEMO",
                        "topics.txt", "VIEWHELP"], cwd=self.work, check=True)
        with open(os.path.join(self.work, "VIEWHELP.pas"), "rb") as unit:
            self.assertEqual(written, unit.read())


def without_unit(text, colours):
    """The bottom row without the viewer's Unit and the blanks before it, columns 56 to 63."""
    return text[:55] + text[63:], colours[:110] + colours[126:]


if __name__ == "__main__":
    unittest.main()
