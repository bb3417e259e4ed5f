"""Printing a report through a printer command that hangs or fails, in a real terminal."""

import os
import shutil
import tempfile
import time
import unittest

from programs import VEXA
from tmux_screen import Tmux


def group_runs(pgid):
    """True while a process of the group pgid runs (zombies waiting to be reaped do not)."""
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if int(fields[2]) == pgid and fields[0] != "Z":
            return True
    return False


class PrinterCommandInTmux(unittest.TestCase):
    def start(self, printer):
        self.dir = tempfile.mkdtemp(prefix="vexa-e2e-printer-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.term = Tmux(f"sh -c 'cd {self.dir} && exec {VEXA}'", env={"VEXA_PRINTER": printer})
        self.addCleanup(self.term.close)
        self.term.wait_for_text("Function Fitting and Solving")
        self.term.type("x*x")
        self.term.keys("C-u", "C-u")  # a minimum: a short report
        self.term.wait_for(lambda s: "2. Find function minimum" in s.text(3), what="fit type 2")
        self.term.keys("C-o")
        self.term.wait_for(lambda s: "Output to : printer" in s.text(4), what="output to printer")
        self.term.keys("C-l")

    def test_a_key_and_esc_give_up_a_command_that_never_ends(self):
        self.start("|echo $$ > leader; sleep 1000")
        t = self.term
        t.wait_for(lambda s: "Minimun Function Value" in s.dump(), what="the report")
        time.sleep(0.8)  # the wait for the command is on by now
        t.type("x")
        t.wait_for_text("*** Interrupt.  Esc=Abort :")
        t.keys("Escape")
        t.wait_for(lambda s: "Interrupt" not in s.dump() and "Any key..." in s.dump(),
                   what="the report's own key wait")
        self.assertNotIn("Printer access error", t.capture().dump())
        with open(os.path.join(self.dir, "leader")) as f:
            leader = int(f.read())
        deadline = time.monotonic() + 2
        while group_runs(leader) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertFalse(group_runs(leader))
        t.keys("Enter")
        t.wait_for(lambda s: "Function Fitting" in s.text(1), what="the main screen")

    def test_a_failing_command_says_why(self):
        self.start("|echo 'lp: no default destination' >&2; exit 3")
        s = self.term.wait_for(lambda s: "Printer access error" in s.text(11), what="the error")
        self.assertEqual(s.text(11).rstrip(),
                         "*** Printer access error *** lp: no default destination    Any key...")


if __name__ == "__main__":
    unittest.main()
