"""vexa in a real terminal: the main screen, typing, settings keys and a clean quit."""

import tempfile
import unittest

from programs import VEXA
from tmux_screen import Tmux, pc_fg


class MainScreenInTmux(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.term = Tmux("bash --norc --noprofile", env={"PS1": "$ "})
        self.addCleanup(self.term.close)
        self.addCleanup(self.dir.cleanup)
        d = self.dir.name
        # The shell notes the terminal settings, runs vexa, then reports its exit code and whether
        # the settings came back unchanged.
        self.term.type(f"cd {d} && stty -g > before; {VEXA}; echo EXIT=$?; "
                       f"stty -g > after; cmp -s before after && echo TTY-SAME")
        self.term.keys("Enter")
        self.screen = self.term.wait_for_text("Function Fitting and Solving")

    def test_start_screen_typing_settings_and_quit(self):
        s = self.term.wait_for(lambda s: s.text(11).strip().startswith("Vexa "), what="banner")
        self.assertEqual(s.text(1, 1, 36), " Vexa : Function Fitting and Solving")
        self.assertEqual(s.text(2, 1, 38), "═" * 37 + " ")
        self.assertEqual(s.text(13, 1, 8), "f(x) =  ")
        self.assertEqual(s.text(13, 70, 9), "Insert   ")
        self.assertEqual(s.text(12), "═" * 80)
        self.assertEqual(s.text(24), "═" * 80)
        self.assertEqual(s.text(11, 29, 5), "Vexa ")
        self.assertEqual(s.cell(2, 1).fg, pc_fg(2))    # title green
        self.assertEqual(s.cell(1, 3).fg, pc_fg(3))    # menu cyan
        self.assertEqual(s.cell(20, 3).fg, pc_fg(12))  # setting values light red
        self.assertEqual(s.cell(29, 11).fg, pc_fg(14)) # banner yellow
        self.assertEqual(self.term.cursor()[:2], (1, 14))
        self.assertTrue(self.term.alternate_on())

        # Typing lowers capitals and clears the banner; the function is cyan.
        self.term.type("A*EXP(b*x)+c")
        s = self.term.wait_for(lambda s: s.text(14).startswith("a*exp(b*x)+c"), what="typed text")
        self.assertEqual(s.text(11).strip(), "")
        self.assertEqual(s.cell(1, 14).fg, pc_fg(3))
        self.assertEqual(self.term.cursor()[:2], (13, 14))

        # Extended keys through tmux's own sequences.
        self.term.keys("Home")
        self.term.wait_for(lambda s: self.term.cursor()[:2] == (1, 14), what="Home")
        self.term.keys("Right", "Right", "BSpace")
        s = self.term.wait_for(lambda s: s.text(14).startswith("aexp(b*x)+c "), what="backspace")
        self.term.keys("End")
        self.term.wait_for(lambda s: self.term.cursor()[:2] == (12, 14), what="End")
        self.term.keys("IC")
        self.term.wait_for(lambda s: s.text(13, 70, 8) == "Typeover", what="Ins")

        self.term.keys("IC")
        self.term.wait_for(lambda s: s.text(13, 70, 8) == "Insert  ", what="Ins again")

        # Alt with the cursor keys and Alt + letter are keys no command uses: nothing changes.
        self.term.keys("Left", "Left")
        self.term.wait_for(lambda s: self.term.cursor()[:2] == (10, 14), what="Left")
        before = self.term.capture().dump()
        self.term.keys("M-Left", "M-Home", "M-DC", "M-End", "M-IC", "M-a", "M-y")
        self.term.type("+d")  # plain keys after them, to know they have all been read
        s = self.term.wait_for(lambda s: s.text(14).startswith("aexp(b*x)+d+c"), what="+d")
        self.assertEqual(s.dump(), before.replace("aexp(b*x)+c", "aexp(b*x)+d+c"))
        self.assertEqual(self.term.cursor()[:2], (12, 14))
        self.term.keys("BSpace", "BSpace")
        self.term.wait_for(lambda s: s.text(14).startswith("aexp(b*x)+c "), what="+d removed")

        # Settings keys.
        self.term.keys("C-u")
        self.term.wait_for(lambda s: s.text(3, 20, 28) == "1. Function fit (absolute)  ", what="^U")
        self.term.keys("C-o")
        self.term.wait_for(lambda s: s.text(4, 20, 7) == "printer", what="^O")
        self.term.keys("C-t", "1", "2", "3", "x", "6")
        s = self.term.wait_for(lambda s: s.text(5, 20, 12) == "123,    1e-6", what="^T")
        self.term.keys("C-a", "7", "C-a")
        s = self.term.wait_for(lambda s: s.text(6, 20, 23) == "7 dec places, Natural  ", what="^A")
        self.assertEqual(s.cell(20, 6).fg, pc_fg(12))
        self.term.keys("C-v")
        self.term.type("  My Var2 ")
        self.term.keys("Enter")
        self.term.wait_for(lambda s: s.text(13, 1, 12) == "f(myvar2) = ", what="^V")

        # Quit: N keeps going, Y leaves with exit code 0 and the terminal as it was.
        self.term.keys("C-q")
        s = self.term.wait_for_text("Quit. Are you sure? (Y/N) :")
        self.assertEqual(s.cell(1, 11).fg, pc_fg(14))
        self.term.keys("M-y")  # Alt-Y is no answer
        self.term.keys("n")
        self.term.wait_for(lambda s: s.text(11).strip() == "", what="quit refused")
        self.term.keys("C-q", "y")
        self.term.wait_for_line("TTY-SAME")
        self.assertIn("EXIT=0", self.term.plain().splitlines())
        self.assertFalse(self.term.alternate_on())
        self.assertTrue(self.term.cursor()[2])


if __name__ == "__main__":
    unittest.main()
