"""Drives a program in a private tmux server and reads its screen back with colours.

A Screen is 25 rows of cells (char, fg, bg, blink), parsed from `capture-pane -p -e -N` with
one SGR state machine over the whole capture (tmux only emits changes, and state carries across
lines). Colours come back as SGR codes: fg 30-37/90-97 or ("256", n) / ("rgb", r, g, b).
"""

import os
import re
import shutil
import subprocess
import time
import uuid

# PC colour number -> the SGR colour index the 16-colour renderer uses (red and blue swap).
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]


def pc_fg(colour):
    """The SGR foreground code of a PC colour 0..15 in 16-colour mode."""
    i = PC_TO_ANSI[colour]
    return 30 + i if i < 8 else 90 + i - 8


def pc_bg(colour):
    """The SGR background code of a PC background colour 0..7."""
    return 40 + PC_TO_ANSI[colour]


class Cell:
    __slots__ = ("ch", "fg", "bg", "blink", "bold", "reverse")

    def __init__(self, ch, fg, bg, blink, bold, reverse):
        self.ch, self.fg, self.bg = ch, fg, bg
        self.blink, self.bold, self.reverse = blink, bold, reverse

    def __repr__(self):
        return f"Cell({self.ch!r}, fg={self.fg}, bg={self.bg})"


class Screen:
    def __init__(self, rows):
        self.rows = rows  # list of lists of Cell

    def text(self, row, col=1, width=None):
        """Text of a 1-based row, from col, width cells (to the end when None)."""
        cells = self.rows[row - 1][col - 1:]
        if width is not None:
            cells = cells[:width]
        return "".join(c.ch for c in cells)

    def cell(self, col, row):
        return self.rows[row - 1][col - 1]

    def dump(self):
        return "\n".join(self.text(r).rstrip() for r in range(1, len(self.rows) + 1))


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")

# What the VT100 line-drawing set shows for the letters sent while it is shifted in; tmux
# keeps the letters and marks the run with SO (0x0e) and SI (0x0f) in `capture-pane -e`.
LINE_DRAWING = dict(zip("jklmnqtuvwx`afgyz{}~_", "┘┐┌└┼─├┤┴┬│◆▒°±≤≥π£· "))


def parse_capture(data, width, height):
    """Parses `capture-pane -p -e -N` output into a Screen."""
    fg, bg, blink, bold, reverse = 39, 49, False, False, False
    line_drawing = False
    rows = []
    for line in data.split("\n")[:height]:
        cells = []
        pos = 0
        while pos < len(line):
            m = _SGR.match(line, pos)
            if m:
                params = [p for p in re.split("[;:]", m.group(1))] or ["0"]
                i = 0
                while i < len(params):
                    p = int(params[i]) if params[i] else 0
                    if p == 0:
                        fg, bg, blink, bold, reverse = 39, 49, False, False, False
                    elif p == 1:
                        bold = True
                    elif p == 5:
                        blink = True
                    elif p == 7:
                        reverse = True
                    elif p == 22:
                        bold = False
                    elif p == 25:
                        blink = False
                    elif p == 27:
                        reverse = False
                    elif 30 <= p <= 37 or 90 <= p <= 97 or p == 39:
                        fg = p
                    elif 40 <= p <= 47 or 100 <= p <= 107 or p == 49:
                        bg = p
                    elif p in (38, 48) and i + 1 < len(params):
                        mode = int(params[i + 1])
                        if mode == 5:
                            value = ("256", int(params[i + 2]))
                            i += 2
                        else:
                            value = ("rgb",) + tuple(int(x) for x in params[i + 2:i + 5])
                            i += 4
                        if p == 38:
                            fg = value
                        else:
                            bg = value
                    i += 1
                pos = m.end()
                continue
            if line[pos] == "\x1b":  # some other escape: skip it
                pos += 1
                continue
            if line[pos] in "\x0e\x0f":
                line_drawing = line[pos] == "\x0e"
                pos += 1
                continue
            ch = LINE_DRAWING.get(line[pos], line[pos]) if line_drawing else line[pos]
            cells.append(Cell(ch, fg, bg, blink, bold, reverse))
            pos += 1
        while len(cells) < width:
            cells.append(Cell(" ", fg, bg, blink, bold, reverse))
        rows.append(cells[:width])
    while len(rows) < height:
        rows.append([Cell(" ", 39, 49, False, False, False) for _ in range(width)])
    return Screen(rows)


