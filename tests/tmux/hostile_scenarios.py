"""MX2ASC in tmux under a hostile terminal: resized while a window is being
drawn, closed while a window is being drawn, SIGTERM while a conversion is
under way, and a named pipe typed as a file name. The program runs in a temporary directory with MELODAX at the
build directory's MX.WLB."""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_scenarios import program, wait_menu  # noqa: E402
from tmux_pane import Failure, Pane, main, wait_file  # noqa: E402

# Any part of a window's double frame.
FRAME = "\u2550"


def resized_mid_effect(args):
    """Sizes change while the main window opens (effect 2 runs about a
    quarter of a second) and while the prompt window opens: the program
    asks for room while the terminal is too small, and once it is 80 x 25
    again shows every window whole."""
    with Pane("resize") as pane:
        pane.run(program(args))
        pane.wait_text(FRAME)
        for width, height in ((100, 30), (60, 20), (81, 26), (80, 25)):
            pane.resize(width, height)
        wait_menu(pane)
        pane.keys("Enter")
        pane.wait_text(FRAME * 10)
        pane.resize(60, 20)
        pane.wait_text("Please enlarge this terminal")
        pane.resize(80, 25)
        pane.wait_text("Binary Instrument file:")
        wait_menu(pane)   # still whole below the prompt window
        pane.keys("Escape")
        pane.wait_for(lambda s: "Binary Instrument file:" not in s, "the prompt window closed")
        wait_menu(pane)
        pane.keys("Escape")
        pane.wait_exit(0)


def process_gone(pid, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        time.sleep(0.03)
    return False


def closed_mid_effect(args):
    """The terminal goes away while the main window opens: the program ends
    (SIGHUP) rather than drawing on into a terminal that is not there."""
    with Pane("close") as pane:
        pane.run(pane.recording_pid(program(args)))
        pid = pane.pid()
        pane.wait_text(FRAME)
        pane._tmux("kill-server", check=False)
        if not process_gone(pid):
            os.kill(pid, signal.SIGKILL)
            raise Failure("the program went on after its terminal was closed")


def sigterm_mid_conversion(args):
    """SIGTERM while a conversion waits in its error window (bad text in the
    middle of the input, over an existing output): the terminal is restored,
    the input is as it was, and so is the output it was replacing; the new
    file that was to replace it is gone."""
    with Pane("sigterm-conversion") as pane:
        song = os.path.join(pane.dir, "SONG.ASC")
        line = b"     1     2     3     4     5     6     7\r\n"
        data = line * 20000 + b"     1     x\r\n" + line
        with open(song, "wb") as f:
            f.write(data)
        out = os.path.join(pane.dir, "OUT.PRN")
        old = bytes(range(256)) * 8
        with open(out, "wb") as f:
            f.write(old)
        before = os.stat(song)
        pane.run(pane.recording_pid(program(args)))
        pid = pane.pid()
        wait_menu(pane)
        pane.keys("Down", "Down", "Enter")
        pane.wait_text("ASCII Instrument file:")
        pane.text("song.asc")
        pane.keys("Enter")
        pane.wait_text("SONG.PRN")
        pane.keys("C-y")
        pane.text("out")
        pane.keys("Enter")
        pane.wait_text("File already exists. Replace?")
        pane.keys("Left", "Enter")
        pane.wait_text("Instrument file read error.")

        def new_files():
            return [n for n in os.listdir(pane.dir) if n.startswith(".OUT.PRN.")]
        if not new_files():
            raise Failure("no new file is being written beside OUT.PRN")
        os.kill(pid, signal.SIGTERM)
        pane.wait_exit(128 + signal.SIGTERM)
        after = os.stat(song)
        with open(song, "rb") as f:
            if f.read() != data:
                raise Failure("the input changed")
        if after.st_mtime_ns != before.st_mtime_ns or after.st_size != before.st_size:
            raise Failure("the input was written to")
        with open(out, "rb") as f:
            if f.read() != old:
                raise Failure("the output it was replacing changed")
        if new_files():
            raise Failure("the new file was left behind: %s" % new_files())


def pipe_in_prompt(args):
    """A named pipe nobody writes, typed as the input: the prompt refuses it
    with its message at once, the user stays in the field, and the program
    goes on to convert a real file."""
    with Pane("pipe-in-prompt") as pane:
        os.mkfifo(os.path.join(pane.dir, "PIPE.INT"))
        with open(os.path.join(pane.dir, "SONG.INT"), "wb") as f:
            f.write(bytes([1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0]))
        pane.run(program(args))
        wait_menu(pane)
        pane.keys("Enter")
        pane.wait_text("Binary Instrument file:")
        pane.text("pipe")
        pane.keys("Enter")
        pane.wait_text("File is not a disk file.")
        pane.keys("Enter")
        pane.wait_for(lambda s: "File is not a disk file." not in s and "Binary Instrument file:" in s,
                      "back in the field")
        pane.keys("C-y")
        pane.text("song")
        pane.keys("Enter")
        pane.wait_text("SONG.ASC")
        pane.keys("Enter")
        wait_menu(pane)
        pane.keys("Escape")
        pane.wait_exit(0)
        wait_file(os.path.join(pane.dir, "SONG.ASC"),
                  b"     1     2     3     4     5     6     7\r\n\r\n")


if __name__ == "__main__":
    main({"resize": resized_mid_effect, "close": closed_mid_effect,
          "sigterm_conversion": sigterm_mid_conversion, "pipe_in_prompt": pipe_in_prompt})
