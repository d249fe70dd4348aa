"""MX2ASC itself in tmux: the main window and its bar, an error window, a
conversion, the mouse, a missing library or main window, a small terminal
and SIGTERM. The program runs in a temporary directory with MELODAX at the
build directory's MX.WLB."""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_pane import SKIP, Failure, Pane, main, pc_attribute, quote, row_text, wait_file  # noqa: E402

ITEMS = ["1 Instrument: binary\u2192ASCII", "2 Page:       binary\u2192ASCII",
         "3 Instrument: ASCII\u2192binary", "4 Page:       ASCII\u2192binary"]


def program(args, melodax=None):
    melodax = melodax if melodax is not None else args.build + "/"
    return "env MELODAX=%s %s" % (quote(melodax), quote(os.path.join(args.build, "mx2asc")))


def start(args, name, width=80, height=25, melodax=None):
    pane = Pane(name, width, height)
    pane.run(program(args, melodax))
    return pane


def menu_rows(screen):
    """The screen row and column of each item text, or None when not all show."""
    rows = screen.split("\n")
    found = []
    for item in ITEMS:
        at = [(r, line.find(item)) for r, line in enumerate(rows) if item in line]
        if len(at) != 1:
            return None
        found.append(at[0])
    return found


def wait_menu(pane):
    screen = pane.wait_for(lambda s: menu_rows(s) is not None, "the main menu's four items")
    return menu_rows(screen)


def bar_on(pane, places, item):
    """The bar (0Fh) lies on `item` and no other item, whose cells are 17h."""
    def shows(grid):
        for index, (row, column) in enumerate(places):
            attribute = pc_attribute(grid[row][column])
            if attribute != (0x0F if index == item else 0x17):
                return False
        return True
    pane.wait_styled(shows, "the bar on item %d" % item)


def menu(args):
    with start(args, "menu") as pane:
        places = wait_menu(pane)
        bar_on(pane, places, 0)
        for key, item in (("Down", 1), ("Down", 2), ("Up", 1), ("End", 3), ("Home", 0)):
            pane.keys(key)
            bar_on(pane, places, item)
        pane.keys("Escape")
        screen = pane.wait_exit(0)
        if any(item in screen for item in ITEMS):
            raise Failure("the menu is still on the terminal after the end:\n" + screen)


def error_window(args):
    with start(args, "error") as pane:
        wait_menu(pane)
        pane.keys("Enter")
        pane.wait_text("Binary Instrument file:")
        pane.text("nosuch")
        pane.keys("Enter")
        pane.wait_text("Nonexistent filename: NOSUCH.INT")
        pane.keys("Space")   # any key answers it
        pane.wait_for(lambda s: "Nonexistent" not in s and "Binary Instrument file:" in s,
                      "the prompt again without the error window")
        pane.keys("Escape")
        wait_menu(pane)
        pane.keys("Escape")
        pane.wait_exit(0)


def conversion(args):
    with Pane("convert") as pane:
        records = [(1, -2, 300, -32768, 32767, 0, 42), (7, 6, 5, 4, 3, 2, 1)]
        with open(os.path.join(pane.dir, "song.int"), "wb") as f:
            for record in records:
                f.write(struct.pack("<7h", *record))
        pane.run(program(args))
        wait_menu(pane)
        pane.keys("Enter")
        pane.wait_text("Binary Instrument file:")
        pane.text("song")
        pane.keys("Enter")
        pane.wait_text("ASCII Instrument file:")
        pane.wait_text("SONG.ASC")
        pane.keys("Enter")
        # The output file is complete once the program has closed it. The end
        # of the input is noticed at the read after the last record: one
        # empty line more.
        expected = b"".join(b"".join(b"%6d" % v for v in r) + b"\r\n" for r in records) + b"\r\n"
        wait_file(os.path.join(pane.dir, "SONG.ASC"), expected)
        pane.keys("Escape")
        pane.wait_exit(0)


