"""A graph on the terminal, as tmux shows it: the sample graph drawn by the graphics kernel and
presented by the terminal device in character art (braille with UTF-8, one coloured blank a
pixel without), the text screen back whole after it, and the PNG file VEXA_GRAPHICS asks for."""

import os
import tempfile
import time
import unittest

from tmux_screen import Tmux

SHOW_GRAPH = os.environ.get(
    "SHOW_GRAPH_BIN", os.path.join(os.path.dirname(__file__), "../../build/tests/e2e/show_graph"))

# The VGA graph (4:3) on 80 x 25 cells twice as tall as wide: 67 columns, centred.
FIRST, LAST = 7, 73


def is_braille(ch):
    return 0x2800 <= ord(ch) <= 0x28FF


def longest_run(cells, inked):
    best = run = 0
    for cell in cells:
        run = run + 1 if inked(cell) else 0
        best = max(best, run)
    return best


class GraphOnTheTerminal(unittest.TestCase):
    def start(self, env):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.directory = directory.name
        full_env = {"PS1": "$ ", "VEXA_COLOURS": "16"}
        full_env.update(env)
        term = Tmux("bash --norc --noprofile", env=full_env)
        self.addCleanup(term.close)
        self.recording = os.path.join(directory.name, "out.bin")
        term.record_output(self.recording)
        term.type(f"{os.path.abspath(SHOW_GRAPH)}; echo EXIT=$?")
        term.keys("Enter")
        return term

    def finish(self, term):
        """Leaves the graph: the text screen comes back whole; a key ends the program."""
        term.type("x")
        s = term.wait_for_text("Graph closed. Any key...")
        for r in range(2, 26):
            self.assertEqual(s.text(r).strip(), "", f"row {r} after the graph")
        term.type("x")
        term.wait_for_line("EXIT=0")
        time.sleep(0.2)  # the recorder has everything once the shell printed EXIT
        with open(self.recording, "rb") as f:
            return f.read()

    def test_braille_in_colour_with_utf8(self):
        term = self.start({"LANG": "C.UTF-8"})
        # The plot's frame and grid: rows of braille across the plot area, in the ink colour
        # on the graph's black. The terminal may take the picture in parts: wait for them all.
        braille_rules = lambda s: [r for r in s.rows
                                   if longest_run(r, lambda c: is_braille(c.ch)) >= 50]
        whole = lambda s: all(c.ch == " " or is_braille(c.ch) for row in s.rows for c in row)
        s = term.wait_for(lambda s: len(braille_rules(s)) >= 5 and whole(s), what="the graph")
        rules = braille_rules(s)
        self.assertGreaterEqual(len(rules), 5, s.dump())
        for row in rules:
            self.assertTrue(all(c.fg == 97 and c.bg == 40 for c in row if is_braille(c.ch)))
        # Nothing but braille and blanks, and nothing outside the picture's columns.
        for r, row in enumerate(s.rows, 1):
            for col, cell in enumerate(row, 1):
                self.assertTrue(cell.ch == " " or is_braille(cell.ch), f"{cell} at {col},{r}")
                if not FIRST <= col <= LAST:
                    self.assertEqual(cell.ch, " ", f"ink outside the picture at {col},{r}")
        data = self.finish(term)
        self.assertNotIn(b"\x1b_Ga=T", data)  # no kitty image, no sixel inside tmux
        self.assertNotIn(b"\x1bP", data)

    def test_one_coloured_blank_a_pixel_and_only_ascii_under_lang_c(self):
        term = self.start({"LANG": "C", "LC_ALL": "C"})
        white_rules = lambda s: [r for r in s.rows if longest_run(r, lambda c: c.bg == 107) >= 50]
        whole = lambda s: all(c.ch == " " for row in s.rows for c in row)
        s = term.wait_for(lambda s: len(white_rules(s)) >= 5 and whole(s), what="the graph")
        rules = white_rules(s)
        self.assertGreaterEqual(len(rules), 5, s.dump())
        for r, row in enumerate(s.rows, 1):
            for col, cell in enumerate(row, 1):
                self.assertEqual(cell.ch, " ")
                if not FIRST <= col <= LAST:
                    self.assertEqual(cell.bg, 40, f"ink outside the picture at {col},{r}")
        data = self.finish(term)
        high = sorted({b for b in data if b >= 0x80})
        self.assertEqual(high, [], "bytes beyond ASCII in the output")

    def test_the_png_file_is_written_as_well(self):
        path = os.path.join(tempfile.gettempdir(), f"vexa-e2e-graph-{os.getpid()}.png")
        self.addCleanup(lambda: os.path.exists(path) and os.remove(path))
        term = self.start({"LANG": "C.UTF-8", "VEXA_GRAPHICS": f"png:{path}"})
        term.wait_for(lambda s: any(is_braille(c.ch) for c in s.rows[12]), what="the graph")
        if not os.path.exists(path):
            self.finish(term)
            term.wait_for_text("this build cannot write PNG files")
            self.skipTest("built without libpng")
        with open(path, "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(int.from_bytes(head[16:20], "big"), 640)
        self.assertEqual(int.from_bytes(head[20:24], "big"), 480)
        self.finish(term)


if __name__ == "__main__":
    unittest.main()
