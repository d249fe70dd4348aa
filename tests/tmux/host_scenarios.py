"""The terminal host seen through tmux, with the small demo program
(tests/tmux/term_demo.cpp): glyphs, keys, the mouse, colours and the
monochrome adapter, the cursor, terminal sizes, and every way out."""
import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_pane import Failure, Pane, main, pc_attribute, quote, row_text  # noqa: E402


def demo(args):
    return quote(os.path.join(args.build, "tests", "tmux", "term_demo"))


def start(args, name, width=80, height=25, term="tmux-256color", env=""):
    pane = Pane(name, width, height, term)
    pane.run("%s%s" % (env, demo(args)))
    return pane


def cp437_table(args):
    with open(os.path.join(args.source, "platform", "cp437.h")) as f:
        text = f.read()
    body = text[text.index("cp437_unicode[256]"):]
    body = body[:body.index("};")]
    codes = [int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]{4})", body)]
    assert len(codes) == 256
    return [chr(c) for c in codes]


def glyphs(args):
    with start(args, "glyphs") as pane:
        pane.wait_text("Terminal demo (colour)")
        pane.keys("g")
        table = cp437_table(args)
        table[0] = " "
        screen = pane.wait_text(table[0xB0] + table[0xB1])
        rows = screen.split("\n")
        for r in range(8):
            want = "".join(table[r * 32:(r + 1) * 32]).rstrip(" ")
            got = rows[12 + r][10:42].rstrip(" ")
            if got != want:
                raise Failure("glyph row %d:\n want %r\n got  %r" % (r, want, got))
        pane.keys("Escape")
        pane.wait_exit(0)


# tmux key names and the BIOS key codes the program must get.
KEYS = [
    ("F1", "3B00"), ("F2", "3C00"), ("F10", "4400"), ("Home", "4700"), ("End", "4F00"),
    ("PPage", "4900"), ("NPage", "5100"), ("IC", "5200"), ("DC", "5300"), ("Up", "4800"),
    ("Left", "4B00"), ("Right", "4D00"), ("Down", "5000"), ("C-Left", "7300"),
    ("C-Right", "7400"), ("C-End", "7500"), ("C-PPage", "8400"), ("C-NPage", "7600"),
    ("M-x", "2D00"), ("C-a", "1E01"), ("C-c", "2E03"), ("C-s", "1F13"), ("C-z", "2C1A"),
    ("Tab", "0F09"), ("BSpace", "0E08"), ("Enter", "1C0D"), ("Space", "3920"),
    ("a", "1E61"), ("Z", "2C5A"), ("\u00e9", "0082"), ("\u00bd", "00AB"),
]


# Bytes of other terminals, sent as they are: st with its keypad not in
# application mode, xterm's F1 with a modifier, rxvt, the Linux console.
RAW_KEYS = [
    (b"\x1b[P", "5300"), (b"\x1b[4h", "5200"), (b"\x1b[J", "7500"), (b"\x1b[1;5P", "5E00"),
    (b"\x1b[8^", "7500"), (b"\x1bOd", "7300"), (b"\x1b[[A", "3B00"), (b"\x1b\t", "0F00"),
    (b"\x1bOP", "3B00"),
]


def keys(args):
    with start(args, "keys") as pane:
        pane.wait_text("Terminal demo (colour)")
        flags = pane.flags()
        if flags["keypad_flag"] != "1" or flags["keypad_cursor_flag"] != "1":
            raise Failure("the keypad is not in application mode: %s" % flags)
        for name, code in KEYS:
            pane.keys(name)
            pane.wait_line("key %s" % code)
        for data, code in RAW_KEYS:
            pane.keys("a")
            pane.wait_line("key 1E61")
            pane.bytes(data)
            pane.wait_line("key %s" % code)
        pane.keys("Escape")
        pane.wait_exit(0)


