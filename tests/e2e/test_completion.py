"""The shell's completion of vexa and helpshow, as bash-completion runs it: vexa's options (every
one that --help names, the ones a typed start fits) and file names after them; helpshow's help
files, then slide shows, and /c."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from programs import HERE, VEXA

BUILD = os.environ.get("VEXA_BUILD_DIR", os.path.join(HERE, "../../build"))
VEXA_COMPLETION = os.path.join(BUILD, "completion/vexa")
HELPSHOW_COMPLETION = os.path.join(HERE, "../../tools/completion/helpshow.bash")
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"


def complete(script, words, cwd):
    """What the completion function that script registers offers for the command line words,
    the last one being completed."""
    quoted = " ".join("'" + w.replace("'", "'\\''") + "'" for w in words)
    program = f"""
. {BASH_COMPLETION}
. '{script}'
COMP_WORDS=({quoted})
COMP_CWORD={len(words) - 1}
COMP_LINE="${{COMP_WORDS[*]}}"
COMP_POINT=${{#COMP_LINE}}
function=$(complete -p {words[0]} | sed -E 's/.*-F ([^ ]+) .*/\\1/')
"$function" {words[0]} "${{COMP_WORDS[COMP_CWORD]}}" "${{COMP_WORDS[COMP_CWORD-1]}}" 2>/dev/null
printf '%s\\n' "${{COMPREPLY[@]}}"
"""
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", program], cwd=cwd,
                            capture_output=True, text=True, check=True)
    return sorted(line for line in result.stdout.split("\n") if line)


@unittest.skipUnless(shutil.which("bash") and os.path.exists(BASH_COMPLETION),
                     "bash-completion is not installed")
class Completion(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_vexa_options(self):
        self.assertEqual(complete(VEXA_COMPLETION, ["vexa", "--so"], self.dir), ["--solve"])
        self.assertEqual(complete(VEXA_COMPLETION, ["vexa", "--solve", "x.fit", "--ra"], self.dir),
                         ["--range"])
        # Every option the help text names is offered, and nothing that is no option.
        usage = subprocess.run([VEXA, "--help"], capture_output=True, text=True).stdout
        named = set(re.findall(r"(?:^|[\s\[(|,])(--?[A-Za-z][A-Za-z0-9-]*)", usage))
        offered = set(complete(VEXA_COMPLETION, ["vexa", "-"], self.dir))
        self.assertEqual(named - offered, set())
        self.assertTrue(all(o.startswith("-") for o in offered), offered)
        # After an option, what follows is a file name (or a number): left to the shell.
        self.assertEqual(complete(VEXA_COMPLETION, ["vexa", "--solve", ""], self.dir), [])
        # An option that takes one of a few words is offered those words.
        cases = [
            (["vexa", "--graph", "p.fit", "o.png", "--display", "h"], ["herc"]),
            (["vexa", "--solve", "p.fit", "--format", ""], ["auto", "natural", "scientific"]),
            (["vexa", "--graph", "p.fit", "o.svg", "--background", "b"], ["black"]),
        ]
        for words, offered in cases:
            with self.subTest(" ".join(words)):
                self.assertEqual(complete(VEXA_COMPLETION, words, self.dir), offered)

    def test_helpshow_files(self):
        for name in ("guide.hlp", "tour.shw", "notes.txt"):
            open(os.path.join(self.dir, name), "w").close()
        os.mkdir(os.path.join(self.dir, "more"))
        cases = [
            (["helpshow", ""], ["/c", "guide.hlp", "more"]),
            (["helpshow", "g"], ["guide.hlp"]),
            (["helpshow", "guide.hlp", ""], ["/c", "more", "tour.shw"]),
            (["helpshow", "/c", "guide", ""], ["/c", "more", "tour.shw"]),
            (["helpshow", "guide.hlp", "tour.shw", ""], ["/c"]),
        ]
        for words, offered in cases:
            with self.subTest(" ".join(words)):
                self.assertEqual(complete(HELPSHOW_COMPLETION, words, self.dir), offered)


if __name__ == "__main__":
    unittest.main()
