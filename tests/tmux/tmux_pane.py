"""A private tmux server with one pane, for the terminal tests.

Each test runs its own server (its socket in the pane's folder) with a shell in an 80 x 25 (or
other) pane, types into it with send-keys and reads it back with
capture-pane; waits are bounded polls, never fixed sleeps.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77   # CTest's SKIP_RETURN_CODE
PROMPT = "PROMPT$ "


class Failure(Exception):
    pass


def require_tmux():
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        sys.exit(SKIP)


class Pane:
    count = 0

    def __init__(self, name, width=80, height=25, term="tmux-256color", shell="sh"):
        Pane.count += 1
        self.dir = tempfile.mkdtemp(prefix="mxterm-%s-" % name)
        # The server's socket in the pane's own folder, so that closing the
        # pane leaves nothing behind (tmux -L would leave it in /tmp/tmux-UID).
        self.socket = os.path.join(self.dir, "tmux.socket")
        env = dict(os.environ)
        env.update({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "PS1": PROMPT, "ENV": ""})
        env.pop("TMUX", None)
        self.env = env
        try:
            self._start(width, height, term, shell)
        except BaseException:
            self.close()
            raise

    def _start(self, width, height, term, shell):
        config = os.path.join(self.dir, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g default-terminal %s\n" % term)
            f.write("set -s escape-time 10\n")
            f.write("set -g status off\n")
            f.write("set -g history-limit 100\n")
            # Every bell the program rings adds a line to a file.
            self.bell_file = os.path.join(self.dir, "bells")
            f.write("set -g monitor-bell on\nset -g bell-action any\n")
            f.write("set-hook -g alert-bell 'run-shell \"echo bell >> %s\"'\n" % self.bell_file)
        self._tmux("-f", config, "new-session", "-d", "-s", "main", "-x", str(width),
                   "-y", str(height), "-c", self.dir, shell)
        self.wait_for(lambda s: s.strip(), "the shell")
        self.text("PS1='%s'" % PROMPT)   # root's sh sets its own prompt over the environment's
        self.keys("Enter")
        self.wait_for(lambda s: PROMPT in s, "the shell's prompt")

    def _tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-S", self.socket] + list(args), env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if check and result.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def close(self):
        self._tmux("kill-server", check=False)
        shutil.rmtree(self.dir, ignore_errors=True)

    # A pane is a context manager: `with Pane("name") as pane:` closes it
    # (server and folder) however the block ends.
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # ---- typing ----------------------------------------------------------
    def keys(self, *names):
        """Named keys as tmux knows them: Down, Escape, F1, C-Left, M-x ..."""
        for name in names:
            self._tmux("send-keys", "-t", "main", name)

    def text(self, text):
        self._tmux("send-keys", "-t", "main", "-l", text)

    def bytes(self, data):
        """Bytes as a terminal sends them, in one write (send-keys -H)."""
        self._tmux("send-keys", "-t", "main", "-H", *("%02x" % b for b in data))

    def run(self, command):
        """Types a shell command line; the shell then reports the status and
        whether the terminal modes are as they were before."""
        # The markers are split in the typed line, so that its echo never
        # passes for the shell's answer.
        line = ("clear; stty -g > .stty-before; %s; echo EX\"\"IT=$?; stty -g > .stty-after; "
                "cmp -s .stty-before .stty-after && echo MO\"\"DES=SAME || echo MO\"\"DES=CHANGED"
                % command)
        self.text(line)
        self.keys("Enter")

    def recording_pid(self, command):
        """A command line that runs `command` with its process id in a file
        and ends with its status (128 + the signal that ended it); a shell
        would abandon the line when its child dies of SIGINT."""
        wrapper = ("import subprocess, sys; p = subprocess.Popen(sys.argv[1:]); "
                   "open('program.pid', 'w').write(str(p.pid)); s = p.wait(); "
                   "sys.exit(128 - s if s < 0 else s)")
        return "python3 -c %s %s" % (quote(wrapper), command)

    def pid(self):
        """The recorded process id (the file goes, so the next run records anew)."""
        path = os.path.join(self.dir, "program.pid")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            try:
                with open(path) as f:
                    text = f.read()
                if text:
                    os.unlink(path)
                    return int(text)
            except FileNotFoundError:
                pass
            time.sleep(0.02)
        raise Failure("the program's process id was not recorded")

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))

    # ---- reading ---------------------------------------------------------
    def screen(self):
        return self._tmux("capture-pane", "-p", "-t", "main")

    def coded(self):
        """The pane with its SGR codes and the line-drawing set's shifts
        (SO before line-drawing characters, SI after), as tmux keeps them."""
        return self._tmux("capture-pane", "-p", "-e", "-t", "main")

    def styled(self):
        return parse_styles(self._tmux("capture-pane", "-p", "-e", "-t", "main"))

    def flags(self):
        names = ("mouse_any_flag mouse_all_flag mouse_button_flag mouse_standard_flag "
                 "mouse_sgr_flag mouse_utf8_flag keypad_flag keypad_cursor_flag alternate_on "
                 "cursor_flag cursor_x cursor_y").split()
        values = self._tmux("display", "-p", "-t", "main",
                            " ".join("#{%s}" % n for n in names)).split()
        return dict(zip(names, values))

    def bells(self):
        try:
            with open(self.bell_file) as f:
                return len(f.read().split())
        except FileNotFoundError:
            return 0

    def wait_bells(self, count, timeout=5.0):
        """Exactly `count` bells: waits for them, then a moment for more."""
        deadline = time.monotonic() + timeout
        while self.bells() < count and time.monotonic() < deadline:
            time.sleep(0.03)
        time.sleep(0.3)
        if self.bells() != count:
            raise Failure("%d bells rang, %d expected" % (self.bells(), count))

    def wait_for(self, predicate, what, timeout=5.0):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise Failure("waited %.0f s for %s; the pane shows:\n%s" % (timeout, what, screen))
            time.sleep(0.03)

    def wait_text(self, text, timeout=5.0):
        return self.wait_for(lambda s: text in s, repr(text), timeout)

    def wait_line(self, line, timeout=5.0):
        """A line of the pane is `line` (trailing blanks aside)."""
        return self.wait_for(lambda s: line.strip() in (l.strip() for l in s.split("\n")), repr(line), timeout)

    def wait_styled(self, predicate, what, timeout=5.0):
        deadline = time.monotonic() + timeout
        while True:
            grid = self.styled()
            if predicate(grid):
                return grid
            if time.monotonic() > deadline:
                raise Failure("waited %.0f s for %s; the pane shows:\n%s"
                              % (timeout, what, "\n".join(row_text(grid, r) for r in range(len(grid)))))
            time.sleep(0.03)

    def wait_exit(self, status=0, timeout=5.0):
        """The program ended with `status`, the shell's prompt is back and the
        terminal's modes are those of before the program."""
        screen = self.wait_text("MODES=", timeout)
        self.wait_for(lambda s: s.rstrip().endswith(PROMPT.rstrip()), "the prompt")
        if "EXIT=%d" % status not in screen:
            raise Failure("expected EXIT=%d:\n%s" % (status, screen))
        if "MODES=SAME" not in screen:
            raise Failure("the terminal modes were not restored:\n%s" % screen)
        flags = self.flags()
        left_on = [n for n in flags if n.endswith("_flag") and n != "cursor_flag" and flags[n] != "0"]
        if flags["alternate_on"] != "0":
            left_on.append("alternate screen")
        if flags["cursor_flag"] != "1":
            left_on.append("cursor hidden")
        if left_on:
            raise Failure("left set after the program: %s" % ", ".join(left_on))
        return screen


