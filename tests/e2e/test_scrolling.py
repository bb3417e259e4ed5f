"""Rows that move reach the terminal as scrolls of their band: the data editor, the file chooser
and the help viewer, driven in tmux with scrolling as the terminal's description offers it
(scroll up and down with TERM=xterm-256color, delete and insert line with TERM=linux) and
beside it with VEXA_SCROLL=off (every changed cell written), show the same screens cell for
cell at every step, and the scrolled runs send fewer bytes."""

import os
import random
import re
import shutil
import tempfile
import time
import unittest

from programs import HERE, VEXA
from tmux_screen import Tmux

HELPSHOW = os.environ.get("HELPSHOW_BIN", os.path.join(HERE, "../../build/helpshow"))
BUILD = os.environ.get("VEXA_BUILD_DIR", os.path.join(HERE, "../../build"))

# The terminal types whose descriptions give each scroll form.
FORMS = {"scroll up and down": "xterm-256color", "delete and insert line": "linux"}


# A scrolling region set, the cursor put on its top line (delete and insert line), the lines
# moved.
SCROLL = re.compile(rb"\x1b\[\d+;\d+r(?:\x1b\[\d+H)?\x1b\[\d*[STML]")


def cells(screen):
    return [[(c.ch, c.fg, c.bg, c.blink, c.bold, c.reverse) for c in row] for row in screen.rows]


def shown_cursor(run):
    """Where the cursor is, when it is shown (a hidden one may be left anywhere)."""
    x, y, shown = run.cursor()
    return (x, y) if shown else None


def first_difference(a, b):
    for r, (row_a, row_b) in enumerate(zip(cells(a), cells(b))):
        for c, (x, y) in enumerate(zip(row_a, row_b)):
            if x != y:
                return f"row {r + 1}, column {c + 1}: {x} scrolled, {y} cell by cell"
    return None


class Twins:
    """The same command in two tmux panes, scrolling and not, fed the same keys."""

    def __init__(self, test, command, term, directory):
        self.test = test
        self.runs = {}
        self.recordings = {}
        for name, env in (("scrolled", {"TERM": term}), ("plain", {"TERM": term, "VEXA_SCROLL": "off"})):
            run = Tmux(command, env=env)
            test.addCleanup(run.close)
            self.runs[name] = run
            self.recordings[name] = os.path.join(directory, f"{name}.out")

    def wait_for_text(self, text):
        for run in self.runs.values():
            run.wait_for_text(text)

    def record(self):
        """From now on, the bytes each pane is sent go to its recording."""
        for name, run in self.runs.items():
            run.record_output(self.recordings[name])

    def sent(self, name):
        return os.path.getsize(self.recordings[name])

    def scrolls(self):
        """The scrolls of a region the scrolled pane was sent."""
        with open(self.recordings["scrolled"], "rb") as f:
            return len(SCROLL.findall(f.read()))

    def keys(self, *names):
        for run in self.runs.values():
            run.keys(*names)

    def type(self, text):
        for run in self.runs.values():
            run.type(text)

    def same(self, done, what):
        """Waits until the plain pane shows `done(screen)` and has settled (the keys sent are
        all taken), then until the scrolled one shows the same cells and cursor."""
        plain, scrolled = self.runs["plain"], self.runs["scrolled"]
        want = plain.wait_for(done, what=what)
        while True:
            time.sleep(0.3)
            again = plain.capture()
            if cells(again) == cells(want):
                break
            want = again
        cursor = shown_cursor(plain)
        try:
            scrolled.wait_for(lambda s: cells(s) == cells(want) and shown_cursor(scrolled) == cursor,
                              what=what)
        except AssertionError:
            self.test.fail(f"{what}: {first_difference(scrolled.capture(), want)}, cursor "
                           f"{shown_cursor(scrolled)} against {cursor}")


