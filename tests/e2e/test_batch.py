"""vexa from the command line as scripts use it: without any terminal in a pipeline, with the
progress line on a real terminal (tmux), and installed into a prefix of its own, run from there."""

import glob
import json
import math
import os
import random
import select
import shlex
import shutil
import subprocess
import tempfile
import unittest
from xml.etree import ElementTree

from programs import HERE, VEXA
from tmux_screen import Tmux

BUILD = os.path.abspath(os.environ.get("VEXA_BUILD_DIR", os.path.dirname(VEXA)))
EXAMPLES = os.path.join(HERE, "../../examples")


def run(args, cwd=None, env=None):
    """Runs vexa with no terminal anywhere: standard input from /dev/null, the outputs piped,
    and no controlling terminal (a session of its own)."""
    return subprocess.run([VEXA, *args], stdin=subprocess.DEVNULL, capture_output=True,
                          cwd=cwd, env=env, start_new_session=True, timeout=60)


def slow_fit(path):
    """A fit of ten constants to 2000 pairs, with a tight tolerance: a second or two of search."""
    random.seed(1)
    names = [f"c{i}" for i in range(10)]
    function = "c0+c1*x+" + "+".join(f"c{i}*x^{i}" for i in range(2, 10))
    lines = ["Vexa data file", "x", function, "*** ", f"{len(names)} constants..."]
    lines += [f"1 * {n}" for n in names]
    lines.append("2000 data pairs.")
    for i in range(2000):
        x = i / 1000 - 1
        lines.append(f"{x:.6f}  {math.sin(3 * x) + random.gauss(0, 0.01):.6f}")
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


