// A drag that is over before the target answers it: makes a window, destroys it, then sends the
// window named on the command line the first two messages of a drop (enter, then position over
// the window's middle) with the destroyed window as their source. The target's status reply then
// goes to a window that no longer exists, as when a file manager quits mid-drag.
// usage: e2e_vanished_drop <window id>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void send(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.display = d;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, to, False, NoEventMask, &e);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Window target = strtoul(argv[1], nullptr, 0);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    fprintf(stderr, "e2e_vanished_drop: no display\n");
    return 1;
  }
  Window root = DefaultRootWindow(d);
  Window gone = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(d, gone);
  XSync(d, False);

  // The middle of the target, in root coordinates, as a position message gives it.
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, target, &a)) return 1;
  int x, y;
  Window child;
  XTranslateCoordinates(d, target, root, a.width / 2, a.height / 2, &x, &y, &child);

  const long version = 5;
  send(d, target, XInternAtom(d, "XdndEnter", False), (long)gone, version << 24,
       (long)XInternAtom(d, "text/uri-list", False), (long)XA_STRING, None);
  send(d, target, XInternAtom(d, "XdndPosition", False), (long)gone, 0, ((long)x << 16) | y,
       CurrentTime, (long)XInternAtom(d, "XdndActionCopy", False));
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