def mouse(args):
    with start(args, "mouse") as pane:
        places = wait_menu(pane)
        bar_on(pane, places, 0)
        row, column = places[0]
        x, y = column + 3, row + 1   # 1-based report coordinates of item 0
        # The first report places the pointer; one row down is one item.
        pane.text("\x1b[<35;%d;%dM\x1b[<35;%d;%dM" % (x, y, x, y + 1))
        bar_on(pane, places, 1)
        pane.text("\x1b[<0;%d;%dM" % (x, y + 1))
        pane.text("\x1b[<0;%d;%dm" % (x, y + 1))
        pane.wait_text("Binary Page file:")
        pane.keys("Escape")
        wait_menu(pane)
        pane.keys("Escape")
        pane.wait_exit(0)


def desktop_pointer(args):
    """The mouse of a desktop: the wheel moves the bar by one item; in the
    prompt the first report after typed keys moves nothing (a hand coming
    back to the mouse), so it takes three rows of travel, not two, to
    accept; without the focus the pointer moves nothing at all."""
    def motion(column, row):
        return "\x1b[<35;%d;%dM" % (column, row)

    with start(args, "pointer") as pane:
        places = wait_menu(pane)
        row, column = places[0]
        x, y = column + 3, row + 1
        bar_on(pane, places, 0)
        pane.text("\x1b[<65;%d;%dM" % (x, y))   # wheel down
        bar_on(pane, places, 1)
        pane.text("\x1b[<65;%d;%dM\x1b[<65;%d;%dM\x1b[<64;%d;%dM" % (x, y, x, y, x, y))
        bar_on(pane, places, 2)
        pane.text("\x1b[<64;%d;%dM\x1b[<64;%d;%dM" % (x, y, x, y))
        bar_on(pane, places, 0)
        pane.keys("Enter")
        pane.wait_text("Binary Instrument file:")
        pane.text(motion(10, 10))   # where the pointer is
        pane.text("song")
        pane.wait_text("SONG")
        pane.text(motion(10, 11) + motion(10, 12))
        time.sleep(0.3)
        if "Nonexistent" in pane.screen():
            raise Failure("two rows of motion right after typing accepted the name")
        pane.text(motion(10, 13))
        pane.wait_text("Nonexistent filename: SONG.INT")
        pane.keys("Space")
        pane.wait_for(lambda s: "Nonexistent" not in s, "the error window to close")
        pane.text(motion(10, 13) + "\x1b[O" + motion(10, 20) + motion(10, 24) + "\x1b[I" + motion(10, 24))
        time.sleep(0.3)
        if "Nonexistent" in pane.screen() or "Binary Instrument file:" not in pane.screen():
            raise Failure("the pointer moved without the focus ended the input:\n" + pane.screen())
        pane.text(motion(10, 22) + motion(10, 21) + motion(10, 20))   # up two PC rows: accepts
        pane.wait_text("Nonexistent filename: SONG.INT")
        pane.keys("Space")
        pane.wait_for(lambda s: "Nonexistent" not in s, "the error window to close")
        pane.keys("Escape")
        wait_menu(pane)
        pane.keys("Escape")
        pane.wait_exit(0)


def lost_release(args):
    with start(args, "release") as pane:
        places = wait_menu(pane)
        row, column = places[0]
        x, y = column + 3, row + 1
        # A press whose release the terminal never reports: the menu waits
        # for the button to be let go before it goes on.
        pane.text("\x1b[<0;%d;%dM" % (x, y))
        time.sleep(0.3)
        if "Binary Instrument file:" in pane.screen():
            raise Failure("the menu went on with the button still held")
        pane.text("\x1b[O")   # the pointer left the window: nothing is held now
        pane.wait_text("Binary Instrument file:")
        # The same with a key press in place of the focus report.
        pane.keys("Escape")
        wait_menu(pane)
        pane.wait_for(lambda s: "Binary Instrument file:" not in s, "the prompt to close")
        pane.text("\x1b[<0;%d;%dM" % (x, y))
        time.sleep(0.3)
        pane.keys("x")
        pane.wait_text("Binary Instrument file:")
        pane.keys("Escape")
        pane.wait_for(lambda s: "Binary Instrument file:" not in s, "the prompt to close")
        pane.keys("Escape")
        pane.wait_exit(0)


