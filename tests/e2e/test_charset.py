"""vexa on a terminal whose locale is not UTF-8: readable screens with continuous rules, and
not one byte that an 8-bit terminal would take for a control code."""

import os
import tempfile
import time
import unittest

from programs import VEXA
from tmux_screen import Tmux


class CharacterSets(unittest.TestCase):
    def run_vexa(self, extra_env):
        """Starts vexa from a shell under LANG=C, recording what it writes; returns the path."""
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        env = {"PS1": "$ ", "LANG": "C", "LC_ALL": "C"}
        env.update(extra_env)
        term = Tmux("bash --norc --noprofile", env=env)
        self.addCleanup(term.close)
        self.term = term
        recording = os.path.join(directory.name, "out.bin")
        term.record_output(recording)
        term.type(f"{VEXA}; echo EXIT=$?")
        term.keys("Enter")
        term.wait_for_text("Function Fitting and Solving")
        return recording

    def check_screens(self, rule):
        t = self.term
        s = t.wait_for(lambda s: s.text(11).strip().startswith("Vexa "), what="banner")
        self.assertEqual(s.text(1, 1, 36), " Vexa : Function Fitting and Solving")
        self.assertEqual(s.text(2, 1, 37), rule * 37)
        self.assertEqual(s.text(12), rule * 80)
        self.assertEqual(s.text(24), rule * 80)
        self.assertEqual(s.text(13, 1, 8), "f(x) =  ")

        t.type("a*exp(b*x)+c")
        t.wait_for(lambda s: s.text(14).startswith("a*exp(b*x)+c"), what="function typed")
        t.type("?")
        s = t.wait_for_text("Assign values to the 3 constants")
        self.assertEqual(s.text(5, 1, 22).rstrip(), "    1.       a  = 0")
        t.keys("C-q")
        t.wait_for(lambda s: s.text(14).startswith("a*exp(b*x)+c"), what="main screen again")

        t.keys("Enter")
        t.type("x+)?")
        s = t.wait_for(lambda s: "SYNTAX ERROR" in s.text(11), what="syntax error")
        self.assertEqual(s.text(11).rstrip(), "SYNTAX ERROR : ')' not allowed here    Any key...")
        self.assertEqual(s.text(12), rule * 80)
        t.keys("Escape")
        t.wait_for(lambda s: "SYNTAX" not in s.text(11), what="message cleared")
        t.keys("C-q", "y")
        t.wait_for_line("EXIT=0")

    def test_ascii_and_line_drawing_under_lang_c(self):
        recording = self.run_vexa({})
        self.check_screens("─")
        time.sleep(0.2)  # the recorder has everything once the shell printed EXIT
        with open(recording, "rb") as f:
            data = f.read()
        self.assertIn(b"\x1b)0", data)
        self.assertIn(b"\x0e" + b"q" * 37, data)
        high = sorted({b for b in data if b >= 0x80})
        self.assertEqual(high, [], "bytes beyond ASCII in the output")

    def test_utf8_when_asked_for(self):
        recording = self.run_vexa({"VEXA_CHARSET": "utf8"})
        self.check_screens("═")
        time.sleep(0.2)
        with open(recording, "rb") as f:
            data = f.read()
        self.assertIn("═".encode() * 37, data)
        self.assertNotIn(b"\x0e", data)


if __name__ == "__main__":
    unittest.main()
