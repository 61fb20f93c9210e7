"""The example in examples/, as a user takes it: its Makefile keeps the unit up to date and builds
the program with fpc, whose menu opens the help in a pty once; fpmake.pp builds it too, and
the Lazarus line writes the same unit. The Russian example shows its help in its own words and
colours."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import QORVAMEL, E2ETest

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


class ExampleTest(E2ETest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        for tool in ("fpc", "make"):
            if not shutil.which(tool):
                raise unittest.SkipTest(f"{tool} is not installed")
        # qorvamel as the example calls it: by name, on PATH.
        cls.env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(QORVAMEL)) + os.pathsep
                       + os.environ.get("PATH", "/usr/bin:/bin"))

    def copy(self):
        folder = tempfile.mkdtemp(prefix="qorvamel-example-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        shutil.copytree(EXAMPLES, folder, dirs_exist_ok=True)
        return folder

    def run_in(self, folder, *command):
        done = subprocess.run(command, cwd=folder, env=self.env, capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr

    def unit(self, folder):
        with open(os.path.join(folder, "HELP.pas"), "rb") as unit:
            return unit.read()

    def test_make_keeps_the_unit_up_to_date_and_the_menu_opens_the_help(self):
        folder = self.copy()
        status, said = self.run_in(folder, "make")
        self.assertEqual(status, 0, said)
        self.assertEqual(self.run_in(folder, "make", "-q")[0], 0, "up to date after make")
        text = os.path.join(folder, "HELP.TXT")
        later = os.stat(os.path.join(folder, "HELP.pas")).st_mtime + 10
        os.utime(text, (later, later))
        self.assertEqual(self.run_in(folder, "make", "-q")[0], 1, "a newer text is out of date")
        status, said = self.run_in(folder, "make")
        self.assertEqual(status, 0, said)
        self.assertIn("--title MENU HELP.TXT HELP", said)

        run = self.start([], program=os.path.join(folder, "menu"), cwd=folder)
        # crt asks the terminal where the cursor is; the emulator answers.
        run.screen.write_process_input = lambda data: os.write(run.master, data.encode())
        run.wait_text("Your choice:")
        run.keys(b"h")
        run.wait_text("On-line help for MENU", row=1)
        run.wait_text("MENU  -  the example's on-line help")
        run.keys(b"\x1b[6~")  # PgDn
        run.wait_text("café, naïve, façade")
        run.wait_text("║ double ║")
        run.keys(b"\x1b")
        run.wait_text("  H  Help")
        run.keys(b"q")
        self.assertEqual(run.wait_exit(), 0)

    def test_the_russian_example_shows_its_words_in_grey(self):
        folder = self.copy()
        status, said = self.run_in(folder, "make", "russian")
        self.assertEqual(status, 0, said)
        self.assertIn("--codepage 866 --title МЕНЮ RUHELP.TXT RUHELP", said)
        run = self.start([], program=os.path.join(folder, "russian"), cwd=folder)
        run.wait_text(" Команды: \u2191 \u2193 PgUp PgDn Home End Esc", row=25)
        self.assertEqual(run.row(1).strip(), "Справка для МЕНЮ")
        self.assertIn("справка на русском языке", run.row(3))
        # Light grey on black for the text, black on light grey for the bars, the title white.
        self.assertEqual([run.colours(n) for n in (2, 3, 24)], ["70" * 80] * 3)
        self.assertEqual(run.colours(25), "07" * 74 + "F7" * 3 + "07" * 3)
        self.assertEqual(run.colours(1)[2 * 35:2 * 40], "F7" * 5)  # " МЕНЮ"
        run.keys(b"/\xd0\xbd\xd0\xb5\xd1\x82")  # нет, typed
        run.wait_text("Найти: нет", row=25)
        run.keys(b"\r")
        run.wait_text("Не найдено: нет", row=25)
        run.keys(b"\x1b")
        self.assertEqual(run.wait_exit(), 0)

    def test_fpmake_and_the_lazarus_line_write_the_unit_make_writes(self):
        made = self.copy()
        self.assertEqual(self.run_in(made, "make", "HELP.pas")[0], 0)

        folder = self.copy()
        status, said = self.run_in(folder, "fpc", "fpmake.pp")
        self.assertEqual(status, 0, said)
        status, said = self.run_in(folder, "./fpmake", "build")
        self.assertEqual(status, 0, said)
        self.assertTrue(glob.glob(os.path.join(folder, "bin", "*", "menu")), said)
        self.assertEqual(self.unit(folder), self.unit(made), "fpmake's unit")

        with open(os.path.join(EXAMPLES, "README.txt"), encoding="utf-8") as readme:
            line = re.search(r'"Execute before".*?\n\n    (qorvamel [^\n]*)\n', readme.read(),
                             re.S).group(1)
        lazarus = self.copy()
        command = line.replace("$(ProjPath)", lazarus + os.sep)
        status, said = self.run_in("/", "sh", "-c", command)
        self.assertEqual(status, 0, said)
        self.assertEqual(self.unit(lazarus), self.unit(made), "the Lazarus line's unit")


if __name__ == "__main__":
    unittest.main()