def mouse(args):
    with start(args, "mouse") as pane:
        pane.wait_text("Terminal demo (colour)")
        flags = pane.flags()
        if flags["mouse_all_flag"] != "1" or flags["mouse_sgr_flag"] != "1":
            raise Failure("all-motion SGR mouse not requested: %s" % flags)
        # The first report only places the pointer; two rows down are 32
        # mickeys, which at 16 mickeys per 8 pixels are two items.
        pane.text("\x1b[<35;5;3M\x1b[<35;5;5M")
        pane.wait_text("mouse   0  16 0")
        grid = pane.wait_styled(lambda g: pc_attribute(g[8][11]) == 0x0F, "the bar on the third item")
        if pc_attribute(grid[6][11]) != 0x17:
            raise Failure("the first item is not 17h: %r" % (grid[6][11],))
        pane.text("\x1b[<0;5;5M")
        pane.wait_text("chose 2")
        pane.wait_text("mouse   0  16 1")
        # The release is lost; leaving the window lets the button go.
        pane.text("\x1b[O")
        pane.wait_text("mouse   0  16 0")
        # Without the focus the pointer passes over the window: its motion
        # is not meant and moves nothing, but its place is followed.
        pane.text("\x1b[M#%$")
        time.sleep(0.3)
        pane.wait_text("mouse   0  16 0")
        # X10 reports too, with the focus back: one row up and a press.
        pane.text("\x1b[I")
        pane.text("\x1b[M#%#")
        pane.text("\x1b[M %#")
        pane.wait_text("mouse   0   8 1")
        # A key press lets a held button go as well.
        pane.keys("x")
        pane.wait_text("mouse   0   8 0")
        pane.keys("Escape")
        pane.wait_exit(0)


def mouse_setting(args):
    """MX2ASC_MOUSE asks the terminal for all motion, for the buttons only
    or for nothing (then there is no mouse driver); unset, GNU screen gets
    nothing, as it holds back a lone ESC while the mouse is reported."""
    cases = [
        ("", "motion"), ("MX2ASC_MOUSE=motion ", "motion"), ("MX2ASC_MOUSE=buttons ", "buttons"),
        ("MX2ASC_MOUSE=off ", "off"), ("MX2ASC_MOUSE=nonsense ", "motion"), ("STY=1.pts-0.host ", "off"),
        ("STY=1.pts-0.host MX2ASC_MOUSE=buttons ", "buttons"),
    ]
    for env, mode in cases:
        with start(args, "mouseset", env="env " + env if env else "") as pane:
            pane.wait_text("Terminal demo (colour)")
            flags = pane.flags()
            got = ("motion" if flags["mouse_all_flag"] == "1" else
                   "buttons" if flags["mouse_button_flag"] == "1" else
                   "off" if flags["mouse_any_flag"] == "0" else "other: %s" % flags)
            if got != mode:
                raise Failure("%s: the terminal reports %s, not %s" % (env or "unset", got, mode))
            if (mode == "off") != ("no mouse driver" in pane.screen()):
                raise Failure("%s: a mouse driver exactly when reported:\n%s" % (env, pane.screen()))
            if mode == "buttons":
                # Motion with a button held still moves the pointer.
                pane.text("\x1b[<0;5;3M\x1b[<32;5;4M")
                pane.wait_text("mouse   0   8 1")
            pane.keys("Escape")
            pane.wait_exit(0)


def monochrome(args):
    with start(args, "mono", term="vt100") as pane:
        pane.wait_text("Terminal demo (monochrome)")
        grid = pane.wait_styled(lambda g: "bold" in g[6][11][3], "the bar in bold")
        for row in (7, 8, 9):
            if grid[row][11][1] is not None or grid[row][11][2] is not None:
                raise Failure("colour on a terminal without colours: %r" % (grid[row][11],))
        pane.keys("Escape")
        pane.wait_exit(0)


def cursor(args):
    with start(args, "cursor") as pane:
        pane.wait_text("Terminal demo (colour)")
        if pane.flags()["cursor_flag"] != "0":
            raise Failure("the hidden cursor shows")
        pane.keys("n")
        pane.wait_text("key 316E")
        f = pane.flags()
        if (f["cursor_flag"], f["cursor_x"], f["cursor_y"]) != ("1", "30", "22"):
            raise Failure("normal cursor not at row 22, column 30: %s" % f)
        pane.keys("h")
        pane.wait_text("key 2368")
        if pane.flags()["cursor_flag"] != "0":
            raise Failure("the cursor stayed visible after hiding it")
        pane.keys("k")
        pane.wait_text("key 256B")
        if pane.flags()["cursor_flag"] != "1":
            raise Failure("the block cursor does not show")
        pane.keys("Escape")
        pane.wait_exit(0)


