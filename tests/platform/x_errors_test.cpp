#include <gtest/gtest.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdio>
#include <cstring>

#include "platform/x_errors.h"

// Each case runs in a child of its own (the death tests' threadsafe style starts the test program
// afresh), so that it opens its own connection and the handler it installs dies with it.

namespace {

// Stands in for the handler another toolkit installs and leaves in force: any
// protocol error ends the process.
int ending_handler(Display*, XErrorEvent*) { _exit(3); }

Display* seen_display = nullptr;
int seen_errors = 0;
int recording_handler(Display* d, XErrorEvent*) {
  seen_display = d;
  seen_errors++;
  return 0;
}

// A request the server refuses, as the answer to a drop whose source window has gone: an event
// sent to a destroyed window. Returns once the server's error has come back.
void send_to_a_destroyed_window(Display* d) {
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(d, w);
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.format = 32;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
}

void error_after_the_chooser() {
  fl_open_display();
  XSetErrorHandler(ending_handler);
  plat_own_x_errors();
  send_to_a_destroyed_window(fl_display);
  fputs("went on\n", stderr);
  _exit(0);
}

// The toolkit's own connection keeps its handler (its error traps count on it), while the
// program's connection has the program's.
void errors_on_another_connection() {
  fl_open_display();
  Display* other = XOpenDisplay(nullptr);
  if (!other) _exit(4);
  XSetErrorHandler(recording_handler);
  plat_own_x_errors();
  send_to_a_destroyed_window(other);
  if (seen_errors != 1 || seen_display != other) _exit(5);
  send_to_a_destroyed_window(fl_display);
  _exit(seen_errors == 1 ? 0 : 6);
}

}  // namespace

TEST(XErrors, AfterTheChoosersToolkitAProtocolErrorPrintsOneLineAndTheProgramGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(error_after_the_chooser(), testing::ExitedWithCode(0),
              "^X error: BadWindow [^\n]*, request X_SendEvent \\(25\\), resource 0x[0-9a-f]+\n"
              "went on\n$");
}

TEST(XErrors, ErrorsOnAnotherToolkitsConnectionStillReachItsHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(errors_on_another_connection(), testing::ExitedWithCode(0), "");
}
