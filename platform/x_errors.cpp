#include "platform/x_errors.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdio>

namespace {

// The handler ours last took the place of: the toolkit's at start-up, another's after it.
XErrorHandler displaced = nullptr;

int on_x_error(Display* d, XErrorEvent* e) {
  // Another toolkit talks to the server over a connection of its own and traps the errors it
  // expects there through its handler; only the program's connection is ours to answer.
  if (d != fl_display && displaced) return displaced(d, e);
  char what[160], request[80], code[16];
  XGetErrorText(d, e->error_code, what, sizeof what);
  if (e->request_code < 128) {
    snprintf(code, sizeof code, "%d", e->request_code);
    XGetErrorDatabaseText(d, "XRequest", code, "", request, sizeof request);
    fprintf(stderr, "X error: %s, request %s (%d), resource 0x%lx\n", what, request,
            e->request_code, e->resourceid);
  } else {
    // an extension's request: the error database names only the core ones
    fprintf(stderr, "X error: %s, request %d.%d, resource 0x%lx\n", what, e->request_code,
            e->minor_code, e->resourceid);
  }
  return 0;
}

}  // namespace

void plat_own_x_errors() {
  if (!fl_display) return;
  XErrorHandler was = XSetErrorHandler(on_x_error);
  if (was != on_x_error) displaced = was;
}
