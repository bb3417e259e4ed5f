"""Find a minimum, list it and tabulate the function in a real terminal."""

import unittest

from programs import VEXA
from tmux_screen import Tmux, pc_fg


class SolveListTabulateInTmux(unittest.TestCase):
    def setUp(self):
        self.term = Tmux(VEXA)
        self.addCleanup(self.term.close)
        self.term.wait_for_text("Function Fitting and Solving")

    def main_screen(self):
        return self.term.wait_for(lambda s: s.text(14).startswith("(x-2)*(x-2)+1")
                                  and "Function Fitting" in s.text(1), what="main screen")

    def test_minimum_then_report_then_table(self):
        t = self.term
        t.type("(x-2)*(x-2)+1")
        t.keys("C-u", "C-u")
        t.wait_for(lambda s: "2. Find function minimum" in s.text(3), what="fit type 2")

        t.keys("C-n")
        s = t.wait_for(lambda s: s.text(21, 30, 11) == "min = -1e10", what="the form")
        self.assertEqual(s.text(18).rstrip(), "-" * 78)
        t.keys("Enter", "Enter", "Enter")  # start 0, range as it is
        # One frame carries the whole end of the search; wait until all of it has arrived.
        s = t.wait_for(lambda s: s.text(23).startswith("    Any key...")
                       and s.text(19).startswith("Iteration 13"), what="end of search")
        self.assertEqual(s.text(19).rstrip(), "Iteration 13" + " " * 19 + "x = 2.0056")
        self.assertEqual(s.text(20, 1, 11), "f value = 1")
        self.assertEqual(s.cell(36, 19).fg, pc_fg(3))
        t.keys("Enter")
        self.main_screen()

        t.keys("C-l")
        s = t.wait_for(lambda s: "Minimun Function Value" in s.text(1)
                       and s.text(12).startswith("    Any key..."), what="the report")
        self.assertEqual(s.text(7).rstrip(), "Function minimum  occurs at :        x  = 2.0056")
        self.assertEqual(s.text(8).rstrip(), " " * 29 + "where f(x) = 1.0000")
        self.assertEqual(s.text(11).rstrip(), "      Range : x = -1e10  to  1e10")
        t.keys("Enter")
        self.main_screen()

        t.keys("C-y")
        t.wait_for(lambda s: s.text(11).startswith("Evaluate : from x ="), what="the fields")
        t.type("1")
        t.keys("Enter")
        t.type("3")
        t.keys("Enter")
        t.type("4")
        t.keys("Enter")
        s = t.wait_for(lambda s: "Function Evaluations" in s.text(1)
                       and s.text(15).startswith("    Any key..."), what="the table")
        rows = [s.text(r, 1, 34).rstrip() for r in range(9, 14)]
        self.assertEqual(rows[0], "          1.0000            2.0000")
        self.assertEqual(rows[1], "          1.5000            1.2500")
        self.assertEqual(rows[4], "          3.0000            2.0000")
        t.keys("Enter")
        self.main_screen()


if __name__ == "__main__":
    unittest.main()
