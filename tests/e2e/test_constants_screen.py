"""The constants screen in a real terminal: values and fit marks are kept between visits."""

import unittest

from programs import VEXA
from tmux_screen import Tmux, pc_bg, pc_fg


class ConstantsScreenInTmux(unittest.TestCase):
    def setUp(self):
        self.term = Tmux(VEXA)
        self.addCleanup(self.term.close)
        self.term.wait_for_text("Function Fitting and Solving")

    def test_values_and_marks_survive_leaving_and_coming_back(self):
        t = self.term
        t.type("a*exp(b*x)+c")
        t.wait_for(lambda s: s.text(14).startswith("a*exp(b*x)+c"), what="function typed")
        t.type("?")
        s = t.wait_for_text("Assign values to the 3 constants")
        self.assertEqual([s.text(r, 1, 22).rstrip() for r in (5, 6, 7)],
                         ["    1.       a  = 0", "    2.       b  = 0", "    3.       c  = 0"])
        # The value being edited is shown in the field colours (black on cyan).
        self.assertEqual(s.cell(19, 5).bg, pc_bg(3))

        t.type("2.5*")   # a value, then '*' marks that constant and moves to the next
        t.type("-0.3*")
        t.type("7")
        t.keys("Enter")
        s = t.wait_for(lambda s: s.text(7, 1, 22).rstrip() == "    3.       c  = 7", what="c = 7")
        self.assertEqual(s.text(5, 1, 22).rstrip(), "    1.       a* = 2.5")
        self.assertEqual(s.text(6, 1, 23).rstrip(), "    2.       b* = -0.3")
        t.keys("C-q")
        s = t.wait_for(lambda s: s.text(14).startswith("a*exp(b*x)+c"), what="main screen again")
        self.assertIn("Function Fitting and Solving", s.text(1))

        t.type("?")
        s = t.wait_for_text("Assign values to the 3 constants")
        self.assertEqual(s.text(5, 1, 22).rstrip(), "    1.       a* = 2.5")
        self.assertEqual(s.text(6, 1, 23).rstrip(), "    2.       b* = -0.3")
        self.assertEqual(s.text(7, 1, 22).rstrip(), "    3.       c  = 7")
        self.assertEqual(s.cell(19, 6).fg, pc_fg(3))  # a value not being edited: colour 3
        t.keys("C-q")
        t.wait_for(lambda s: s.text(14).startswith("a*exp(b*x)+c"), what="main screen again")


if __name__ == "__main__":
    unittest.main()