def sizes(args):
    with start(args, "sizes", 60, 20) as pane:
        pane.wait_text("Please enlarge this terminal")
        pane.keys("Down")   # the program goes on meanwhile
        pane.resize(80, 25)
        screen = pane.wait_text("Terminal demo (colour)")
        if "enlarge" in screen:
            raise Failure("the notice stayed:\n" + screen)
        pane.wait_text("key 5000")
        pane.resize(100, 30)
        pane.wait_for(lambda s: len(s.split("\n")) >= 30 and "key 5000" in s, "the 100 x 30 pane")
        grid = pane.styled()
        if not row_text(grid, 4).startswith("          Terminal demo"):
            raise Failure("the screen is not at the top left:\n%s" % row_text(grid, 4))
        for r in range(30):
            if row_text(grid, r)[80:].strip():
                raise Failure("row %d beyond column 80 is not blank" % r)
        for r in range(25, 30):
            if row_text(grid, r).strip():
                raise Failure("row %d below the screen is not blank" % r)
        pane.keys("Escape")
        pane.wait_exit(0)


def bells(args):
    with start(args, "bells") as pane:
        pane.wait_text("Terminal demo (colour)")
        pane.keys("b")   # the BIOS bell
        pane.wait_line("key 3062")
        pane.wait_bells(1)
        pane.keys("t")   # an alert of four tones rings once
        pane.wait_text("tones played")
        pane.wait_bells(2)
        pane.text("\u20ac")   # no such character on the PC: refused with the bell
        pane.wait_bells(3)
        pane.keys("Escape")
        pane.wait_exit(0)


def exit_status_2(args):
    with start(args, "exit2") as pane:
        pane.wait_text("Terminal demo (colour)")
        pane.keys("2")
        pane.wait_exit(2)


def crash(args):
    with start(args, "crash") as pane:
        pane.wait_text("Terminal demo (colour)")
        pane.keys("c")
        pane.wait_exit(128 + 11)


def signals(args):
    with Pane("signals") as pane:
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):   # from outside
            pane.run(pane.recording_pid(demo(args)))
            pane.wait_text("Terminal demo (colour)")
            os.kill(pane.pid(), number)
            pane.wait_exit(128 + number)


def stop_and_continue(args):
    with Pane("stop", shell="bash --norc --noprofile -i") as pane:   # a shell with job control
        pane.text("%s & echo $! > program.pid; fg" % demo(args))
        pane.keys("Enter")
        pane.wait_text("Terminal demo (colour)")
        pid = pane.pid()
        pane.keys("Down")
        pane.wait_line("key 5000")
        os.kill(pid, signal.SIGTSTP)
        screen = pane.wait_text("Stopped")
        flags = pane.flags()
        if flags["mouse_any_flag"] != "0" or flags["alternate_on"] != "0" or flags["keypad_flag"] != "0":
            raise Failure("the stopped program left its modes on: %s\n%s" % (flags, screen))
        pane.text("fg")
        pane.keys("Enter")
        pane.wait_line("key 5000")   # drawn again
        flags = pane.flags()
        if flags["mouse_all_flag"] != "1" or flags["mouse_sgr_flag"] != "1" or flags["keypad_flag"] != "1":
            raise Failure("the mouse or the keypad mode is off after continuing: %s" % flags)
        pane.keys("Up")
        pane.wait_line("key 4800")
        pane.keys("Escape")
        pane.wait_for(lambda s: "key 011B" in s and s.rstrip().endswith("PROMPT$"), "the prompt")
        flags = pane.flags()
        if flags["mouse_any_flag"] != "0" or flags["alternate_on"] != "0":
            raise Failure("modes left on at the end: %s" % flags)


if __name__ == "__main__":
    main({"glyphs": glyphs, "keys": keys, "mouse": mouse, "mouse_setting": mouse_setting,
          "monochrome": monochrome,
          "cursor": cursor, "sizes": sizes, "bells": bells, "exit2": exit_status_2, "crash": crash,
          "signals": signals, "stop": stop_and_continue})
