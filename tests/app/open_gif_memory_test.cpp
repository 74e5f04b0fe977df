// GIFs the memory cannot hold, through the real file opener and GIF reader: the status line says
// "memory error reading <name>", the program goes on, and the next file opens.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/open_file.h"
#include "app/window.h"
#include "formats/gif.h"
#include "open_fixture.h"
#include "support/gif_builder.h"
#include "support/image_fixtures.h"
#include "view/canvas.h"
#include "view/screen.h"

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ASAN 1
#endif
#endif

namespace {

const Bytes WHITE_BLACK = {255, 255, 255, 0, 0, 0};

// What the images hold: one pixel of colour 1 (black), or no pixel at all.
enum Data { ONE_PIXEL, NO_DATA };

// A w x h image at (0, 0) after a Graphic Control Extension of a tenth of a second and the given
// disposal (-1: none).
GifLayer image(int w, int h, int disposal, Data data) {
  return {0, 0, w, h, 0, disposal, data == ONE_PIXEL ? Bytes{0x4c, 0x01} : Bytes{}, 2, 10};
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A GIF of a w x h screen with a global table of white and black, and the images.
std::string gif(int w, int h, const std::vector<GifLayer>& images) {
  return text(gif_file(w, h, WHITE_BLACK, images));
}

void use_real_gif_reader() {
  for (int i = 0; i < open_table_rows; i++)
    if (open_table[i].frames) open_table[i].frames = load_gif;
}

// Caps the address space at what is mapped now plus `more` bytes; 0 lifts the cap.
void cap_address_space(int64_t more) {
  rlimit r;
  getrlimit(RLIMIT_AS, &r);
  long pages = 0;
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    if (fscanf(f, "%ld", &pages) != 1) pages = 0;
    fclose(f);
  }
  r.rlim_cur = more ? (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (rlim_t)more : r.rlim_max;
  setrlimit(RLIMIT_AS, &r);
}

// Ends a child process of a death test with `code`, saying why on standard error.
[[noreturn]] void fail(int code, const std::string& what) {
  fprintf(stderr, "%s\n", what.c_str());
  _exit(code);
}

}  // namespace

// Each allocation of the GIF reader in turn fails while a two-frame animation opens, its first
// frame of disposal 3 (the screen beneath it is copied).
TEST_F(OpenTest, GifTheMemoryCannotHoldIsAMemoryErrorAndTheNextFileOpens) {
  use_real_gif_reader();
  write("layers.gif", gif(1, 1, {image(1, 1, 3, ONE_PIXEL), image(1, 1, 1, ONE_PIXEL)}));
  write("next.gif", gif(1, 1, {image(1, 1, -1, ONE_PIXEL)}));
  int failures = 0;
  for (int n = 1;; n++) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    gif_fail_alloc_at = n;
    testing::internal::CaptureStdout();
    open("layers.gif");
    std::string out = testing::internal::GetCapturedStdout();
    bool failed = gif_fail_alloc_at == 0;
    gif_fail_alloc_at = 0;
    if (!failed) {
      EXPECT_EQ(status(), "");
      EXPECT_EQ(title(), "layers.gif (1 of 2)");
      break;
    }
    failures++;
    EXPECT_NE(out.find("memory error"), std::string::npos) << out;
    EXPECT_EQ(status(), "memory error reading layers.gif\n");
    EXPECT_EQ(title(), "layers.gif");
    EXPECT_EQ(contentview, 0);

    open("next.gif");
    EXPECT_EQ(status(), "");
    EXPECT_EQ(title(), "next.gif");
    EXPECT_EQ(content, CONTENT_IMAGE);
    EXPECT_EQ(contentview, 1);
    Rgba shown = loaded_rgba();
    ASSERT_EQ(shown.w, 1);
    EXPECT_EQ(Bytes(shown.at(0, 0), shown.at(0, 0) + 4), (Bytes{0, 0, 0, 255}));
  }
  // The list of frames, the frame's data, its indices, the copy under it.
  EXPECT_GE(failures, 4);
}

