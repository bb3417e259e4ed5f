"""The terminal around vexa: resizing, signals, suspend and resume."""

import os
import signal
import subprocess
import tempfile
import time
import unittest

from programs import VEXA
from tmux_screen import Tmux, pc_bg, pc_fg


class TerminalAroundVexa(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.term = Tmux("bash --norc --noprofile", env={"PS1": "$ "})
        self.addCleanup(self.term.close)
        self.addCleanup(self.dir.cleanup)
        self.term.type(f"cd {self.dir.name} && stty -g > before; {VEXA}; echo EXIT=$?; "
                       f"stty -g > after; cmp -s before after && echo TTY-SAME")
        self.term.keys("Enter")
        self.term.wait_for_text("Function Fitting and Solving")

    def vexa_pid(self):
        shell = self.term._tmux("display", "-p", "-t", "e2e", "#{pane_pid}").stdout.strip()
        out = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True).stdout.split()
        self.assertEqual(len(out), 1, "expected one child of the shell")
        return int(out[0])

    def test_small_terminal_shows_a_notice_until_resized(self):
        self.term.type("abc")
        before = self.term.wait_for(lambda s: s.text(14).startswith("abc"), what="typed text")
        recording = os.path.join(self.dir.name, "out.bin")
        self.term.record_output(recording)
        self.term._tmux("resize-window", "-t", "e2e", "-x", "64", "-y", "18")
        s = self.term.wait_for(lambda s: "80 x 25" in s.dump(), what="size notice")
        # The notice is grey on the screen's black, not in the terminal's own colours.
        self.assertEqual((s.cell(1, 1).fg, s.cell(1, 1).bg), (pc_fg(7), pc_bg(0)))
        self.assertEqual(s.cell(64, 18).bg, pc_bg(0))
        # Keys typed at the notice would act unseen: each is dropped with a beep, typing and
        # commands alike (^R would ask for a file, ^D open the data editor).
        self.term.type("d")
        self.term.keys("C-r", "C-d", "F1")
        deadline = time.monotonic() + 5
        while self._bells(recording) < 4 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(self._bells(recording), 4)
        self.term.width, self.term.height = 100, 30
        self.term._tmux("resize-window", "-t", "e2e", "-x", "100", "-y", "30")
        s = self.term.wait_for(lambda s: s.text(1, 1, 36) == " Vexa : Function Fitting and Solving",
                               what="repaint after resize")
        # The screen comes back as it was.
        for row in range(1, 26):
            self.assertEqual(s.text(row, 1, 80), before.text(row, 1, 80), f"row {row}")
        # Beyond 80 x 25 the screen's black too.
        for col, row in ((81, 1), (100, 14), (1, 26), (100, 30)):
            self.assertEqual(s.cell(col, row).bg, pc_bg(0), f"cell {col},{row}")

    @staticmethod
    def _bells(recording):
        with open(recording, "rb") as f:
            return f.read().count(b"\a")

    def test_sigterm_restores_the_terminal(self):
        os.kill(self.vexa_pid(), signal.SIGTERM)
        self.term.wait_for_line("TTY-SAME")
        self.assertIn("EXIT=143", self.term.plain().splitlines())
        self.assertFalse(self.term.alternate_on())
        self.assertTrue(self.term.cursor()[2])

    def test_sighup_restores_the_terminal(self):
        os.kill(self.vexa_pid(), signal.SIGHUP)
        self.term.wait_for_line("TTY-SAME")
        self.assertIn("EXIT=129", self.term.plain().splitlines())

    def test_suspend_and_resume(self):
        self.term.type("x+1")
        self.term.wait_for(lambda s: s.text(14).startswith("x+1"), what="typed text")
        os.kill(self.vexa_pid(), signal.SIGTSTP)
        self.term.wait_for_text("Stopped")
        self.assertFalse(self.term.alternate_on())
        self.term.type("stty -g > during; cmp -s before during && echo STOPPED-SAME")
        self.term.keys("Enter")
        self.term.wait_for_line("STOPPED-SAME")
        # The shell already ran the rest of its command list when vexa stopped.
        self.term.type("fg; echo RESUMED-EXIT=$?")
        self.term.keys("Enter")
        s = self.term.wait_for(lambda s: s.text(14).startswith("x+1") and "Fitting" in s.text(1),
                               what="repaint after fg")
        self.assertTrue(self.term.alternate_on())
        self.term.type("y")
        self.term.wait_for(lambda s: s.text(14).startswith("x+1y"), what="keys after resume")
        self.term.keys("C-q", "y")
        self.term.wait_for_line("RESUMED-EXIT=0")


if __name__ == "__main__":
    unittest.main()