def quote(path):
    return shlex.quote(path)


# ---- capture-pane -e: a small SGR parser ----------------------------------
# Each cell is (character, fg, bg, attributes). Colours: None for the
# terminal's default, else a 256-colour index (0-15 for the ANSI ones).
# The state carries across lines, as capture-pane writes codes only where
# the style changes.
class Style:
    def __init__(self):
        self.fg = None
        self.bg = None
        self.attrs = set()

    def copy(self):
        s = Style()
        s.fg, s.bg, s.attrs = self.fg, self.bg, set(self.attrs)
        return s

    def apply(self, codes):
        codes = [int(c) if c else 0 for c in codes.split(";")] if codes else [0]
        i = 0
        names = {1: "bold", 2: "dim", 3: "italic", 4: "underline", 5: "blink", 7: "reverse", 8: "hidden"}
        offs = {22: ("bold", "dim"), 23: ("italic",), 24: ("underline",), 25: ("blink",),
                27: ("reverse",), 28: ("hidden",)}
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.fg, self.bg, self.attrs = None, None, set()
            elif c in names:
                self.attrs.add(names[c])
            elif c in offs:
                self.attrs.difference_update(offs[c])
            elif 30 <= c <= 37:
                self.fg = c - 30
            elif 40 <= c <= 47:
                self.bg = c - 40
            elif 90 <= c <= 97:
                self.fg = c - 90 + 8
            elif 100 <= c <= 107:
                self.bg = c - 100 + 8
            elif c == 39:
                self.fg = None
            elif c == 49:
                self.bg = None
            elif c in (38, 48) and i + 1 < len(codes):
                if codes[i + 1] == 5 and i + 2 < len(codes):
                    value = codes[i + 2]
                    i += 2
                elif codes[i + 1] == 2 and i + 4 < len(codes):
                    value = tuple(codes[i + 2:i + 5])
                    i += 4
                else:
                    value = None
                    i += 1
                if c == 38:
                    self.fg = value
                else:
                    self.bg = value
            i += 1


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse_styles(capture):
    style = Style()
    grid = []
    for line in capture.split("\n"):
        row = []
        at = 0
        for m in SGR.finditer(line):
            for ch in line[at:m.start()]:
                row.append((ch, style.fg, style.bg, frozenset(style.attrs)))
            style.apply(m.group(1))
            at = m.end()
        for ch in line[at:]:
            row.append((ch, style.fg, style.bg, frozenset(style.attrs)))
        grid.append(row)
    return grid


def row_text(grid, row):
    return "".join(cell[0] for cell in grid[row]) if row < len(grid) else ""


# The 256-colour indices the host gives the PC's sixteen colours.
PC_256 = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]


def pc_attribute(cell):
    """The PC attribute a cell shows (256-colour terminal), or None."""
    _, fg, bg, attrs = cell
    if fg not in PC_256 or bg not in PC_256[:8]:
        return None
    return (0x80 if "blink" in attrs else 0) | PC_256.index(bg) << 4 | PC_256.index(fg)


def wait_file(path, expected):
    """The file at `path` comes to hold `expected` within 5 s."""
    deadline = time.monotonic() + 5
    written = None
    while time.monotonic() < deadline and written != expected:
        time.sleep(0.03)
        if os.path.exists(path):
            with open(path, "rb") as f:
                written = f.read()
    if written != expected:
        raise Failure("%s holds %r, not %r" % (path, written, expected))


def main(scenarios):
    """Runs the scenario named on the command line: scenario(args)."""
    require_tmux()
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(scenarios))
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.source = os.path.abspath(args.source)
    try:
        scenarios[args.scenario](args)
    except Failure as failure:
        print("FAILED: %s" % failure)
        sys.exit(1)
    print("passed")