def missing_library(args):
    with Pane("nolib") as pane:
        pane.run(program(args, os.path.join(pane.dir, "nowhere") + "/"))
        screen = pane.wait_exit(0)
        if "Can't open window library!" not in screen:
            raise Failure("no message:\n" + screen)


def missing_main_window(args):
    with Pane("nomain") as pane:
        library = os.path.join(pane.dir, "lib")
        os.mkdir(library)
        windows = os.path.join(args.source, "windows")
        sources = [os.path.join(windows, n) for n in sorted(os.listdir(windows))
                   if n.endswith(".win.txt") and not n.startswith("mx2asc")]
        subprocess.run([os.path.join(args.build, "wlbuild"), "build",
                        os.path.join(library, "MX.WLB")] + sources, check=True,
                       stdout=subprocess.DEVNULL)
        pane.run(program(args, library + "/"))
        screen = pane.wait_exit(0)
        lines = [line.rstrip() for line in screen.split("\n")]
        if "Window library cannot be found." not in lines:
            raise Failure("the message did not stay on the terminal:\n" + screen)
        # As the program wrote it: an empty line before, one more line end
        # after its own, and then the shell.
        at = lines.index("Window library cannot be found.")
        if lines[at - 1] != "" or lines[at + 1] != "" or not lines[at + 2].startswith("EXIT=0"):
            raise Failure("the message's lines are not kept:\n" + screen)


def small_terminal(args):
    with start(args, "small", 60, 20) as pane:
        pane.wait_text("Please enlarge this terminal")
        # In the PC's colours (07h), not the terminal's own.
        cells = ((0, 0), (0, 27), (1, 5))
        pane.wait_styled(lambda g: all(len(g) > r and len(g[r]) > c and pc_attribute(g[r][c]) == 0x07
                                       for r, c in cells), "the notice in 07h")
        pane.resize(80, 25)
        places = wait_menu(pane)
        pane.keys("Down")
        bar_on(pane, places, 1)
        pane.keys("Escape")
        pane.wait_exit(0)


def large_terminal(args):
    with start(args, "large", 100, 30) as pane:
        places = wait_menu(pane)
        grid = pane.styled()
        for r in range(30):
            if row_text(grid, r)[80:].strip() or (r >= 25 and row_text(grid, r).strip()):
                raise Failure("row %d outside the 80 x 25 screen is not blank" % r)
        bar_on(pane, places, 0)
        pane.keys("Escape")
        pane.wait_exit(0)


def dotted_checkout(args):
    """`make run`'s own command line, for a build folder in a checkout whose
    path holds a '.': MELODAX then gets no ".WLB" added, and the build's
    second name MX serves it."""
    with Pane("dotted") as pane:
        checkout = os.path.join(pane.dir, "mx2asc-1.0")
        os.mkdir(checkout)
        build = os.path.join(checkout, "build")
        os.symlink(args.build, build)
        planned = subprocess.run(["make", "-n", "-s", "-C", args.source, "run", "BUILD=" + build],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True)
        starts = [line for line in planned.stdout.splitlines() if line.startswith("MELODAX=")]
        if len(starts) != 1 or "mx2asc-1.0" not in starts[0]:
            raise Failure("make run's start was not found:\n" + planned.stdout)
        pane.run(starts[0])
        wait_menu(pane)
        pane.keys("Escape")
        pane.wait_exit(0)


