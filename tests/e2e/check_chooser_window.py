"""The file chooser beside the viewer under a window manager (openbox), as a new user meets it.
Started by a launcher that leaves SIGCHLD ignored, the viewer still opens the file chosen. The
chooser's window is transient for the viewer's, placed over the viewer rather than at the
screen's centre, and still on top after a click on an uncovered part of the viewer. A close
request to the viewer (Alt+F4, the window manager's close) while the chooser is up closes the
chooser and the viewer."""
import os
import re
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import Session, check, finish_in, open_with_chooser, show_chooser  # noqa: E402

program = os.path.abspath(sys.argv[1])

work = tempfile.mkdtemp()
home = os.path.join(work, "home")
os.makedirs(os.path.join(home, ".local", "share"))
page = os.path.join(work, "page.html")
with open(page, "w") as f:
    f.write("<html>\n<p>Chosen with SIGCHLD ignored.</p>\n</html>\n")


def ignore_sigchld():
    signal.signal(signal.SIGCHLD, signal.SIG_IGN)


def window_ids(text):
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", text)]


def transient_for(s, wid):
    ids = window_ids(s.x("xprop", "-id", wid, "WM_TRANSIENT_FOR").stdout)
    return ids[0] if ids else None


def stacking(s):
    """The managed windows from the bottom up."""
    return window_ids(s.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING").stdout)


def box(s, wid):
    """x, y, width, height of a window on the screen."""
    out = s.x("xwininfo", "-id", wid).stdout
    return [int(re.search(key + r":\s+(-?\d+)", out).group(1))
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]


def visible(s, title):
    return s.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title).stdout.split()


# A screen larger than the viewer, which sits at its top left: the screen's centre lies outside
# the viewer's middle, so a chooser placed there is told apart from one placed over the viewer.
with Session(program, [], screen="2200x1500x24", env={"HOME": home}, shots=work, wm=True,
             preexec=ignore_sigchld) as s:
    wid = s.wait_window()
    s.settle(1.0)
    open_with_chooser(s, wid, page)
    check(s.title(wid) == page, "started with SIGCHLD ignored, the viewer opens the file chosen"
          " (title %r)" % s.title(wid))

    cw = show_chooser(s, wid)
    check(transient_for(s, cw) == int(wid), "the chooser's window is transient for the viewer's")
    vx, vy, vw, vh = box(s, wid)
    cx, cy, cwid, chei = box(s, cw)
    off = (cx + cwid / 2 - (vx + vw / 2), cy + chei / 2 - (vy + vh / 2))
    check(abs(off[0]) < 80 and abs(off[1]) < 80,
          "the chooser is placed over the viewer (its middle %+d, %+d from the viewer's)" % off)

    # the tool panel, left of the chooser
    s.x("xdotool", "mousemove", "--window", wid, "50", str(vh - 80), "click", "1")
    s.settle(1.0)
    order = stacking(s)
    above = int(cw) in order and int(wid) in order and order.index(int(cw)) > order.index(int(wid))
    check(above, "after a click on the viewer the chooser is still above it")
    s.x("import", "-window", "root", os.path.join(work, "after-click.png"))

    # The close goes to the window that has the keyboard: the viewer, after the click.
    s.x("xdotool", "key", "alt+F4")
    end = time.time() + 5
    while time.time() < end and s.proc.poll() is None:
        time.sleep(0.1)
    ended = s.proc.poll()
    check(ended == 0, "a close request while the chooser is up closes the viewer (status %s)"
          % ended)
    check(not visible(s, "Choose file"), "and the chooser with it")
    if ended != 0:
        print(s.output())

finish_in(work)
