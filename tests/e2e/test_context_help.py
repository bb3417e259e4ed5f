"""Context help in a real terminal: F1 on each of vexa's four screens shows that screen's help
page over it and Esc puts the screen back exactly; a link followed and Backspace back; the
command shell started from a help page."""

import os
import tempfile
import unittest

from programs import HERE, VEXA
from tmux_screen import Tmux

HELP = os.environ.get("CONTEXT_HELP_FILE", os.path.join(HERE, "../../build/tests/help/vexa_s.hlp"))


def cells(screen):
    """Every cell of the screen as (character, colours), to compare screens exactly."""
    return [[(c.ch, c.fg, c.bg, c.blink, c.bold, c.reverse) for c in row] for row in screen.rows]


class FourScreensHelp:
    """F1 on each of vexa's four screens in turn, for a TestCase with self.term running vexa:
    the page's title in row TITLE_ROW, then Esc gives the screen back cell for cell."""

    TITLE_ROW = 3

    def check_page(self, screen):
        """Further checks of the help page shown (none here)."""

    def help_and_back(self, title):
        """F1 over the screen shown now: the page titled title over it, then Esc; the screen
        must come back cell for cell."""
        t = self.term
        before = t.wait_for(lambda s: True)
        t.keys("F1")
        s = t.wait_for(lambda s: title in s.text(self.TITLE_ROW), what=f"the help page {title!r}")
        self.check_page(s)
        t.keys("Escape")
        t.wait_for(lambda s: cells(s) == cells(before), what=f"the screen before {title!r}")

    def walk_the_four_screens(self, main, constants, data_editor, graph_menu):
        """The main screen, the constants screen, the data editor and the graph menu, each with
        the title of its help page."""
        t = self.term
        t.type("a*x+b")
        t.wait_for(lambda s: s.text(14).startswith("a*x+b"), what="function typed")
        self.help_and_back(main)
        t.type("?")
        t.wait_for_text("Assign values to the 2 constants")
        self.help_and_back(constants)
        t.keys("C-q")
        t.wait_for(lambda s: s.text(14).startswith("a*x+b"), what="main screen again")
        t.keys("C-d")
        t.wait_for_text("Edit data for function fitting")
        self.help_and_back(data_editor)
        t.keys("C-q")
        t.wait_for(lambda s: s.text(14).startswith("a*x+b"), what="main screen again")
        t.keys("C-g")
        t.wait_for_text("Plot graph for type of fit")
        self.help_and_back(graph_menu)


class ContextHelpInTmux(FourScreensHelp, unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.term = Tmux(f"sh -c 'cd {self.dir.name} && {VEXA}'",
                         env={"VEXA_HELP": os.path.abspath(HELP)})
        self.addCleanup(self.term.close)
        self.term.wait_for_text("Function Fitting and Solving")

    def check_page(self, screen):
        """The fixture's page windows have their top left corner at row 3, column 5."""
        self.assertEqual(screen.text(3, 5, 1), "╔")

    def test_f1_on_each_screen_and_esc_restores_it(self):
        self.walk_the_four_screens("Main", "Constants", "Data editor", "Graph menu")

    def test_a_link_followed_and_backspace_back(self):
        t = self.term
        t.keys("F1")
        t.wait_for(lambda s: "Main" in s.text(3), what="the main screen's page")
        t.keys("Enter")
        t.wait_for(lambda s: "Data editor" in s.text(3), what="the page linked")
        t.keys("BSpace")
        s = t.wait_for(lambda s: "Main" in s.text(3), what="the main screen's page again")
        self.assertIn("See the data editor", s.text(4))
        t.keys("Escape")
        t.wait_for(lambda s: "Function Fitting and Solving" in s.text(1) and "Main" not in s.text(3),
                   what="the main screen")

    def test_the_command_shell_from_a_help_page(self):
        t = self.term
        open(os.path.join(self.dir.name, "listed-by-ls.txt"), "w").close()
        t.keys("F1")
        t.wait_for(lambda s: "Main" in s.text(3), what="the main screen's page")
        t.keys("Right", "Enter")
        t.wait_for_text(" DOS command, or <Enter> for shell")
        t.keys("Enter")
        t.wait_for_line("DOS shell - type EXIT to return")
        self.assertFalse(t.alternate_on())
        t.type("ls")
        t.keys("Enter")
        t.wait_for_line("listed-by-ls.txt")
        t.type("EXIT")
        t.keys("Enter")
        s = t.wait_for(lambda s: "Main" in s.text(3), what="the help page again")
        self.assertTrue(t.alternate_on())
        t.keys("Escape")
        t.wait_for(lambda s: "Function Fitting and Solving" in s.text(1) and "Main" not in s.text(3),
                   what="the main screen")


class ShippedHelpInTmux(FourScreensHelp, unittest.TestCase):
    """vexa's own help file, found beside the program (no VEXA_HELP): each screen's page."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        if not os.path.isfile(os.path.join(os.path.dirname(VEXA), "vexa_s.hlp")):
            self.skipTest("the build made no vexa_s.hlp beside vexa")
        self.term = Tmux(f"sh -c 'cd {self.dir.name} && {VEXA}'")
        self.addCleanup(self.term.close)
        self.term.wait_for_text("Function Fitting and Solving")

    TITLE_ROW = 2  # the top rule of the page's window

    def test_each_screen_gets_its_own_page(self):
        self.walk_the_four_screens("Vexa: the main screen", "The constants screen (?)",
                                   "The data editor (^D)", "The graph menu (^G)")


if __name__ == "__main__":
    unittest.main()