def under_screen(args):
    """GNU screen in the pane, the program in screen: Escape in the prompt
    goes back to the menu at once, and Escape then a letter is two keys,
    never Alt and the letter (which would accept the name)."""
    if shutil.which("screen") is None:
        print("GNU screen is not installed: skipped")
        sys.exit(SKIP)
    with Pane("screen") as pane:
        sockets = os.path.join(pane.dir, "screens")
        os.mkdir(sockets, 0o700)
        rc = os.path.join(pane.dir, "screenrc")
        with open(rc, "w") as f:
            f.write("startup_message off\nautodetach off\n")
        pane.run("env SCREENDIR=%s screen -c %s %s" % (quote(sockets), quote(rc), program(args)))
        wait_menu(pane)
        for _ in range(2):
            pane.keys("Enter")
            pane.wait_text("Binary Instrument file:")
            pane.keys("Escape")
            pane.wait_for(lambda s: "Binary Instrument file:" not in s, "the prompt to close at once", 1.0)
            wait_menu(pane)
        pane.keys("Enter")
        pane.wait_text("Binary Instrument file:")
        pane.text("song")
        pane.keys("Escape")
        time.sleep(0.2)   # longer than the escape time: held back, they would still be Alt+X
        pane.text("x")
        pane.wait_for(lambda s: "Binary Instrument file:" not in s, "the prompt to close", 1.0)
        time.sleep(0.3)
        if os.listdir(pane.dir) and any(n.upper().startswith("SONG") for n in os.listdir(pane.dir)):
            raise Failure("a file was written: %s" % os.listdir(pane.dir))
        if "ASCII Instrument file:" in pane.screen() or "Nonexistent" in pane.screen():
            raise Failure("Escape and x were taken as Alt+X:\n" + pane.screen())
        wait_menu(pane)
        pane.keys("Escape")
        pane.wait_exit(0)


def c_locale(args):
    """A terminal whose locale is C: the frames in the terminal's line
    drawing (double lines as single ones), the arrows too, the other glyphs
    as ASCII, and never a byte of UTF-8."""
    with Pane("clocale") as pane:
        pane.run("env LC_ALL=C LANG=C " + program(args))
        screen = pane.wait_for(lambda s: "1 Instrument: binary" in s and re.search("lq{30,}k", s),
                               "the main window in full")
        coded = pane.coded()
        rows = screen.split("\n")
        top = next(r for r, line in enumerate(rows) if "lqqq" in line)
        if not re.search("\x0elq{30,}k", coded.split("\n")[top]):
            raise Failure("the frame is not in the line-drawing set: %r" % coded.split("\n")[top])
        if re.search("[^\x00-\x7f]", coded):
            raise Failure("the pane holds characters beyond ASCII:\n" + screen)
        if not re.search("binary\x0e\\+\x0fASCII", coded):
            raise Failure("the arrow is not the line-drawing set's:\n%r" % coded)
        pane.keys("Escape")
        pane.wait_exit(0)


def vt100(args):
    """A terminal that cannot hide its cursor: while the program hides it,
    it rests on a cell that holds no text; in the prompt it is in the field."""
    def cursor_on_blank(what):
        time.sleep(0.3)   # whatever the program draws next is drawn
        screen = pane.screen()
        flags = pane.flags()
        row, column = int(flags["cursor_y"]), int(flags["cursor_x"])
        line = screen.split("\n")[row] + " " * 80
        if line[column] != " ":
            raise Failure("%s: the cursor covers %r at %d,%d:\n%s" % (what, line[column], row, column, screen))

    with Pane("vt100", term="vt100") as pane:
        pane.run(program(args))
        wait_menu(pane)
        cursor_on_blank("the menu")
        pane.keys("Enter")
        screen = pane.wait_text("Binary Instrument file:")
        field_row = next(r for r, l in enumerate(screen.split("\n")) if "Binary Instrument file:" in l) + 1
        pane.wait_for(lambda s: pane.flags()["cursor_y"] == str(field_row), "the cursor in the field")
        pane.keys("Escape")
        pane.wait_for(lambda s: "Binary Instrument file:" not in s, "the prompt to close")
        cursor_on_blank("the menu after the prompt")
        pane.keys("Escape")
        pane.wait_exit(0)


def sigterm(args):
    with Pane("sigterm") as pane:
        pane.run(pane.recording_pid(program(args)))
        wait_menu(pane)
        os.kill(pane.pid(), signal.SIGTERM)
        pane.wait_exit(128 + signal.SIGTERM)


if __name__ == "__main__":
    main({"menu": menu, "error": error_window, "conversion": conversion, "mouse": mouse,
          "release": lost_release,
          "nolib": missing_library, "nomain": missing_main_window, "small": small_terminal,
          "large": large_terminal, "sigterm": sigterm, "dotted": dotted_checkout, "screen": under_screen,
          "clocale": c_locale, "vt100": vt100, "pointer": desktop_pointer})
