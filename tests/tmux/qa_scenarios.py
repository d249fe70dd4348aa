"""MX2ASC in tmux as a user drives it, for faults found by using it: a name
pasted into the prompt (longer than the BIOS keyboard buffer), and a click
that comes behind such a paste."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_pane import Failure, Pane, main, wait_file  # noqa: E402
from app_scenarios import program, wait_menu  # noqa: E402


def paste(args):
    """A path of 31 characters arrives in one read; every character reaches
    the field and the conversion runs on the file it names."""
    with Pane("paste") as pane:
        folder = os.path.join(pane.dir, "instruments", "today")
        os.makedirs(folder)
        record = (1, -2, 300, -32768, 32767, 0, 42)
        with open(os.path.join(folder, "SONG.INT"), "wb") as f:
            f.write(struct.pack("<7h", *record))
        pane.run(program(args))
        wait_menu(pane)
        pane.keys("Enter")
        pane.wait_text("Binary Instrument file:")
        pane.text("instruments\\today\\song.int")
        pane.wait_text("INSTRUMENTS\\TODAY\\SONG.INT")
        pane.keys("Enter")
        pane.wait_text("ASCII Instrument file:")
        pane.wait_text("INSTRUMENTS\\TODAY\\SONG.ASC")
        pane.keys("Enter")
        expected = b"".join(b"%6d" % v for v in record) + b"\r\n\r\n"
        wait_file(os.path.join(folder, "SONG.ASC"), expected)
        wait_menu(pane)
        pane.keys("Escape")
        pane.wait_exit(0)


def paste_then_click(args):
    """A paste that fills the keyboard buffer, then a left press, a key and
    the release, all in one read: the click reaches the mouse while the
    keys wait, and its Enter finds the field still empty. The error window
    drops the keys typed before it; a key typed now closes it and the
    field takes keys again: nothing waits for ever on the release."""
    with Pane("pasteclick") as pane:
        pane.run(program(args))
        wait_menu(pane)
        pane.keys("Enter")
        pane.wait_text("Binary Instrument file:")
        pasted = "abcdefghijklmnopqrst"
        pane.text(pasted + "\x1b[<0;10;10M" + "x" + "\x1b[<0;10;10m")
        pane.wait_text("Nonexistent filename: .INT")
        pane.keys("Space")
        pane.wait_for(lambda s: "Nonexistent" not in s, "the error window to close")
        pane.text("song")
        pane.wait_for(lambda s: "SONG" in s.upper(), "the typed name in the field")
        pane.keys("Escape")
        wait_menu(pane)
        pane.keys("Escape")
        pane.wait_exit(0)


if __name__ == "__main__":
    main({"paste": paste, "paste_then_click": paste_then_click})
