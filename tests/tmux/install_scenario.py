"""The installed program: `cmake --install` into a temporary DESTDIR, then
the installed mx2asc, started with MELODAX unset, finds its installed window
library and shows the main menu; the companions and manual pages are there.
The DESTDIR is removed afterwards, also when the scenario fails."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_pane import Failure, Pane, main, quote  # noqa: E402
from app_scenarios import wait_menu  # noqa: E402

PREFIX = "/usr/local"


def starts_installed(program, name):
    """The installed mx2asc at `program`, MELODAX unset: the main menu, and Escape ends it."""
    with Pane(name) as pane:
        pane.run("env -u MELODAX %s" % quote(program))
        wait_menu(pane)
        pane.keys("Escape")
        pane.wait_exit(0)


def installed(args):
    with tempfile.TemporaryDirectory(prefix="mxinstall-") as destdir:
        env = dict(os.environ, DESTDIR=destdir)
        subprocess.run(["cmake", "--install", args.build, "--prefix", PREFIX], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        root = destdir + PREFIX
        for path in ("bin/mx2asc", "bin/wlbuild", "bin/mxconv", "libexec/mx2asc/mx2asc",
                     "share/melodax/MX.WLB", "share/melodax/MX", "share/man/man1/mx2asc.1",
                     "share/man/man1/wlbuild.1", "share/man/man1/mxconv.1"):
            if not os.path.exists(os.path.join(root, path)):
                raise Failure("not installed: " + path)
        starts_installed(os.path.join(root, "bin/mx2asc"), "installed")


if __name__ == "__main__":
    main({"installed": installed})
