#!/usr/bin/env python3
"""Checks every #include of the source tree against the table of allowed edges in
docs/architecture.md: a quoted include of another folder must be listed for the including
folder, and operating-system headers may appear only in platform/ (and in tests, tools and
benchmarks, which are programs of their own).

It also reads the build's libraries and programs from the CMakeLists.txt files and checks that a
source includes only headers of the libraries its target links, and that the targets the second
table of docs/architecture.md names link no screen: not the library of the console."""
import os
import pathlib
import re
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TABLE_START = "<!-- allowed-includes -->"
TABLE_END = "<!-- /allowed-includes -->"
SCREEN_FREE_START = "<!-- screen-free -->"
SCREEN_FREE_END = "<!-- /screen-free -->"
# The console every screen draws on: a target that links its library links a screen.
CONSOLE = "screen/console.cpp"
SOURCE_SUFFIXES = {".h", ".cpp", ".cc", ".c"}
# Folders that may include anything of the project (they are not part of a layer).
UNCHECKED = {"tests", "bench", "build", "examples", "docs", "cmake", "tools"}
# Headers that reach the terminal, processes, signals, the file system's raw calls, the dynamic
# linker or the scheduler.
SYSTEM_HEADERS = re.compile(
    r"<(termios\.h|unistd\.h|poll\.h|signal\.h|csignal|fcntl\.h|dirent\.h|spawn\.h|pty\.h"
    r"|langinfo\.h|pwd\.h|glob\.h|fnmatch\.h|dlfcn\.h|sched\.h|pthread\.h|sys/[a-z_/]+\.h)>")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"][^>"]+[>"])')


def table_rows(text, start_mark, end_mark):
    """The rows of the markdown table between the two marks, as lists of cells."""
    start, end = text.index(start_mark), text.index(end_mark)
    rows = []
    for line in text[start:end].splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) >= 2 and cells[0].startswith("`"):
            rows.append(cells)
    return rows


def read_rules(text):
    """{folder: [allowed targets]} from the markdown table; a target is 'folder/' or a path."""
    return {cells[0].strip("`").rstrip("/"): re.findall(r"`([^`]+)`", cells[1])
            for cells in table_rows(text, TABLE_START, TABLE_END)}


def read_screen_free(text):
    """The targets of the second table, which must link no screen."""
    return [cells[0].strip("`") for cells in table_rows(text, SCREEN_FREE_START, SCREEN_FREE_END)]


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


CMAKE_CALL = re.compile(r"\b(add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)")


def read_targets(root):
    """{target: (sources, links)} of every CMakeLists.txt under root: the source files (paths
    from root) of each library and program, and the targets of the build it links."""
    sources, links = {}, {}
    for cmake in sorted(root.rglob("CMakeLists.txt")):
        rel = cmake.relative_to(root)
        if rel.parts[0] == "build" or rel.parts[0].startswith("."):
            continue
        text = "\n".join(line.split("#", 1)[0] for line in cmake.read_text().splitlines())
        for call, arguments in CMAKE_CALL.findall(text):
            words = arguments.split()
            if not words:
                continue
            name, rest = words[0], words[1:]
            if call == "target_link_libraries":
                links.setdefault(name, set()).update(rest)
                continue
            folder = rel.parent
            sources.setdefault(name, set()).update(
                pathlib.PurePosixPath(os.path.normpath(folder / w)).as_posix()
                for w in rest if pathlib.PurePath(w).suffix in SOURCE_SUFFIXES and "$" not in w)
    return {name: (files, {t for t in links.get(name, ()) if t in sources})
            for name, files in sources.items()}


def closure(targets, name):
    """name and every target it links, directly or through others."""
    seen, todo = set(), [name]
    while todo:
        t = todo.pop()
        if t not in seen:
            seen.add(t)
            todo.extend(targets[t][1])
    return seen


def owners(targets, root, header):
    """The targets a project header belongs to: those that compile its .cpp; for a header
    without one, every target with a source in its folder; none for a header of no target."""
    source = str(pathlib.PurePosixPath(header).with_suffix(".cpp"))
    found = {t for t, (files, _) in targets.items() if source in files}
    if found or (root / source).exists():
        return found
    folder = str(pathlib.PurePosixPath(header).parent)
    return {t for t, (files, _) in targets.items()
            if any(str(pathlib.PurePosixPath(f).parent) == folder for f in files)}


def link_violations(root, targets, screen_free):
    """A target's source (or its header) that includes a header of a target it does not link;
    a screen-free target that links the console's library."""
    found = []
    for name in screen_free:
        if name not in targets:
            found.append(f"{name}: no such target in the build")
            continue
        for console_library in sorted(owners(targets, root, CONSOLE)):
            if console_library in closure(targets, name):
                found.append(f"{name} links {console_library}, the library of the console")
    for name, (files, _) in sorted(targets.items()):
        linked = closure(targets, name)
        own = set(files) | {str(pathlib.PurePosixPath(f).with_suffix(".h")) for f in files}
        for rel in sorted(own):
            if rel.split("/")[0] in ("tests", "bench") or not (root / rel).is_file():
                continue
            for number, line in enumerate((root / rel).read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m or not m.group(1).startswith('"'):
                    continue
                included = m.group(1).strip('"')
                holders = owners(targets, root, included) if (root / included).is_file() else set()
                if holders and not holders & linked:
                    found.append(f"{rel}:{number}: {name} includes {included} of "
                                 f"{' '.join(sorted(holders))}, which it does not link")
    return found


class Includes(unittest.TestCase):
    def test_every_include_follows_the_table(self):
        rules = read_rules((ROOT / "docs" / "architecture.md").read_text())
        self.assertIn("platform", rules)
        self.assertEqual(violations(ROOT, rules), [])

    def test_every_include_follows_the_links(self):
        text = (ROOT / "docs" / "architecture.md").read_text()
        screen_free = read_screen_free(text)
        self.assertIn("vexa_batch", screen_free)
        self.assertEqual(link_violations(ROOT, read_targets(ROOT), screen_free), [])

    def test_the_link_check_catches_a_screen_and_an_unlinked_include(self):
        # A tool that reaches the console through a library, and a library that includes a
        # header of one it does not link.
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            tree = pathlib.Path(tmp)
            for folder in ("screen", "core", "tool"):
                (tree / folder).mkdir()
            (tree / "screen" / "console.cpp").write_text("")
            (tree / "screen" / "console.h").write_text("")
            (tree / "core" / "text.cpp").write_text('#include "screen/console.h"\n')
            (tree / "tool" / "main.cpp").write_text('#include "core/text.h"\n')
            (tree / "screen" / "CMakeLists.txt").write_text("add_library(lib_screen console.cpp)\n")
            (tree / "core" / "CMakeLists.txt").write_text(
                "# the core\nadd_library(lib_core\n  text.cpp\n)\n")
            (tree / "tool" / "CMakeLists.txt").write_text(
                "add_executable(tool main.cpp)\n"
                "target_link_libraries(tool PRIVATE lib_core lib_glue)\n"
                "add_library(lib_glue ../screen/console.cpp)\n")
            targets = read_targets(tree)
            self.assertEqual(targets["lib_core"], ({"core/text.cpp"}, set()))
            self.assertEqual(link_violations(tree, targets, ["tool", "lib_core", "nothing"]), [
                "tool links lib_glue, the library of the console",
                "nothing: no such target in the build",
                "core/text.cpp:1: lib_core includes screen/console.h of lib_glue lib_screen, "
                "which it does not link",
            ])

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
