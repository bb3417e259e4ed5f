#!/usr/bin/env python3
"""Checks every #include of the source tree against the table of allowed edges in
docs/architecture.md: a quoted include of another folder must be listed for the including
folder, and operating-system headers may appear only in platform/ (and in tests, tools and
benchmarks, which are programs of their own)."""
import pathlib
import re
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TABLE_START = "<!-- allowed-includes -->"
TABLE_END = "<!-- /allowed-includes -->"
SOURCE_SUFFIXES = {".h", ".cpp", ".cc", ".c"}
# Folders that may include anything of the project (they are not part of a layer).
UNCHECKED = {"tests", "bench", "build", "examples", "docs", "cmake", "tools"}
# Headers that reach the terminal, processes, signals or the file system's raw calls.
SYSTEM_HEADERS = re.compile(
    r"<(termios\.h|unistd\.h|poll\.h|signal\.h|csignal|fcntl\.h|dirent\.h|spawn\.h|pty\.h"
    r"|langinfo\.h|pwd\.h|glob\.h|fnmatch\.h|sys/[a-z_/]+\.h)>")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"][^>"]+[>"])')


def read_rules(text):
    """{folder: [allowed targets]} from the markdown table; a target is 'folder/' or a path."""
    start, end = text.index(TABLE_START), text.index(TABLE_END)
    rules = {}
    for line in text[start:end].splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 2 or not cells[0].startswith("`"):
            continue
        folder = cells[0].strip("`").rstrip("/")
        targets = re.findall(r"`([^`]+)`", cells[1])
        rules[folder] = targets
    return rules


def allowed(targets, included):
    for t in targets:
        if t.endswith("/") and included.startswith(t):
            return True
        if included == t:
            return True
    return False


def violations(root, rules):
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        rel = path.relative_to(root)
        folder = rel.parts[0]
        if len(rel.parts) == 1 or folder in UNCHECKED or folder.startswith("."):
            continue
        if folder not in rules:
            found.append(f"{rel}: folder {folder}/ has no row in the table")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            if name.startswith("<"):
                if folder != "platform" and SYSTEM_HEADERS.match(name):
                    found.append(f"{rel}:{number}: {name} outside platform/")
                continue
            included = name.strip('"')
            if "/" not in included or included.split("/")[0] == folder:
                continue
            if not allowed(rules[folder], included):
                found.append(f"{rel}:{number}: {folder}/ may not include {included}")
    return found


class Includes(unittest.TestCase):
    def test_every_include_follows_the_table(self):
        rules = read_rules((ROOT / "docs" / "architecture.md").read_text())
        self.assertIn("platform", rules)
        self.assertEqual(violations(ROOT, rules), [])

    def test_the_check_catches_a_wrong_edge(self):
        # The rules of a two-layer tree, and an include that goes back up.
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            tree = pathlib.Path(tmp)
            (tree / "low").mkdir()
            (tree / "high").mkdir()
            (tree / "low" / "a.h").write_text('#include "high/b.h"\n#include <unistd.h>\n')
            (tree / "high" / "b.h").write_text('#include "low/a.h"\n')
            rules = {"low": [], "high": ["low/"]}
            self.assertEqual(violations(tree, rules), [
                "low/a.h:1: low/ may not include high/b.h",
                "low/a.h:2: <unistd.h> outside platform/",
            ])


if __name__ == "__main__":
    sys.exit(unittest.main())