class WithoutATerminal(unittest.TestCase):
    def test_report_and_exit_codes_in_a_pipeline(self):
        result = run(["--solve", os.path.join(EXAMPLES, "decay.fit")])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(b"    Function Values vs Supplied Data\r\n"))
        self.assertTrue(result.stdout.endswith(b"\r\n\x0c"))
        self.assertEqual(result.stderr, b"")  # no progress line without a terminal

        result = run(["--solve", "no-such.fit"])
        self.assertEqual(result.returncode, 3)
        self.assertEqual(result.stderr,
                         b"vexa: no-such.fit: cannot be read: no such file or directory\n")
        self.assertEqual(result.stdout, b"")

        # The problem may come down a pipe.
        with open(os.path.join(EXAMPLES, "decay.fit"), "rb") as fit:
            piped = subprocess.run([VEXA, "--solve", "/dev/stdin"], input=fit.read(),
                                   capture_output=True, start_new_session=True, timeout=60)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stdout, run(["--solve", os.path.join(EXAMPLES, "decay.fit")]).stdout)

        result = run(["--table", os.path.join(EXAMPLES, "kepler.fit"), "0", "3", "3"])
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"          3.0000            1.7577\r\n", result.stdout)

    def test_graph_files_in_a_pipeline(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        result = run(["--graph", os.path.join(EXAMPLES, "peak.fit"), "--print", "peak.prn",
                      "peak.png"], cwd=work.name)
        if result.returncode == 2:  # a build without PNG files says so
            self.assertIn(b"PNG files are not in this build", result.stderr)
            return
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(work.name, "peak.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertGreater(os.path.getsize(os.path.join(work.name, "peak.prn")), 10000)
        self.assertEqual(sorted(os.listdir(work.name)), ["peak.png", "peak.prn"])

    def test_vector_graphs_of_every_example_hold_only_strokes(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        examples = sorted(glob.glob(os.path.join(EXAMPLES, "**", "*.fit"), recursive=True))
        self.assertGreater(len(examples), 10)
        svg = "{http://www.w3.org/2000/svg}"
        for example in examples:
            name = os.path.basename(example)
            with self.subTest(example=name):
                result = run(["--graph", example, "graph.svg"], cwd=work.name)
                if result.returncode == 2:  # a build or a machine without cairo says so
                    self.assertIn(b"SVG files cannot be written", result.stderr)
                    return
                self.assertEqual(result.returncode, 0, result.stderr)
                root = ElementTree.parse(os.path.join(work.name, "graph.svg")).getroot()
                self.assertEqual(root.tag, svg + "svg")
                # The graph's own page in inches, as points.
                self.assertEqual((root.get("width"), root.get("height")), ("540pt", "432pt"))
                tags = {element.tag for element in root.iter()}
                self.assertLessEqual(tags, {svg + "svg", svg + "g", svg + "rect", svg + "path"})
                self.assertGreater(len(root.findall(".//" + svg + "path")), 0)
                result = run(["--graph", example, "graph.pdf"], cwd=work.name)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(os.path.join(work.name, "graph.pdf"), "rb") as f:
                    pdf = f.read()
                self.assertTrue(pdf.startswith(b"%PDF-"))
                self.assertNotIn(b"/Image", pdf)
        self.assertEqual(sorted(os.listdir(work.name)), ["graph.pdf", "graph.svg"])

    def test_the_screen_still_needs_a_terminal(self):
        # Words other than options are ignored by the screen, which then needs the terminal.
        for args in ([], ["/M"], ["/m", "decay.fit", "-x"]):
            result = run(args)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(b"must be a terminal", result.stderr)

    def test_an_unknown_option_is_a_usage_error_before_the_terminal(self):
        for args, message in (
                (["--bogus"], b"vexa: unknown option '--bogus' (see vexa --help)\n"),
                (["/M", "--solver"], b"vexa: unknown option '--solver' (see vexa --help)\n"
                                     b"vexa: did you mean --solve?\n")):
            result = run(args)
            self.assertEqual((result.returncode, result.stderr), (2, message), args)
            self.assertEqual(result.stdout, b"")
        self.assertEqual(run(["-V"]).stdout, run(["--version"]).stdout)
        self.assertEqual(run(["-h"]).stdout, run(["--help"]).stdout)

    def test_fit_of_columns_from_a_pipe_and_a_file(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        csv = os.path.join(EXAMPLES, "decay.csv")
        args = ["--fit", "a*exp(-b*t)+c", "--var", "t", "--x", "t", "--y", "counts",
                "--sigma", "err", "--set", "a=100,b=0.2"]
        with open(csv, "rb") as data:
            piped = subprocess.run([VEXA, *args[:2], "-", *args[2:]], input=data.read(),
                                   capture_output=True, start_new_session=True, timeout=60)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertIn(b"  chi-square ", piped.stdout)
        from_file = run([*args[:2], csv, *args[2:], "--graph", "decay.png"], cwd=work.name)
        if from_file.returncode == 2:  # a build without PNG files says so
            self.assertIn(b"PNG files are not in this build", from_file.stderr)
            return
        self.assertEqual(from_file.returncode, 0, from_file.stderr)
        self.assertEqual(from_file.stdout, piped.stdout)
        with open(os.path.join(work.name, "decay.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

        # A bad value names the file, line and column.
        bad = os.path.join(work.name, "bad.csv")
        with open(bad, "w") as f:
            f.write("t,counts\n0,1\n1,x\n")
        result = run(["--fit", "a*t", bad, "--var", "t"])
        self.assertEqual(result.returncode, 3)
        self.assertEqual(result.stderr,
                         f"vexa: {bad}: line 3, column 2 (counts): 'x' is not a number\n".encode())

    def test_help_names_every_exit_code(self):
        result = run(["--help"])
        self.assertEqual(result.returncode, 0)
        for code in range(10):
            self.assertIn(f"{code} ".encode(), result.stdout)


def decay_problems(count):
    """count small fits as lines of --fit-lines: a decay of 20 rows each, its own constants and
    noise, each with an id."""
    random.seed(25)
    lines = []
    for k in range(count):
        a, b, c = random.uniform(50, 150), random.uniform(0.1, 0.5), random.uniform(0, 10)
        x = [0.5 * i for i in range(20)]
        y = [a * math.exp(-b * t) + c + random.gauss(0, 0.5) for t in x]
        lines.append(json.dumps({"id": f"well-{k}", "function": "a*exp(-b*t)+c", "variable": "t",
                                 "constants": {"a": 100, "b": 0.3}, "x": x, "y": y}))
    return "\n".join(lines) + "\n"


class ProblemsComingSlowly(unittest.TestCase):
    def test_each_line_is_answered_before_the_next_comes(self):
        # The lines are fitted in groups of those there already: a line alone is not kept
        # waiting for others to join it.
        problems = decay_problems(3).splitlines()
        for jobs in ("1", "4"):
            with self.subTest(jobs=jobs):
                vexa = subprocess.Popen([VEXA, "--fit-lines", "--jobs", jobs],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, start_new_session=True)
                self.addCleanup(vexa.stderr.close)
                self.addCleanup(vexa.stdout.close)
                self.addCleanup(vexa.kill)
                for k, problem in enumerate(problems):
                    vexa.stdin.write((problem + "\n").encode())
                    vexa.stdin.flush()
                    ready, _, _ = select.select([vexa.stdout], [], [], 30)
                    self.assertTrue(ready, f"no answer to line {k + 1} while the input waits")
                    self.assertEqual(json.loads(vexa.stdout.readline())["id"], f"well-{k}")
                vexa.stdin.close()
                self.assertEqual(vexa.stdout.read(), b"")
                self.assertEqual(vexa.wait(timeout=30), 0)


@unittest.skipUnless(shutil.which("parallel"), "GNU parallel is not installed")
class ProblemsAsAStream(unittest.TestCase):
    def test_gnu_parallel_in_pieces_gives_the_single_run_byte_for_byte(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        problems = os.path.join(work.name, "problems.jsonl")
        with open(problems, "w") as f:
            f.write(decay_problems(2000))
        with open(problems, "rb") as f:
            single = subprocess.run([VEXA, "--fit-lines"], stdin=f, capture_output=True,
                                    start_new_session=True, timeout=120)
        self.assertEqual(single.returncode, 0, single.stderr[:2000])
        lines = single.stdout.decode().splitlines()
        self.assertEqual(len(lines), 2000)
        self.assertEqual([json.loads(line)["id"] for line in lines],
                         [f"well-{k}" for k in range(2000)])
        with open(problems, "rb") as f:
            pieces = subprocess.run(["parallel", "--will-cite", "--pipe", "-k", "-N", "500", VEXA,
                                     "--fit-lines"], stdin=f, capture_output=True,
                                    start_new_session=True, timeout=120)
        self.assertEqual(pieces.returncode, 0, pieces.stderr[:2000])
        self.assertEqual(pieces.stdout, single.stdout)


class OnATerminal(unittest.TestCase):
    def test_an_unknown_option_never_starts_the_screen(self):
        command = f"{shlex.quote(VEXA)} --solv decay.fit; echo EXIT=$?; sleep 60"
        term = Tmux(f"sh -c {shlex.quote(command)}")
        self.addCleanup(term.close)
        screen = term.wait_for(lambda s: "EXIT=" in s.dump(), 10, "the end of vexa")
        self.assertEqual(screen.dump().strip().splitlines(),
                         ["vexa: unknown option '--solv' (see vexa --help)",
                          "vexa: did you mean --solve?", "EXIT=2"])


class ProgressOnATerminal(unittest.TestCase):
    def test_progress_line_is_drawn_and_removed(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        slow_fit(os.path.join(work.name, "slow.fit"))
        command = (f"cd {shlex.quote(work.name)} && {shlex.quote(VEXA)} --solve slow.fit "
                   f"--max-iter 9999999 --tol-digit 9 > report.txt; echo EXIT=$?; sleep 60")
        term = Tmux(f"sh -c {shlex.quote(command)}")
        self.addCleanup(term.close)
        def progress_row(s):
            return next((r for r in range(1, 26) if s.text(r).startswith("iteration ")), None)
        screen = term.wait_for(lambda s: progress_row(s) is not None, 10, "the progress line")
        self.assertRegex(screen.text(progress_row(screen)).rstrip(),
                         r"^iteration \d+   SSQ err = \S+   spread = \S+   tol = 1e-9$")
        screen = term.wait_for(lambda s: "EXIT=0" in s.dump(), 30, "the end of the search")
        # The line is blanked out; only the shell's output follows on it.
        self.assertNotIn("iteration", screen.dump())
        with open(os.path.join(work.name, "report.txt"), "rb") as f:
            self.assertTrue(f.read().startswith(b"    Function Values vs Supplied Data"))


class Installed(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="vexa-install-")
        self.addCleanup(shutil.rmtree, self.prefix, True)
        result = subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_programs_pages_and_examples_are_where_linux_users_look(self):
        for path in ("bin/vexa", "bin/helpshow", "share/man/man1/vexa.1",
                     "share/man/man1/helpshow.1", "share/doc/vexa/examples/decay.fit",
                     "share/doc/vexa/examples/nist/Misra1a-start1.fit",
                     "share/bash-completion/completions/vexa",
                     "share/bash-completion/completions/helpshow"):
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)), path)
        # The help files the build compiles: vexa's own where it looks, the demo by its show.
        for built, installed in (("vexa_s.hlp", "share/vexa/vexa_s.hlp"),
                                 ("demo1.hlp", "share/doc/vexa/examples/demo1.hlp")):
            if os.path.isfile(os.path.join(BUILD, built)):
                self.assertTrue(os.path.isfile(os.path.join(self.prefix, installed)), installed)
        if shutil.which("man"):
            for page in ("vexa", "helpshow"):
                shown = subprocess.run(
                    ["man", "--warnings", "-l", os.path.join(self.prefix, "share/man/man1",
                                                             page + ".1")],
                    capture_output=True, text=True, env={**os.environ, "MANWIDTH": "80"})
                self.assertEqual(shown.returncode, 0)
                self.assertEqual(shown.stderr, "", page)
                self.assertIn(page.upper() + "(1)", shown.stdout)

    def test_installed_vexa_solves_an_installed_example(self):
        installed = os.path.join(self.prefix, "bin/vexa")
        example = os.path.join(self.prefix, "share/doc/vexa/examples/kepler.fit")
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        result = subprocess.run([installed, "--solve", example, "--save", "solved.fit"],
                                stdin=subprocess.DEVNULL, capture_output=True, cwd=work.name,
                                start_new_session=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, run(["--solve", example]).stdout)
        self.assertIn(b"Function solution occurs at :        x  = 1.4992", result.stdout)
        self.assertTrue(os.path.isfile(os.path.join(work.name, "solved.fit")))

    def test_installed_vexa_finds_its_help_without_vexa_help(self):
        if not os.path.isfile(os.path.join(self.prefix, "share/vexa/vexa_s.hlp")):
            self.skipTest("the build made no help file")
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        installed = os.path.join(self.prefix, "bin/vexa")
        term = Tmux(f"sh -c 'cd {work.name} && {installed}'")  # a clean environment: no VEXA_HELP
        self.addCleanup(term.close)
        term.wait_for_text("Function Fitting and Solving")
        term.keys("F1")
        term.wait_for(lambda s: "Vexa: the main screen" in s.text(2), what="the help page")
        term.keys("Escape")
        term.wait_for(lambda s: "Vexa: the main screen" not in s.text(2), what="the main screen")


if __name__ == "__main__":
    unittest.main()
