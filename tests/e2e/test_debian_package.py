"""The Debian package, the Debian way: built by dpkg-buildpackage (through cmake/build-deb, as
`make deb` does), checked by lintian, installed into this machine with dpkg, used as installed
(vexa --version, --solve and --graph on an installed example, its manual page, F1 finding the
installed help in tmux, the shell completing --solve) and removed without a file left behind.

It changes the machine, so it runs only where the Debian tools are, as root, with no vexa
package installed already; elsewhere it is skipped with the reason. CTest label: package."""

import os
import shutil
import subprocess
import tempfile
import unittest

from programs import HERE
from tmux_screen import Tmux

TOP = os.path.abspath(os.path.join(HERE, "../.."))
TOOLS = ("dpkg-buildpackage", "dh", "lintian", "dpkg", "man", "tmux", "bash")


def why_not():
    """The reason the test cannot run here, or None."""
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        return "the Debian tools are missing: " + ", ".join(missing) + " (make packages)"
    if not os.path.exists("/usr/share/bash-completion/bash_completion"):
        return "bash-completion is not installed"
    if os.geteuid() != 0:
        return "installing a package needs root"
    if subprocess.run(["dpkg", "-s", "vexa"], capture_output=True).returncode == 0:
        return "a vexa package is installed on this machine already"
    return None


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


@unittest.skipIf(why_not(), why_not())
class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="vexa-deb-")
        built = run([os.path.join(TOP, "cmake/build-deb"), cls.out], timeout=1800)
        if built.returncode != 0:
            shutil.rmtree(cls.out, True)
            raise AssertionError("the package did not build:\n" + built.stdout[-3000:] +
                                 built.stderr[-3000:])
        cls.version = run(["dpkg-parsechangelog", "-l", os.path.join(TOP, "debian/changelog"),
                           "-S", "Version"]).stdout.strip()
        cls.deb = os.path.join(cls.out, f"vexa_{cls.version}_{cls.arch()}.deb")
        cls.changes = os.path.join(cls.out, f"vexa_{cls.version}_{cls.arch()}.changes")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, True)

    @staticmethod
    def arch():
        return run(["dpkg", "--print-architecture"]).stdout.strip()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="vexa-deb-work-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def test_build_install_use_remove(self):
        # lintian: no error (warnings and notes are printed for whoever reads the log).
        checked = run(["lintian", "--fail-on", "error", self.changes])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        # The dependencies come from the binaries: the C library at least, with its version.
        depends = run(["dpkg-deb", "-f", self.deb, "Depends"]).stdout
        self.assertRegex(depends, r"libc6 \(>= [0-9.]+\)")
        # The libraries vexa opens only when a picture needs them are no link of the binary:
        # the package recommends them, with the versions their own packages ask for.
        recommends = run(["dpkg-deb", "-f", self.deb, "Recommends"]).stdout
        for package in ("libpng16-16", "libcairo2", "libchafa0", "zlib1g"):
            self.assertRegex(recommends, package + r" \(>= [0-9:.a-z~+-]+\)")

        # Installed whole, even where dpkg is told to leave out manual pages and documents.
        self.addCleanup(run, ["dpkg", "--purge", "vexa"])
        installed = run(["dpkg", "--path-include=/usr/share/man/*",
                         "--path-include=/usr/share/doc/vexa/*", "-i", self.deb])
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        files = [f for f in run(["dpkg", "-L", "vexa"]).stdout.split("\n") if f]
        for path in ("/usr/bin/vexa", "/usr/bin/helpshow", "/usr/share/vexa/vexa_s.hlp",
                     "/usr/share/bash-completion/completions/vexa",
                     "/usr/share/bash-completion/completions/helpshow",
                     "/usr/share/doc/vexa/examples/decay.fit"):
            self.assertIn(path, files)

        self.assertEqual(run(["vexa", "--version"]).stdout, f"vexa {self.version}\n")
        solved = run(["vexa", "--solve", "/usr/share/doc/vexa/examples/decay.fit"], cwd=self.work,
                     stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual(solved.returncode, 0, solved.stderr)
        self.assertIn("Function Values vs Supplied Data", solved.stdout)
        for picture in ("decay.png", "decay.svg"):
            drawn = run(["vexa", "--graph", "/usr/share/doc/vexa/examples/decay.fit", picture],
                        cwd=self.work, stdin=subprocess.DEVNULL, timeout=60)
            self.assertEqual(drawn.returncode, 0, drawn.stderr)
            self.assertGreater(os.path.getsize(os.path.join(self.work, picture)), 1000)
        self.assertEqual(run(["man", "-w", "vexa"]).stdout.strip(),
                         "/usr/share/man/man1/vexa.1.gz")

        # F1 in the installed vexa finds the installed help (no VEXA_HELP, no help file here).
        term = Tmux(f"sh -c 'cd {self.work} && /usr/bin/vexa'")
        self.addCleanup(term.close)
        term.wait_for_text("Function Fitting and Solving")
        term.keys("F1")
        term.wait_for(lambda s: "Vexa: the main screen" in s.text(2), what="the help page")
        term.keys("Escape")
        term.keys("C-q")
        term.type("Y")

        # The shell completes the option, as an interactive bash with bash-completion does.
        shell = Tmux(f"bash --norc --noprofile", env={"PS1": "$ "})
        self.addCleanup(shell.close)
        shell.type(". /usr/share/bash-completion/bash_completion")
        shell.keys("Enter")
        shell.type("vexa --so")
        shell.keys("Tab")
        shell.wait_for(lambda s: any(s.text(r).rstrip().endswith("$ vexa --solve")
                                     for r in range(1, 26)), what="vexa --solve completed")

        removed = run(["dpkg", "--purge", "vexa"])
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        self.assertNotEqual(run(["dpkg", "-s", "vexa"]).returncode, 0)
        # Nothing of the package is left: its files, and its own directories.
        left = [f for f in files if os.path.isfile(f) or os.path.islink(f)]
        self.assertEqual(left, [])
        for directory in ("/usr/share/vexa", "/usr/share/doc/vexa"):
            self.assertFalse(os.path.exists(directory), directory)


if __name__ == "__main__":
    unittest.main()