class Scrolling(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir, True)

    def twins(self, command, term, ready=None):
        """The twins of command for TERM=term, once both show `ready`."""
        t = Twins(self, f"sh -c 'cd {self.dir} && {command}'", term, self.dir)
        if ready:
            t.wait_for_text(ready)
        return t

    def test_data_editor(self):
        rows = 300
        with open(os.path.join(self.dir, "long.txt"), "w") as f:
            for i in range(rows):
                f.write(f"{i * 0.25:g} {1000 / (i + 3):.5g}\n")
        for form, term in FORMS.items():
            with self.subTest(form):
                t = self.twins(VEXA, term, "Function Fitting and Solving")
                t.keys("C-d")
                t.wait_for_text("Edit data for function fitting")
                t.keys("C-r")
                t.wait_for_text("Read data from ASCII text file")
                t.type("A")
                t.wait_for_text("Filename")
                t.keys("C-y")
                t.type("long.txt")
                t.keys("Enter")
                t.same(lambda s: s.text(6).startswith("    2.      0.25"), "the file read")
                t.record()
                for _ in range(40):
                    t.keys("Down")
                t.same(lambda s: s.text(24).startswith("   41."), "40 rows down")
                downs = {name: t.sent(name) for name in t.runs}
                t.keys("NPage")
                t.same(lambda s: s.text(24).startswith("   61."), "a page down")
                t.keys("Right")
                for _ in range(25):
                    t.keys("Up")
                t.same(lambda s: s.text(5).startswith("   17."), "25 rows up")
                t.keys("End")
                t.same(lambda s: s.text(24).startswith(f"  {rows}."), "the last row")
                for _ in range(22):
                    t.keys("Up")
                t.keys("Tab")  # a row inserted above: the rows below it move down
                t.same(lambda s: s.text(5).startswith("  278.      0 "), "a row inserted")
                t.keys("C-x")
                t.keys("C-x")
                t.same(lambda s: s.text(5).startswith("  278.      69.5 "), "two rows deleted")
                t.keys("Home")
                t.same(lambda s: s.text(5).startswith("    1."), "the first row")
                self.assertGreater(t.scrolls(), 40)
                self.assertLess(downs["scrolled"] * 2, downs["plain"],
                                f"40 Downs sent {downs['scrolled']} bytes scrolled, "
                                f"{downs['plain']} cell by cell")

    def test_file_chooser(self):
        # Names of all shapes, so that neighbouring rows differ more than by a digit.
        words = ["alpha", "beta", "gamma", "delta", "run", "trial", "sample", "peak", "decay",
                 "fit", "data", "calib", "temp", "north", "south"]
        pick = random.Random(3)
        names = []
        for i in range(70):
            names.append("_".join(pick.sample(words, 2))[:7] + f"{i:02d}.txt")
            with open(os.path.join(self.dir, names[-1]), "w") as f:
                f.write("x" * pick.randrange(50000))
        names.sort()  # as listed, before the directory older/ and ../
        os.mkdir(os.path.join(self.dir, "older"))
        for form, term in FORMS.items():
            with self.subTest(form):
                t = self.twins(VEXA, term, "Function Fitting and Solving")
                t.keys("C-r")
                t.keys("C-y")
                t.type("*.txt")
                t.keys("Enter")
                t.same(lambda s: "Choose file" in s.dump(), "the list")
                t.record()
                for _ in range(30):
                    t.keys("Down")
                # The window holds 19 names.
                t.same(lambda s: names[30] in s.dump() and names[11] not in s.dump(), "30 down")
                t.keys("NPage")
                t.keys("Up", "Up", "Up")
                t.same(lambda s: names[30] not in s.dump(), "a page down and back up")
                t.keys("End")
                t.same(lambda s: "../" in s.dump(), "the end of the list")
                for _ in range(30):
                    t.keys("Up")
                t.same(lambda s: names[41] in s.dump() and "../" not in s.dump(), "30 up")
                t.keys("Home")
                t.same(lambda s: names[0] in s.dump(), "the first name")
                self.assertGreater(t.scrolls(), 10)
                self.assertLess(t.sent("scrolled"), t.sent("plain"))

    def test_help_viewer(self):
        shutil.copy(os.path.join(BUILD, "vexa_s.hlp"), self.dir)
        for form, term in FORMS.items():
            with self.subTest(form):
                t = self.twins(f"{HELPSHOW} vexa_s", term)
                t.same(lambda s: "Vexa: the main screen" in s.text(2), "the first page")
                t.record()
                t.keys("NPage")
                t.same(lambda s: "Vexa: the main screen" not in s.text(2), "the next page")
                t.keys("NPage", "NPage")
                t.keys("Down", "Down", "Right")
                t.same(lambda s: "╔" in s.text(2), "pages on and links moved")
                t.keys("Enter")
                t.same(lambda s: "╔" in s.text(2), "a link followed")
                t.keys("BSpace")
                t.keys("C-NPage")
                t.same(lambda s: "╔" in s.text(2), "the last page")
                t.keys("PPage", "PPage", "End", "Home")
                t.same(lambda s: "╔" in s.text(2), "back two pages, the last and first link")


if __name__ == "__main__":
    unittest.main()