// A frame stepped to that the memory cannot hold says so on the status line, and the next step
// draws its frame.
TEST_F(OpenTest, AFrameTheMemoryCannotHoldSaysSoOnTheStatusLine) {
  use_real_gif_reader();
  write("layers.gif", gif(1, 1, {image(1, 1, 3, NO_DATA), image(1, 1, 1, ONE_PIXEL)}));
  open("layers.gif");
  ASSERT_EQ(title(), "layers.gif (1 of 2)");
  gif_fail_alloc_at = 1;
  testing::internal::CaptureStdout();
  step_gif_frame(1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(gif_fail_alloc_at, 0) << "no allocation failed";
  gif_fail_alloc_at = 0;
  EXPECT_EQ(status(), "memory error reading layers.gif\n");
  EXPECT_EQ(title(), "layers.gif (2 of 2)");
  step_gif_frame(-1);
  step_gif_frame(1);
  EXPECT_EQ(status(), "");
  Rgba shown = loaded_rgba();
  ASSERT_EQ(shown.w, 1);
  EXPECT_EQ(Bytes(shown.at(0, 0), shown.at(0, 0) + 4), (Bytes{0, 0, 0, 255}));
}

// The same with memory really short, under a cap on the address space, in a child process: a
// 512 MiB screen under a full-screen frame of disposal 3 (whose copy of the screen beneath once
// took another 512 MiB, and ended the program), then a GIF of a million frames whose list does not
// fit.
TEST_F(OpenTest, GifsBeyondACapOnTheAddressSpaceDoNotEndTheProgram) {
#ifdef UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer's shadow memory cannot live under a cap on the address space";
#endif
  use_real_gif_reader();
  write("layer3.gif", gif(8192, 4096, {image(8192, 4096, 3, NO_DATA)}));
  std::string many = text(gif_head(1, 1, WHITE_BLACK));
  const std::string frame = text(gif_image(image(1, 1, -1, NO_DATA)));
  many.reserve(many.size() + 1000000 * frame.size() + 1);
  for (int i = 0; i < 1000000; i++) many += frame;
  write("many.gif", many + ";");
  write("next.gif", gif(1, 1, {image(1, 1, -1, ONE_PIXEL)}));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        cap_address_space(int64_t(768) << 20);
        open("layer3.gif");
        cap_address_space(0);
        if (title() != "layer3.gif" || contentview != 1) fail(2, "layer3.gif: " + status());
        cap_address_space(int64_t(32) << 20);
        open("many.gif");
        cap_address_space(0);
        if (status() != "memory error reading many.gif\n") fail(3, "many.gif: " + status());
        open("next.gif");
        if (title() != "next.gif" || status() != "") fail(4, "next.gif: " + status());
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// Two frames of disposal 3 that fill a screen at the pixel cap (16384 x 8192, a file of 104 KB):
// the screen beneath each is empty, so nothing of it is copied, and the picture (2 GiB of loaded
// image and the frame's colour indices) shows under a cap that leaves no room for a second copy
// of the screen, as does the next frame.
TEST_F(OpenTest, FullScreenFramesOfDisposal3ShowUnderACapOnTheAddressSpace) {
#ifdef UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer's shadow memory cannot live under a cap on the address space";
#endif
  use_real_gif_reader();
  const int w = 16384, h = 8192;
  const GifLayer black{0, 0, w, h, 0, 3, lzw_run((int64_t)w * h, 1), 2, 10};
  GifLayer white = black;
  white.lzw = lzw_run((int64_t)w * h, 0);
  write("full.gif", gif(w, h, {black, white}));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        cap_address_space(int64_t(2816) << 20);
        // The last pixel of the screen: red of each frame's colour, and alpha.
        auto last = [&](int channel) { return img_content[4 * ((int64_t)w * h - 1) + channel]; };
        open("full.gif");
        if (title() != "full.gif (1 of 2)" || status() != "") fail(2, "open: " + status());
        if (last(0) != 0.0f || last(3) != 1.0f) fail(3, "frame 1 is not drawn");
        step_gif_frame(1);
        if (title() != "full.gif (2 of 2)" || status() != "") fail(4, "frame 2: " + status());
        if (last(0) != 1.0f || last(3) != 1.0f) fail(5, "frame 2 is not drawn");
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}
