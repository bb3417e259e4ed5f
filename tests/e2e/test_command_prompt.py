"""The command prompt on a real terminal: commands and the shell on the terminal's own screen,
output kept until "Any key to return.." is answered, ^C for the command only, and the program's
screen taken back whole."""

import os
import tempfile
import time
import unittest

from tmux_screen import Tmux

DRIVER = os.environ.get("PROMPT_DRIVER_BIN",
                        os.path.join(os.path.dirname(__file__), "../../build/tests/e2e/command_prompt_driver"))


def last_line(screen):
    """The last row of the screen that is not blank."""
    rows = [screen.text(r).rstrip() for r in range(1, len(screen.rows) + 1)]
    return next((row for row in reversed(rows) if row), "")


class CommandPrompt(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.prompt = os.path.realpath(self.dir.name) + " >"
        self.term = Tmux("bash --norc --noprofile", env={"PS1": "$ "})
        self.addCleanup(self.term.close)
        # The exit status and the terminal settings after the run go to files: the shell's own
        # lines on the screen are not what is tested here.
        self.term.type(f"cd {self.dir.name} && stty -g > before; {os.path.abspath(DRIVER)}; "
                       f"echo $? > status; stty -g > after; cmp -s before after && echo same > tty;"
                       f" echo done > finished")
        self.term.keys("Enter")
        self.term.wait_for_text("Command prompt test")

    def assert_own_screen_back(self):
        s = self.term.wait_for(lambda s: "Back from the prompt" in s.text(20), what="screen back")
        self.assertTrue(self.term.alternate_on())
        self.assertEqual(s.text(1, 31, 19), "Command prompt test")
        self.assertEqual(s.text(3, 11, 60), "d" * 60)
        self.assertEqual(s.text(12, 3, 2), " >")
        self.term.type("q")
        finished = os.path.join(self.dir.name, "finished")
        deadline = time.monotonic() + 20
        while not os.path.exists(finished) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(finished), self.term.plain())
        with open(os.path.join(self.dir.name, "status")) as f:
            self.assertEqual(f.read().strip(), "0")
        self.assertTrue(os.path.exists(os.path.join(self.dir.name, "tty")),
                        "the terminal settings changed")

    def test_shell_runs_commands_until_exit(self):
        self.term.keys("Enter")
        self.term.wait_for_line("DOS shell - type EXIT to return")
        self.assertFalse(self.term.alternate_on())
        self.term.wait_for_line(self.prompt)
        self.term.type("echo hello")
        self.term.keys("Enter")
        self.term.wait_for_line("hello")
        # A program that reads the terminal gets it as a shell would give it: echo, lines.
        self.term.type("read x; echo got $x")
        self.term.keys("Enter")
        self.term.wait_for_line(self.prompt + "read x; echo got $x")
        self.term.type("abc")
        self.term.keys("Enter")
        self.term.wait_for_line("got abc")
        # ^C stops the command, not the program.
        self.term.type("sleep 30; echo not-interrupted")
        self.term.keys("Enter")
        self.term.wait_for_line(self.prompt + "sleep 30; echo not-interrupted")
        self.term.wait_for_process(["sleep", "30"])
        self.term.keys("C-c")
        self.term.wait_for(lambda s: last_line(s) == self.prompt, what="a new prompt after ^C")
        self.term.type("echo still-here")
        self.term.keys("Enter")
        self.term.wait_for_line("still-here")
        self.assertNotIn("not-interrupted", self.term.plain().splitlines())
        self.term.type("EXIT")
        self.term.keys("Enter")
        self.assert_own_screen_back()

    def test_command_output_stays_until_a_key(self):
        self.term.type("printf 'one\\ntwo\\n'")
        self.term.keys("Enter")
        s = self.term.wait_for_line("Any key to return..")
        self.assertFalse(self.term.alternate_on())
        lines = [s.text(r).rstrip() for r in range(1, 26)]
        start = lines.index(self.prompt + "printf 'one\\ntwo\\n'")
        self.assertEqual(lines[start + 1:start + 5], ["one", "two", "", "Any key to return.."])
        self.term.type("x")
        self.assert_own_screen_back()

    def test_esc_at_the_first_prompt_changes_nothing(self):
        self.term.type("ls")
        self.term.keys("Escape")
        self.assert_own_screen_back()


if __name__ == "__main__":
    unittest.main()
