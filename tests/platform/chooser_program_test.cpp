// The chooser program itself, without showing a chooser: the arguments it refuses, and the tie of
// its windows to the viewer's window as they are mapped, on a private X server.
#include <gtest/gtest.h>
// after GoogleTest: the X headers define None and Bool as macros
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/chooser_program.h"

TEST(ChooserProgram, RefusesArgumentsItDoesNotUnderstand) {
  char prog[] = "sun-calculator-chooser", open[] = "open", odd[] = "print", t[] = "t", f[] = "",
       s[] = "", none[] = "", bad_window[] = "0x12zz";
  char* too_few[] = {prog, open, t, f, s, nullptr};
  EXPECT_EQ(plat_chooser_main(5, too_few), 3);
  char* unknown_mode[] = {prog, odd, t, f, s, none, nullptr};
  EXPECT_EQ(plat_chooser_main(6, unknown_mode), 3);
  char* not_a_window[] = {prog, open, t, f, s, bad_window, nullptr};
  EXPECT_EQ(plat_chooser_main(6, not_a_window), 3);
}

namespace {

Window tied_to(Display* d, Window w) {
  Window t = 0;
  return XGetTransientForHint(d, w, &t) ? t : 0;
}

}  // namespace

// The chooser's window is tied to the viewer's before it is mapped; windows that are not its own
// top-level window, or that are tied to another already, stay as they are.
TEST(ChooserProgram, TiesItsTopLevelWindowToTheViewersBeforeTheMap) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window root = DefaultRootWindow(d);
  auto window = [&](Window parent, bool popup) {
    XSetWindowAttributes a = {};
    a.override_redirect = popup;
    return XCreateWindow(d, parent, 0, 0, 50, 50, 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect, &a);
  };
  Window viewer = window(root, false), other = window(root, false);
  Window box = window(root, false);
  XSetTransientForHint(d, box, other);
  struct {
    const char* what;
    Window w;
    unsigned long tie;
    Window tied;
  } cases[] = {
      {"the chooser's window", window(root, false), viewer, viewer},
      {"a box tied to the chooser", box, viewer, other},
      {"a menu or a tooltip", window(root, true), viewer, 0},
      {"a window inside another", window(other, false), viewer, 0},
      {"with no viewer's window given", window(root, false), 0, 0},
  };
  for (auto& c : cases) {
    plat_chooser_tie = c.tie;
    plat_chooser_before_map(d, c.w);
    EXPECT_EQ(tied_to(d, c.w), c.tied) << c.what;
  }
  plat_chooser_tie = 0;
  XCloseDisplay(d);
}
