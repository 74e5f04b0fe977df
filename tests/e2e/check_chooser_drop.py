"""Drops after the file chooser, in the real program under Xvfb: a drop whose source window is gone
before the program answers it costs one line on the console and nothing more, before "Open
SRTM..." has shown its chooser and after the chooser was cancelled (the chooser's toolkit brings an
X error handler that ends the process); the next real drop still opens its file."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import Session, check, drop, finish_in, show_chooser  # noqa: E402

program = os.path.abspath(sys.argv[1])
bin_dir = os.path.dirname(program)
vanished_drop = os.path.join(bin_dir, "e2e_vanished_drop")
drag_source = os.path.join(bin_dir, "e2e_drag_source")

work = tempfile.mkdtemp()
home = os.path.join(work, "home")
os.makedirs(os.path.join(home, ".local", "share"))
page = os.path.join(work, "page.html")
with open(page, "w") as f:
    f.write("<html>\n<p>Dropped after the chooser.</p>\n</html>\n")


def error_lines(s):
    return [line for line in s.output().splitlines() if "BadWindow" in line]


def drop_from_vanished_source(s, wid):
    r = subprocess.run([vanished_drop, wid], env=s.env, capture_output=True, text=True)
    check(r.returncode == 0, "the vanished drag's messages were sent (%s)" % r.stderr.strip())
    s.settle(1.5)


with Session(program, [], env={"HOME": home}, shots=work) as s:
    wid = s.wait_window()
    s.settle(1.0)

    drop_from_vanished_source(s, wid)
    check(s.proc.poll() is None, "before the chooser: the program runs on")
    before = error_lines(s)
    check(len(before) == 1, "before the chooser: one line on the console (%r)" % before)

    # File > Open SRTM..., then the chooser cancelled from the keyboard.
    show_chooser(s, wid)
    s.x("xdotool", "key", "Escape")
    s.settle(1.5)
    left = s.x("xdotool", "search", "--onlyvisible", "--name", "^Choose file$").stdout.split()
    check(not left, "Escape closes the chooser")

    drop_from_vanished_source(s, wid)
    ended = s.proc.poll()
    check(ended is None, "after the chooser: the program runs on"
          + ("" if ended is None else " (it ended with status %s)" % ended))
    after = error_lines(s)[len(before):]
    check(len(after) == 1, "after the chooser: one line on the console (%r)" % after)
    if before and after:
        same = before[0].rsplit(" ", 1)[0] == after[0].rsplit(" ", 1)[0]
        check(same, "the same handler says it as before the chooser (%r, %r)" % (before[0], after[0]))

    if s.proc.poll() is None:
        drop(s, drag_source, "file://" + page + "\r\n")
        check(s.title(wid) == page, "a real drop then opens the page (title %r)" % s.title(wid))
        s.picture(wid, "dropped.png")
    check(s.proc.poll() is None, "the program is still running")
    if s.proc.poll() is not None:
        print(s.output())

finish_in(work)
