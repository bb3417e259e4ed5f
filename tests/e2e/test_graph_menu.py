"""The graph menu in a real terminal on a fitted example problem: the graph drawn as character
art and written to a PNG file, a key back to the menu, a printed graph, and ^Q back to the main
screen, whole again; and the graph written as an SVG file, recoloured."""

import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
from xml.etree import ElementTree

from programs import VEXA
from tmux_screen import Tmux

PROBLEM = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       "../../examples/nist/Misra1a-start2.fit")


def is_art(ch):
    """A cell of the character art a UTF-8 terminal gets: a braille pattern with dots."""
    return 0x2801 <= ord(ch) <= 0x28FF


def png_size(path):
    """Width and height from a PNG file's header, or None when it is not a PNG file."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


class GraphInTmux(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vexa-e2e-graph-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.png = os.path.join(self.dir, "graph.png")
        self.printed = os.path.join(self.dir, "graph.prn")
        shutil.copy(PROBLEM, self.dir)
        env = {"VEXA_GRAPHICS": "text,png:" + self.png, "VEXA_PRINTER": self.printed}
        self.term = Tmux(f"sh -c 'cd {self.dir} && exec {VEXA}'", env=env)
        self.addCleanup(self.term.close)
        self.term.wait_for_text("Function Fitting and Solving")

    def menu(self):
        return self.term.wait_for(lambda s: s.text(1).startswith("     Plot graph for type of fit")
                                  and " Graph Setup " in s.text(6), what="the graph menu")

    def test_draw_return_print_and_quit(self):
        t = self.term
        t.keys("C-r")
        t.type("Misra1a-start2.fit")
        t.keys("Enter")
        t.wait_for(lambda s: s.text(14).startswith("b1*(1-exp(-b2*x))"), what="problem read")
        t.keys("C-n")
        t.wait_for(lambda s: s.text(23).startswith("    Any key...")
                   and s.text(19).startswith("Iteration"), what="the fit")
        t.keys("Enter")
        main = t.wait_for(lambda s: s.text(14).startswith("b1*(1-exp(-b2*x))")
                          and "Iteration" not in s.dump(), what="main screen after the fit")

        t.keys("C-g")
        s = self.menu()
        self.assertEqual(s.text(1).rstrip(),
                         "     Plot graph for type of fit = 1. Function fit (absolute)")
        self.assertEqual(s.text(3).rstrip(),
                         "        ^G = Draw graph on screen      ^Q = Quit (return to main screen)")
        self.assertEqual(s.text(9, 28, 35), "Misra1a (NIST StRD), start values 2")
        # The ranges found in the data: pressure 77.6 .. 760, volume 10.07 .. 81.78.
        self.assertEqual(s.text(16, 33, 19).rstrip(), "0                 0")
        self.assertEqual(s.text(17, 33, 20).rstrip(), "800               90")

        t.keys("C-g")
        s = t.wait_for(lambda s: sum(is_art(ch) for r in range(1, 26) for ch in s.text(r)) > 300
                       and "Graph Setup" not in s.dump(), what="the graph as character art")
        # The frame of the plot area: a long run of blocks along the bottom half of the screen.
        self.assertTrue(any(sum(is_art(ch) for ch in s.text(r)) > 40 for r in range(15, 26)),
                        s.dump())
        self.assertEqual(png_size(self.png), (640, 480))

        t.type("x")
        self.menu()
        t.keys("C-p")
        self.menu()
        t.wait_for(lambda s: os.path.exists(self.printed) and os.path.getsize(self.printed) > 50000,
                   what="the printed graph")
        with open(self.printed, "rb") as f:
            stream = f.read()
        self.assertTrue(stream.startswith(b"\r\n     \x1bL\x84\x03"))
        self.assertTrue(stream.endswith(b"\x1bA\x0c\x1b2\r\n"))

        t.keys("C-q")
        back = t.wait_for(lambda s: s.text(1).startswith(" Vexa : Function Fitting"),
                          what="the main screen")
        self.assertEqual(back.dump(), main.dump())


class VectorGraphInTmux(unittest.TestCase):
    """VEXA_GRAPHICS=svg:PATH: the graph shown is written as an SVG file of strokes on a white
    page, again after a colour key."""

    def test_the_graph_shown_and_recoloured_is_written_as_svg(self):
        work = tempfile.mkdtemp(prefix="vexa-e2e-svg-")
        self.addCleanup(shutil.rmtree, work, True)
        svg = os.path.join(work, "graph.svg")
        probe = subprocess.run([VEXA, "--graph", PROBLEM, os.path.join(work, "probe.svg")],
                               capture_output=True)
        if probe.returncode == 2 and b"SVG files cannot be written" in probe.stderr:
            self.skipTest(probe.stderr.decode().strip())  # a build or a machine without cairo
        self.assertEqual(probe.returncode, 0, probe.stderr)
        shutil.copy(PROBLEM, work)
        t = Tmux(f"sh -c 'cd {work} && exec {VEXA}'", env={"VEXA_GRAPHICS": "text,svg:" + svg})
        self.addCleanup(t.close)
        t.wait_for_text("Function Fitting and Solving")
        t.keys("C-r")
        t.type("Misra1a-start2.fit")
        t.keys("Enter")
        t.wait_for(lambda s: s.text(14).startswith("b1*(1-exp(-b2*x))"), what="problem read")
        t.keys("C-g")
        t.wait_for(lambda s: " Graph Setup " in s.dump(), what="the graph menu")
        t.keys("C-g")
        t.wait_for(lambda s: "Graph Setup" not in s.dump(), what="the graph")

        def strokes():
            """The stroke colours of the file's paths, once it is there and whole."""
            try:
                root = ElementTree.parse(svg).getroot()
            except (OSError, ElementTree.ParseError):
                return None
            return {re.search(r"stroke:(rgb\([^)]*\))", p.get("style")).group(1)
                    for p in root.iter("{http://www.w3.org/2000/svg}path")}

        t.wait_for(lambda s: strokes(), what="the SVG file")
        # White lines on the screen are black on the paper.
        self.assertEqual(strokes(), {"rgb(0%,0%,0%)"})
        # The previous drawing colour: the file is written again, its lines in one other colour.
        t.type("c")
        t.wait_for(lambda s: strokes() and strokes() != {"rgb(0%,0%,0%)"}, what="recoloured")
        self.assertEqual(len(strokes()), 1)
        t.type("x")
        t.wait_for(lambda s: " Graph Setup " in s.dump(), what="the graph menu again")


if __name__ == "__main__":
    unittest.main()
