"""The typical fit as a user types it in a real terminal: the function a*exp(b*x), '?' with start
values and marks, ^D with data typed and read from a text file, ^N to convergence, ^L, ^S to a
new file and ^Q; then a second run reads the file with ^R and shows the same function, constants
and data."""

import os
import re
import shlex
import tempfile
import unittest

from programs import VEXA
from tmux_screen import Tmux, pc_fg


POINTS = "# time, signal\n2, 5.4\n3 8.9\n   4   14.8  (a comment)\n"


class TypicalFitInTmux(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        with open(os.path.join(self.dir.name, "points.txt"), "w") as f:
            f.write(POINTS)

    def start(self):
        # The shell stays after vexa to tell its exit code.
        command = (f"cd {shlex.quote(self.dir.name)} && {shlex.quote(VEXA)}; "
                   f"echo EXIT=$?; sleep 60")
        term = Tmux(f"sh -c {shlex.quote(command)}")
        self.addCleanup(term.close)
        term.wait_for_text("Function Fitting and Solving")
        return term

    def quit(self, t):
        t.keys("C-q")
        t.wait_for_text("Quit. Are you sure? (Y/N)")
        t.type("y")
        t.wait_for_line("EXIT=0")

    def test_fit_saved_and_read_back(self):
        t = self.start()
        t.type("a*exp(b*x)")
        t.wait_for(lambda s: s.text(14).startswith("a*exp(b*x)"), what="function typed")

        # Start values, each marked with '*' for the fit.
        t.type("?")
        t.wait_for_text("Assign values to the 2 constants")
        t.type("1*")
        t.type("0.2*")
        s = t.wait_for(lambda s: s.text(6, 1, 23).rstrip() == "    2.       b* = 0.2", what="b marked")
        self.assertEqual(s.text(5, 1, 22).rstrip(), "    1.       a* = 1")
        t.keys("C-q")
        t.wait_for(lambda s: s.text(1).startswith(" Vexa"), what="main screen")

        # Two pairs typed, three more read from a text file from row 3 on.
        t.keys("C-d")
        t.wait_for_text("Edit data for function fitting")
        for value in ("0", "2", "1", "3.3"):
            t.type(value)
            t.keys("Enter")
        s = t.wait_for(lambda s: s.text(7).startswith("    3."), what="row 3 appended")
        self.assertEqual(s.text(6, 1, 36).rstrip(), "    2.      1                   3.3")
        t.keys("C-r")
        t.wait_for_text("Read data from ASCII text file")
        t.type("a")
        t.wait_for_text("Filename:")
        t.type("*.txt")
        t.keys("Enter")
        s = t.wait_for_text("Choose file")
        self.assertIn(" points  .txt ", s.dump())  # the dot in column 9
        t.keys("Enter")
        s = t.wait_for(lambda s: s.text(9).startswith("    5."), what="rows read")
        self.assertEqual([s.text(r, 1, 36).rstrip() for r in (5, 6, 7, 8, 9)],
                         ["    1.      0                   2",
                          "    2.      1                   3.3",
                          "    3.      2                   5.4",
                          "    4.      3                   8.9",
                          "    5.      4                   14.8"])
        self.assertEqual(s.cell(33, 8).fg, pc_fg(11))  # the block covers every row
        t.keys("C-q")
        t.wait_for(lambda s: s.text(1).startswith(" Vexa"), what="main screen")

        # The fit runs to convergence: the data are close to 2*exp(0.5*x).
        t.keys("C-n")
        s = t.wait_for(lambda s: s.text(23).startswith("    Any key...")
                       and s.text(19).startswith("Iteration"), what="end of the fit")
        self.assertRegex(s.text(19), r"a = 1\.99")
        self.assertRegex(s.text(20), r"b = 0\.49")
        t.keys("Enter")
        t.wait_for(lambda s: s.text(1).startswith(" Vexa"), what="main screen")

        t.keys("C-l")
        s = t.wait_for(lambda s: "Function Values vs Supplied Data" in s.dump()
                       and "Std Dev" in s.dump(), what="the solution list")
        fitted = {m.group(1): m.group(2) for m in re.finditer(r"^ +([ab]) = (\S+)$", s.dump(), re.M)}
        self.assertEqual(sorted(fitted), ["a", "b"])
        self.assertIn("  f(x) = a*exp(b*x)", s.dump())
        t.keys("Enter")
        t.wait_for(lambda s: s.text(1).startswith(" Vexa"), what="main screen")

        # Saved to a new file through the save field.
        t.keys("C-s")
        t.type("typical.fit")
        t.keys("Enter")
        t.wait_for(lambda s: s.text(9, 28, 13) == " typical.fit ", what="save field")
        path = os.path.join(self.dir.name, "typical.fit")
        t.wait_for(lambda s: os.path.exists(path), what="file saved")
        with open(path, "rb") as f:
            saved = f.read().decode("ascii")
        self.assertRegex(saved, r"^Vexa data file\r\nx\r\na\*exp\(b\*x\)\r\n\*\*\* \r\n"
                                r"2 constants\.\.\.\r\n1\.99\d+ \*a\r\n0\.49\d+ \*b\r\n"
                                r"5 data pairs\.\r\n0  2\r\n1  3\.3\r\n2  5\.4\r\n")
        self.quit(t)

        # A second run reads it back.
        t = self.start()
        t.keys("C-r")
        t.type("typical.fit")
        t.keys("Enter")
        s = t.wait_for(lambda s: s.text(14).startswith("a*exp(b*x)"), what="function read")
        self.assertEqual(s.text(8, 28, 13), " typical.fit ")
        self.assertEqual(s.text(9, 28, 13), " typical.fit ")
        self.assertEqual(t.cursor()[:2], (1, 14))
        t.type("?")
        s = t.wait_for_text("Assign values to the 2 constants")
        # The constants as the list showed them after the fit.
        self.assertEqual(s.text(5).rstrip(), "    1.       a* = " + fitted["a"])
        self.assertEqual(s.text(6).rstrip(), "    2.       b* = " + fitted["b"])
        t.keys("C-q")
        t.wait_for(lambda s: s.text(1).startswith(" Vexa"), what="main screen")
        t.keys("C-d")
        s = t.wait_for(lambda s: s.text(9).startswith("    5."), what="data shown")
        self.assertEqual(s.text(9, 1, 36).rstrip(), "    5.      4                   14.8")
        self.assertEqual(s.text(10).strip(), "")
        t.keys("C-q")
        t.wait_for(lambda s: s.text(1).startswith(" Vexa"), what="main screen")
        self.quit(t)


if __name__ == "__main__":
    unittest.main()
