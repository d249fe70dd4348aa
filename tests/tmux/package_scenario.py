"""The Debian package: built by tools/make-deb.sh, unpacked into a scratch
root with `dpkg -x`, and its installed files run from there: mxconv and
wlbuild answer, the bash completions complete, and the installed mx2asc,
started with MELODAX unset, shows the main menu. lintian, where it is
installed, finds no error in it."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_pane import Failure, main, quote  # noqa: E402
from install_scenario import starts_installed  # noqa: E402


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def completes(script, words, expected, folder=None):
    """The words a completion offers, each whole (a name may hold blanks)."""
    line = ("source %s; COMP_WORDS=(%s); COMP_CWORD=%d; _%s; printf '%%s\\n' \"${COMPREPLY[@]}\""
            % (quote(script), " ".join(quote(w) for w in words), len(words) - 1, words[0]))
    got = sorted(run(["bash", "-c", line], cwd=folder).splitlines())
    if got != sorted(expected):
        raise Failure("completion of %r: %r, not %r" % (words, got, expected))


def package(args):
    if shutil.which("dpkg-deb") is None or shutil.which("dpkg-shlibdeps") is None:
        sys.exit(77)
    with tempfile.TemporaryDirectory(prefix="mxpackage-") as scratch:
        deb = run(["sh", os.path.join(args.source, "tools/make-deb.sh"), args.build, scratch]).strip()
        if shutil.which("lintian"):
            # lintian keeps a cache file in its temporary folder: this run's is the scratch.
            env = dict(os.environ, TMPDIR=scratch)
            found = subprocess.run(["lintian", deb], capture_output=True, text=True, env=env).stdout
            errors = [line for line in found.splitlines() if line.startswith("E:")]
            if errors:
                raise Failure("lintian: " + "\n".join(errors))
        depends = run(["dpkg-deb", "--field", deb, "Depends"])
        if "libncursesw6" not in depends:
            raise Failure("the ncursesw library is not declared: " + depends)
        root = os.path.join(scratch, "root")
        run(["dpkg", "-x", deb, root])
        usr = os.path.join(root, "usr")
        version = run([os.path.join(usr, "bin/mxconv"), "--version"])
        if not version.startswith("mxconv "):
            raise Failure("mxconv --version: " + version)
        for path in ("share/man/man1/mxconv.1.gz", "share/man/man1/mx2asc.1.gz",
                     "share/man/man1/wlbuild.1.gz", "share/doc/mx2asc/copyright", "share/melodax/MX.WLB"):
            if not os.path.exists(os.path.join(usr, path)):
                raise Failure("not in the package: " + path)
        completions = os.path.join(usr, "share/bash-completion/completions")
        mxconv = os.path.join(completions, "mxconv")
        wlbuild = os.path.join(completions, "wlbuild")
        completes(mxconv, ["mxconv", "-f", "asc2"], ["asc2int", "asc2prn"])
        completes(mxconv, ["mxconv", "--ver"], ["--version"])
        completes(wlbuild, ["wlbuild", "ex"], ["extract"])
        # Names as they are: blanks and wildcard characters in them.
        names = os.path.join(scratch, "names")
        os.makedirs(os.path.join(names, "my songs"))
        for name in ("my song.int", "a*b.int"):
            open(os.path.join(names, name), "w").close()
        completes(mxconv, ["mxconv", "int2asc", "my"], ["my song.int", "my songs"], names)
        completes(mxconv, ["mxconv", "-o", "my"], ["my songs"], names)
        completes(mxconv, ["mxconv", "int2asc", "a*"], ["a*b.int"], names)
        completes(wlbuild, ["wlbuild", "list", "my"], ["my song.int", "my songs"], names)
        starts_installed(os.path.join(usr, "bin/mx2asc"), "package")


if __name__ == "__main__":
    main({"package": package})
