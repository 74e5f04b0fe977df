// The status line in the real window on the test's X server: a line of its text shows whole, down
// to its lowest row, which underscores and the tails of g, j, p and q reach.
#include <gtest/gtest.h>
// The toolkit's X11 headers define macros that gtest's names would clash with: they come after.
#include <FL/Fl.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_draw.H>

#include <vector>

#include "app/window.h"
#include "support/headless.h"
#include "view/screen.h"

namespace {

// The status bar's pixels, RGB, as the window on the screen shows them with the status `text`.
std::vector<unsigned char> bar_showing(const char* text) {
  set_status(text);
  Fl::flush();
  Fl::check();
  window->make_current();
  std::vector<unsigned char> px((size_t)statusbar->w() * statusbar->h() * 3);
  fl_read_image(px.data(), statusbar->x(), statusbar->y(), statusbar->w(), statusbar->h());
  return px;
}

// Texts ending in underscores and in as many spaces: the bars can differ only in those
// underscores, and do when the line's lowest row is shown.
TEST(StatusLine, UnderscoresAtTheEndShowAsInk) {
  headless_viewer(480, 360);
  window->show();
  // Pixels read before the window is mapped and drawn are whatever the server had there.
  window->wait_for_expose();
  ASSERT_TRUE(window->shown());

  const std::vector<unsigned char> spaces = bar_showing("error reading gjpq   ");
  const std::vector<unsigned char> underscores = bar_showing("error reading gjpq___");
  // A pixel of ink is dark; the bar's face is light grey.
  auto dark = [](const unsigned char* p) { return p[0] + p[1] + p[2] < 300; };
  int differ = 0, inked = 0, not_darker = 0;
  for (size_t i = 0; i < spaces.size(); i += 3) {
    const unsigned char *a = &spaces[i], *b = &underscores[i];
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
    differ++;
    inked += dark(b);
    not_darker += b[0] + b[1] + b[2] >= a[0] + a[1] + a[2];
  }
  EXPECT_GT(differ, 0) << "the underscores leave the bar as the spaces do";
  EXPECT_GE(inked, 6) << "three underscores";
  EXPECT_EQ(not_darker, 0);

  window->hide();
  Fl::check();
  set_status("Ready");
}

}  // namespace