class Tmux:
    """One private tmux server with one 80 x 25 session running a shell command."""

    def __init__(self, command, width=80, height=25, env=None):
        if shutil.which("tmux") is None:
            raise RuntimeError("tmux is not installed")
        # A name of its own for every server: a reused name could meet a server still exiting.
        self.socket = f"vexa-e2e-{os.getpid()}-{uuid.uuid4().hex[:12]}"
        self.width, self.height = width, height
        environment = {"TERM": "xterm-256color", "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                       "HOME": os.environ.get("HOME", "/tmp"), "LANG": "C.UTF-8"}
        environment.update(env or {})
        exports = " ".join(f"{k}={_quote(v)}" for k, v in environment.items())
        self._tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-s", "e2e",
                   f"env -i {exports} {command}")

    def _tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args[:1])} failed: {result.stderr.strip()}")
        return result

    def keys(self, *names):
        """Sends tmux key names (Enter, C-q, F1, C-Left, ...)."""
        self._tmux("send-keys", "-t", "e2e", *names)

    def type(self, text):
        """Types text literally."""
        self._tmux("send-keys", "-t", "e2e", "-l", "--", text)

    def capture(self):
        out = self._tmux("capture-pane", "-t", "e2e", "-p", "-e", "-N").stdout
        return parse_capture(out, self.width, self.height)

    def record_output(self, path):
        """Writes everything the programs in the pane send to the terminal to path."""
        self._tmux("pipe-pane", "-t", "e2e", "-O", f"cat > {_quote(path)}")

    def plain(self):
        return self._tmux("capture-pane", "-t", "e2e", "-p").stdout

    def cursor(self):
        """(column, row), 1-based, and whether the cursor is shown."""
        out = self._tmux("display", "-p", "-t", "e2e", "#{cursor_x} #{cursor_y} #{cursor_flag}").stdout
        x, y, flag = out.split()
        return int(x) + 1, int(y) + 1, flag == "1"

    def alternate_on(self):
        return self._tmux("display", "-p", "-t", "e2e", "#{alternate_on}").stdout.strip() == "1"

    def wait_for(self, predicate, timeout=5.0, what="screen condition"):
        """Polls the screen until predicate(Screen) holds; returns that Screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.capture()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; screen:\n{screen.dump()}")
            time.sleep(0.05)

    def wait_for_text(self, text, timeout=5.0):
        return self.wait_for(lambda s: text in s.dump(), timeout, repr(text))

    def wait_for_line(self, text, timeout=5.0):
        """Waits until some row reads exactly text (a command's output, not the command line
        that printed it)."""
        return self.wait_for(lambda s: any(s.text(r).rstrip() == text for r in range(1, len(s.rows) + 1)),
                             timeout, f"a line {text!r}")

    def wait_for_process(self, argv, timeout=10.0):
        """Waits until a process with exactly this command line runs in the pane's session, so
        that a key meant for it (^C) is not typed before it has the terminal."""
        session = self._tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}").stdout.strip()
        wanted = ("\0".join(argv) + "\0").encode()
        deadline = time.monotonic() + timeout
        while True:
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        if f.read() != wanted:
                            continue
                    with open(f"/proc/{pid}/stat") as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                    # After the name: state, ppid, pgrp, session, tty, foreground group.
                    if fields[3] == session and fields[2] == fields[5]:
                        return int(pid)
                except OSError:
                    continue
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {argv} in the foreground")
            time.sleep(0.05)

    def close(self):
        self._tmux("kill-server", check=False)


def _quote(value):
    return "'" + value.replace("'", "'\\''") + "'"
