"""helpshow in a real terminal: the usage text, a help file shown until Esc, and a slide show
played to its end."""

import os
import subprocess
import tempfile
import unittest

from programs import HERE
from tmux_screen import Tmux

HELPSHOW = os.environ.get("HELPSHOW_BIN", os.path.join(HERE, "../../build/helpshow"))
HELP = os.environ.get("SHOW_HELP_FILE", os.path.join(HERE, "../../build/tests/help/viewer.hlp"))


class WithoutATerminal(unittest.TestCase):
    def helpshow(self, args):
        """Runs helpshow with no terminal anywhere: no controlling terminal, the streams piped."""
        return subprocess.run([HELPSHOW, *args], stdin=subprocess.DEVNULL, capture_output=True,
                              start_new_session=True, timeout=60)

    def test_the_usage_needs_none_but_a_help_file_does(self):
        result = self.helpshow(["/?"])
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"fn1[.hlp] [fn2[.shw]] [/c]", result.stdout)
        result = self.helpshow([HELP])
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"helpshow: ", result.stderr)
        self.assertIn(b"must be a terminal", result.stderr)


class HelpshowInTmux(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        with open(HELP, "rb") as source, open(os.path.join(self.dir.name, "demo1.hlp"), "wb") as copy:
            copy.write(source.read())
        self.term = Tmux("bash --norc --noprofile", env={"PS1": "$ "})
        self.addCleanup(self.term.close)
        self.term.type(f"cd {self.dir.name}")
        self.term.keys("Enter")

    def run_helpshow(self, args):
        self.term.type(f"{os.path.abspath(HELPSHOW)} {args}; echo EXIT=$?")
        self.term.keys("Enter")

    def test_usage_without_a_help_file(self):
        self.run_helpshow("/?")
        s = self.term.wait_for_line("EXIT=0")
        lines = [s.text(r).rstrip() for r in range(1, 26)]
        start = lines.index("Using Help files created with The Tavlor.")
        self.assertEqual(lines[start + 2], "...... fn1[.hlp] [fn2[.shw]] [/c]")
        self.assertEqual(lines[start + 9], "or   ....  demo1 slides1 /c   (to run demo1.hlp as a slide show)")

    def test_interactive_until_esc(self):
        self.run_helpshow("demo1")
        self.term.wait_for(lambda s: "Contents" in s.text(4), what="the first page")
        self.assertTrue(self.term.alternate_on())
        self.term.keys("PgDn")
        self.term.wait_for(lambda s: "Second" in s.text(4) and "Second page" in s.text(5),
                           what="the second page")
        self.term.keys("Escape")
        self.term.wait_for_line("EXIT=0")
        self.assertFalse(self.term.alternate_on())

    def test_a_slide_show_to_its_end(self):
        # Three steps: the contents page, then two pages on; the last line is not run.
        with open(os.path.join(self.dir.name, "TOUR.shw"), "w", newline="") as f:
            f.write("A short tour\r\n100 9\r\n100 9\r\n100 0\r\nend\r\n")
        self.run_helpshow("demo1 tour")
        for text in ("Second Topics Over", "Second page", "The last page of the guide."):
            self.term.wait_for(lambda s: text in s.dump(), timeout=5, what=repr(text))
        self.term.wait_for_line("EXIT=0", timeout=5)


if __name__ == "__main__":
    unittest.main()
