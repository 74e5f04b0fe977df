"""The file chooser in the real program under Xvfb. Steps that end the chooser by a fault of the
desktop's own (a path in a folder that does not exist, the error box closed, a turn of the mouse
wheel over the chooser's top strip) end only the chooser's process: the program says the chooser
failed, runs on, and the next file chosen opens. And drops after the chooser: a drop whose source
window is gone before the program answers it costs one line on the console and nothing more,
before "Open SRTM..." has shown its chooser and after the chooser was cancelled; the next real
drop still opens its file."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import (Session, check, drop, finish_in, open_with_chooser,  # noqa: E402
                  show_chooser)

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


def windows_besides(s, wid):
    r = s.x("xdotool", "search", "--onlyvisible", "--name", "")
    return [w for w in r.stdout.split() if w != wid]


def error_lines(s):
    return [line for line in s.output().splitlines() if "BadWindow" in line]


def drop_from_vanished_source(s, wid):
    r = subprocess.run([vanished_drop, wid], env=s.env, capture_output=True, text=True)
    check(r.returncode == 0, "the vanished drag's messages were sent (%s)" % r.stderr.strip())
    s.settle(1.5)


with Session(program, [], env={"HOME": home}, shots=work) as s:
    wid = s.wait_window()
    s.settle(1.0)
    cw = show_chooser(s, wid)
    s.x("xdotool", "type", "/")  # opens the location field
    s.settle(1.5)
    s.x("xdotool", "key", "ctrl+a")
    s.x("xdotool", "type", "--delay", "50", "/NO/SUCH/FOLDER/PICTURE.GIF")
    s.settle(1.0)
    s.x("xdotool", "key", "Return")  # "The folder contents could not be displayed"
    s.settle(1.5)
    s.x("xdotool", "key", "Return")  # closes that box
    s.settle(1.5)
    s.x("xdotool", "mousemove", "--window", cw, "300", "15")
    s.settle(0.5)
    s.x("xdotool", "click", "4")
    s.settle(1.5)
    s.x("xdotool", "click", "5")
    s.settle(2.0)
    ended = s.proc.poll()
    check(ended is None, "a fault of the chooser leaves the program running"
          + ("" if ended is None else " (it ended with status %s)" % ended))
    if ended is None:
        out = s.output()
        chooser_ended = "file chooser: ended by signal" in out
        # On a desktop whose chooser has no such fault it is still up: it is cancelled then.
        left = s.x("xdotool", "search", "--onlyvisible", "--name", "^Choose file$").stdout.split()
        check(chooser_ended or left, "the chooser ended by its fault, or is still up")
        for w in left:
            s.key(w, "Escape")
        s.settle(1.0)
        # the chooser failed: a box says so, with no name
        boxes = windows_besides(s, wid)
        check(not chooser_ended or boxes, "a box says that the chooser failed")
        for w in boxes:
            s.key(w, "Return")
        s.settle(1.0)
        open_with_chooser(s, wid, page)
        check(s.title(wid) == page, "after the chooser's fault the next file chosen opens (title %r)"
              % s.title(wid))
    check(s.proc.poll() is None, "the program is still running")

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
