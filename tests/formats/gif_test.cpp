// GIF decoder against giflib's dump of the exact colour indices, and the frame loader against
// ImageMagick's composed frames, on files written by Pillow, ImageMagick and giflib.
#include <gtest/gtest.h>

#include <FL/Fl_Text_Buffer.H>

#include <array>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "app/open_file.h"
#include "app/window.h"
#include "formats/gif.h"
#include "formats/reader.h"
#include "gif_dump.h"
#include "script_fixtures.h"
#include "support/gif_builder.h"
#include "support/headless.h"
#include "support/image_fixtures.h"
#include "view/adjust.h"
#include "view/canvas.h"

namespace {

std::string dir() {
  static const std::string d = script_fixtures("gif", "gif_fixtures.sh");
  return d;
}

std::string path(const std::string& name) { return name[0] == '/' ? name : dir() + "/" + name; }

// What ReadGIF must leave in gif_frame for image k of a dump.
Bytes expected_frame(const Dump& d, const DumpImage& im) {
  const Map& m = im.map.empty() ? d.map : im.map;
  Bytes out;
  for (int i : im.index) {
    std::array<int, 3> rgb = i < (int)m.size() ? m[i] : std::array<int, 3>{0, 0, 0};
    out.insert(out.end(), {(unsigned char)rgb[0], (unsigned char)rgb[1], (unsigned char)rgb[2],
                           (unsigned char)(i == im.transparent ? 0 : 255)});
  }
  return out;
}

const char* EXACT_FILES[] = {
    "pil_anim.gif",
    "pil_interlaced.gif",
    "pil_noise.gif",
    "pil_two_colours.gif",
    "pil_last_delay0.gif",
    "pil_no_delays.gif",
    "pil_transparent.gif",
    "im_anim.gif",
    "im_87a.gif",
    "offset_beyond.gif",
    "offset_outside.gif",
    "zero_screen.gif",
    "aspect49.gif",
    "aspect50.gif",
    "transparency_scope.gif",
    "disposals.gif",
    "interlaced_h1.gif",
    "interlaced_h2.gif",
    "interlaced_h3.gif",
    "interlaced_h4.gif",
    "interlaced_h5.gif",
    "interlaced_h6.gif",
    "interlaced_h7.gif",
    "interlaced_h8.gif",
    "interlaced_h9.gif",
    "/usr/libexec/installed-tests/SDL2_image/palette.gif",
    "/usr/lib/python3.11/test/imghdrdata/python.gif",
};

// Opens what the file buffer holds as the file opener does: reset, frame 1, count, frame 1 again.
int open_buffer_like_the_opener(int* count) {
  load_gif(1, 1, 1);
  int r = load_gif(1, 1, 0);
  if (r != 0) return r;
  *count = load_gif(-1, 0, 0);
  return load_gif(1, 1, 0);
}

// The same for a file.
int open_like_the_opener(const std::string& file, int* count) {
  put_file_buffer(read_file(path(file)));
  return open_buffer_like_the_opener(count);
}

}  // namespace

TEST(ReadGif, EveryImageMatchesGiflibsIndicesExactly) {
  for (const char* f : EXACT_FILES) {
    std::string p = path(f);
    if (p[0] == '/' && read_file(p).empty() && strstr(f, "/usr/")) {
      ADD_FAILURE() << f << " is missing (packages libsdl2-image-tests, libpython3.11-testsuite)";
      continue;
    }
    std::string dump_file = p + ".dump";
    if (strstr(f, "/usr/")) {
      dump_file = fixture(std::string("real_") + (strrchr(f, '/') + 1) + ".dump");
      sh("gifbuild -d '" + p + "' > '" + dump_file + "'");
    }
    Dump d = read_dump(dump_file);
    ASSERT_FALSE(d.images.empty()) << f;
    Bytes file = read_file(p);
    auto read = [&](int n, int* left, int* top, int* w, int* h, int* delay) {
      start_stdout_capture();
      int r = ReadGIF(nullptr, n, left, top, w, h, delay, (int)file.size(), file.data());
      stop_stdout_capture();
      return r;
    };
    for (size_t k = 0; k < d.images.size(); k++) {
      const DumpImage& im = d.images[k];
      int left = -1, top = -1, w = -1, h = -1, delay = -1;
      ASSERT_EQ(read((int)k + 1, &left, &top, &w, &h, &delay), 0) << f << " image " << k + 1;
      EXPECT_EQ(left, im.left) << f;
      EXPECT_EQ(top, im.top) << f;
      EXPECT_EQ(w, im.w) << f;
      EXPECT_EQ(h, im.h) << f;
      EXPECT_EQ(delay, 10 * d.last_delay) << f;  // the file's last delay, in ms
      ASSERT_NE(gif_frame, nullptr);
      Bytes got(gif_frame, gif_frame + (size_t)4 * w * h);
      EXPECT_EQ(got, expected_frame(d, im)) << f << " image " << k + 1;
      free(gif_frame);
      gif_frame = nullptr;
    }
    int left, top, w, h, delay;
    EXPECT_EQ(read(0, &left, &top, &w, &h, &delay), 0) << f;
    EXPECT_EQ(w, d.w) << f;
    EXPECT_EQ(h, d.h) << f;
    EXPECT_EQ(read((int)d.images.size() + 1, &left, &top, &w, &h, &delay), -1) << f;
    free(gif_frame);
    gif_frame = nullptr;
  }
}

TEST(ReadGif, ReadsFromAStreamWhenNoLengthIsGiven) {
  std::string p = path("disposals.gif");
  FILE* f = fopen(p.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  int left, top, w, h, delay;
  EXPECT_EQ(ReadGIF(f, 3, &left, &top, &w, &h, &delay, 0, nullptr), 0);
  fclose(f);
  EXPECT_EQ(left, 3);
  EXPECT_EQ(w, 4);
  free(gif_frame);
  gif_frame = nullptr;
}

TEST(ReadGif, RefusesWhatIsNoGif) {
  struct Case {
    const char* what;
    std::string data;
    int result;
    const char* printed;
  } cases[] = {
      {"another file", "PNG\r\n\x1a\n", 1, "not a gif file.\n"},
      {"a wrong version", "GIF88a\x01\0\x01\0\0\0\0;", 1,
       "gif: bad version number, not 87a or 89a\n"},
      {"a cut screen descriptor", "GIF89a\x01\0", -1, ""},
      {"no image", std::string("GIF89a\x01\0\x01\0\0\0\0;", 14), -1, ""},
  };
  for (const Case& k : cases) {
    int left, top, w, h, delay;
    start_stdout_capture();
    int r = ReadGIF(nullptr, 1, &left, &top, &w, &h, &delay, (int)k.data.size(),
                    (const unsigned char*)k.data.data());
    EXPECT_EQ(stop_stdout_capture(), k.printed) << k.what;
    EXPECT_EQ(r, k.result) << k.what;
    free(gif_frame);
    gif_frame = nullptr;
  }
}

TEST(LoadGif, FramesStepLikeImageMagicksComposedFrames) {
  headless_viewer();
  // Stepping forward from frame 1 shows what ImageMagick's coalesced frames show: offsets, local
  // tables, transparency over the frame before, and every disposal method. (Where a first frame
  // leaves part of the screen uncovered, that part is transparent here, as a disposal to the
  // background leaves it in ImageMagick too; ImageMagick paints it in the background colour on the
  // first frame, Pillow even on later ones. Those files are checked on their own below.)
  for (const char* f : {"disposals.gif", "im_anim.gif", "pil_anim.gif", "pil_transparent.gif",
                        "transparency_scope.gif", "pil_last_delay0.gif", "aspect50.gif",
                        "/usr/libexec/installed-tests/SDL2_image/palette.gif",
                        "/usr/lib/python3.11/test/imghdrdata/python.gif"}) {
    int count = 0;
    start_stdout_capture();
    int r = open_like_the_opener(f, &count);
    stop_stdout_capture();
    ASSERT_EQ(r, 0) << f;
    int frames = (int)read_dump(strstr(f, "/usr/") ? "/dev/null" : path(f) + ".dump").images.size();
    if (!strstr(f, "/usr/")) EXPECT_EQ(count, frames) << f;
    for (int k = 1; k <= count; k++) {
      if (k > 1) ASSERT_EQ(load_gif(k, 0, 0), 0) << f;
      EXPECT_EQ(compare_loaded(imagemagick_rgba(path(f), k - 1), 0), "") << f << " frame " << k;
      EXPECT_EQ(status_text(), "") << f;
    }
    // Page Down from the last frame comes back to frame 1 as it first showed.
    if (count > 1) {
      ASSERT_EQ(load_gif(1, 0, 0), 0);
      EXPECT_EQ(compare_loaded(imagemagick_rgba(path(f), 0), 0), "") << f << " back to frame 1";
    }
  }
}

TEST(LoadGif, FramesWithoutDelaysMakeALayeredStill) {
  headless_viewer();
  int count = 0;
  ASSERT_EQ(open_like_the_opener("pil_no_delays.gif", &count), 0);
  EXPECT_EQ(count, 1);
  // Every frame drawn over the one before: ImageMagick's last composed frame.
  EXPECT_EQ(compare_loaded(imagemagick_rgba(path("pil_no_delays.gif"), 2), 0), "");
}

TEST(LoadGif, OpeningDecodesOneFrameAndEachStepOneMore) {
  headless_viewer();
  // An animation of 40 frames, each a band of a new colour.
  std::string anim = fixture("forty.gif");
  ASSERT_EQ(sh(std::string(python()) +
               " -c \"from PIL import Image; f=[Image.new('P',(16,16),k) for k in range(40)]; "
               "[x.putpalette([k*6,255-k*6,k]*256) for k,x in enumerate(f)]; "
               "f[0].save('" +
               anim + "',save_all=True,append_images=f[1:],duration=50,disposal=1)\""),
            0);
  int before = gif_images_decoded, count = 0;
  ASSERT_EQ(open_like_the_opener(anim, &count), 0);
  EXPECT_EQ(count, 40);
  EXPECT_EQ(gif_images_decoded - before, 1);
  before = gif_images_decoded;
  for (int k = 2; k <= 40; k++) ASSERT_EQ(load_gif(k, 0, 0), 0);
  EXPECT_EQ(gif_images_decoded - before, 39);
}

TEST(LoadGif, AStepAfterAnotherPictureDoesNotDrawOverIt) {
  headless_viewer();
  // Two 16 x 16 frames: a full one, then a 4 x 4 patch kept over it.
  std::string anim = fixture("patch.gif");
  ASSERT_EQ(sh(std::string(python()) +
               " -c \"from PIL import Image; a=Image.new('P',(16,16),1); b=Image.new('P',(16,16),0); "
               "b.paste(2,(0,0,4,4)); [x.putpalette([0,0,0, 255,0,0, 0,0,255]+[0]*759) for x in (a,b)]; "
               "a.save('" +
               anim + "',save_all=True,append_images=[b],duration=50,disposal=1,transparency=0)\""),
            0);
  int count = 0;
  ASSERT_EQ(open_like_the_opener(anim, &count), 0);
  ASSERT_EQ(count, 2);
  // Something else is shown in the same block at the same size (the globe after a start-up file).
  for (int i = 0; i < 16 * 16 * 4; i++) img_content[i] = 0.125f;
  image_post(16, 16, 1);
  ASSERT_EQ(load_gif(2, 0, 0), 0);
  Rgba got = loaded_rgba();
  EXPECT_EQ(got.at(1, 1)[2], 255);  // the patch
  EXPECT_NE(got.at(10, 10)[0], 32) << "frame 2 was drawn over the other picture";
}

// A loaded image resized without a post (the third test pattern) and sized back for the next
// frame is a new block, though the heap may give it back at the same address with whatever it
// held: the step starts from an empty screen, as after another picture, and composes frames 1
// and 2 there rather than drawing onto that.
TEST(LoadGif, AStepAfterTheBlockWasRenewedStartsFromAnEmptyScreen) {
  headless_viewer();
  const int W = 16, H = 16;
  const Bytes table = {0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0};
  // Frame 1 fills the left half red; frame 2 is a blue patch.
  std::vector<GifLayer> layers = {{0, 0, W / 2, H, 0, 1, lzw_run((int64_t)W / 2 * H, 1), 2, 10},
                                  {4, 4, 4, 4, 0, 1, lzw_run(16, 2), 2, 10}};
  put_file_buffer(gif_file(W, H, table, layers));
  int count = 0;
  ASSERT_EQ(open_buffer_like_the_opener(&count), 0);
  ASSERT_EQ(count, 2);
  // Renewed blocks hold what memory held: here, something grey.
  ASSERT_EQ(resize_loaded_image(W + 1, H), 0);
  fill_pixels(img_content, (int64_t)(W + 1) * H, 0.5f, 0.5f, 0.5f, 1);
  ASSERT_EQ(load_gif(2, 0, 0), 0);
  Rgba got = loaded_rgba();
  EXPECT_EQ(got.at(5, 5)[2], 255);  // the patch
  const Bytes red = {255, 0, 0, 255};
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (x < 4 || x >= 8 || y < 4 || y >= 8)
        ASSERT_EQ(Bytes(got.at(x, y), got.at(x, y) + 4), x < W / 2 ? red : Bytes(4, 0))
            << "pixel (" << x << ", " << y << ") kept what the renewed block held";
}

TEST(LoadGif, FirstFrameAtAnOffsetStaysInsideTheScreen) {
  headless_viewer();
  // An 8 x 5 frame at (6, 6) of a 10 x 10 screen: the part inside is shown, the rest clipped.
  int count = 0;
  ASSERT_EQ(open_like_the_opener("offset_beyond.gif", &count), 0);
  Rgba got = loaded_rgba();
  ASSERT_EQ(got.w, 10);
  ASSERT_EQ(got.h, 10);
  EXPECT_EQ(got.at(6, 6)[0], 255);  // index a: red
  EXPECT_EQ(got.at(7, 6)[1], 255);  // b: green
  EXPECT_EQ(got.at(9, 9)[1], 255);  // row 3 of the frame: index d, white
  EXPECT_EQ(got.at(0, 0)[3], 0);    // outside the frame: transparent

  // A frame entirely outside the screen draws nothing; a screen of size 0 takes the frame's extent.
  ASSERT_EQ(open_like_the_opener("offset_outside.gif", &count), 0);
  got = loaded_rgba();
  ASSERT_EQ(got.w, 10);
  ASSERT_EQ(got.h, 10);
  for (int i = 0; i < 100; i++) EXPECT_EQ(got.px[4 * i + 3], 0) << i;
  ASSERT_EQ(open_like_the_opener("zero_screen.gif", &count), 0);
  got = loaded_rgba();
  ASSERT_EQ(got.w, 6);
  ASSERT_EQ(got.h, 4);
  EXPECT_EQ(got.at(2, 1)[0], 255);
  EXPECT_EQ(got.at(1, 1)[3], 0);
}

TEST(LoadGif, CountsAndMissingFrames) {
  headless_viewer();
  int count = 0;
  ASSERT_EQ(open_like_the_opener("pil_last_delay0.gif", &count), 0);
  EXPECT_EQ(count, 3);  // a last frame without delay leaves it an animation
  Bytes before = loaded_rgba().px;
  EXPECT_EQ(load_gif(4, 0, 0), -1);
  EXPECT_EQ(loaded_rgba().px, before);  // nothing shown is lost
  put_file_buffer(std::string("not a gif"));
  load_gif(1, 1, 1);
  start_stdout_capture();
  EXPECT_EQ(load_gif(1, 1, 0), 1);
  EXPECT_EQ(stop_stdout_capture(), "not a gif file.\n");
  EXPECT_EQ(load_gif(-1, 0, 0), 1);
}

TEST(LoadGif, PageDownAndUpStepAndTitle) {
  headless_viewer();
  int count = 0;
  ASSERT_EQ(open_like_the_opener("disposals.gif", &count), 0);
  snprintf(openfilename, sizeof openfilename, "disposals.gif");
  gif_extension = 1;
  n_img = count;
  current_subimage = 0;
  step_gif_frame(1);
  EXPECT_STREQ(window->label(), "disposals.gif (2 of 5)");
  EXPECT_EQ(compare_loaded(imagemagick_rgba(path("disposals.gif"), 1), 0), "");
  step_gif_frame(-1);
  step_gif_frame(-1);
  EXPECT_STREQ(window->label(), "disposals.gif (5 of 5)");
  EXPECT_EQ(current_subimage, 4);
  gif_extension = 0;
}

TEST(LoadGif, ScreensTooLargeAreRefused) {
  headless_viewer();
  // 65535 x 65535: far over the pixel cap; refused before anything is allocated.
  std::string big("GIF89a\xFF\xFF\xFF\xFF\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 30);
  put_file_buffer(big);
  load_gif(1, 1, 1);
  size_loaded_image(4, 4);
  float* block = img_content;
  start_stdout_capture();
  EXPECT_EQ(load_gif(1, 1, 0), 3);
  EXPECT_EQ(stop_stdout_capture(), "gif: screen of 65535 x 65535 not supported\n");
  EXPECT_EQ(img_content, block);
}

namespace {

// The global table of the GIFs built here: red, green, blue, white.
const Bytes FOUR_COLOURS = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

Bytes layered_gif(int sw, int sh, const std::vector<GifLayer>& layers, bool trailer = true) {
  return gif_file(sw, sh, FOUR_COLOURS, layers, trailer);
}

// A one-image GIF of a w x h screen and image, 4-colour global table, with the given LZW minimum
// code size and raw data bytes (split into sub-blocks).
Bytes gif_with_data(int w, int h, int min_size, const Bytes& lzw, bool trailer = true) {
  return layered_gif(w, h, {{0, 0, w, h, 0, -1, lzw, min_size}}, trailer);
}

}  // namespace

TEST(LoadGif, HostileDataEndsTheFrameNotTheProgram) {
  headless_viewer();
  struct Case {
    const char* what;
    Bytes file;
    const char* printed;
    bool damaged;
  } cases[] = {
      {"minimum code size 12 (tables of 4096)", gif_with_data(4, 4, 12, Bytes(20, 0xFF)),
       "gif: LZW minimum code size 12 not supported\n", true},
      {"minimum code size 255", gif_with_data(4, 4, 255, Bytes(20, 0x55)),
       "gif: LZW minimum code size 255 not supported\n", true},
      {"minimum code size 0", gif_with_data(4, 4, 0, Bytes(20, 0x55)),
       "gif: LZW minimum code size 0 not supported\n", true},
      {"first code is the end code", gif_with_data(2, 2, 2, pack_codes({4, 5}, 2)), "", true},
      {"first code not yet in the table", gif_with_data(2, 2, 2, pack_codes({4, 7, 1}, 2)),
       "error: circular table entry\n", true},
      {"a code past the next free entry", gif_with_data(2, 2, 2, pack_codes({4, 1, 7}, 2)),
       "error: circular table entry\n", true},
      {"data ends inside the codes", gif_with_data(4, 4, 2, pack_codes({4, 1, 2}, 2)),
       "ran off the end of my bits\n", true},
      {"no trailer, complete picture", gif_with_data(2, 1, 2, pack_codes({4, 1, 2, 5}, 2), false),
       "EOF  / read error on image data\n", false},
      {"more data than pixels", gif_with_data(1, 1, 2, pack_codes({4, 1, 2, 3, 5}, 2)),
       "too much input data, ignoring extra...\n", false},
  };
  for (const Case& k : cases) {
    put_file_buffer(k.file);
    load_gif(1, 1, 1);
    set_status("Ready");
    start_stdout_capture();
    int r = load_gif(1, 1, 0);
    std::string out = stop_stdout_capture();
    EXPECT_EQ(r, 0) << k.what;
    EXPECT_NE(out.find(k.printed), std::string::npos) << k.what << ": " << out;
    EXPECT_EQ(status_text(), k.damaged ? DAMAGED_TEXT : "") << k.what;
    EXPECT_TRUE(loaded_image_valid()) << k.what;
  }
}

TEST(LoadGif, MinimumCodeSizesUpTo11DecodeLikePillow) {
  headless_viewer();
  for (const char* f : {"wide_code9.gif", "wide_code10.gif", "wide_code11.gif"}) {
    int count = 0;
    start_stdout_capture();
    EXPECT_EQ(open_like_the_opener(f, &count), 0) << f;
    EXPECT_EQ(stop_stdout_capture(), "") << f;
    EXPECT_EQ(count, 1) << f;
    EXPECT_EQ(compare_loaded(pillow_rgba(path(f)), 0), "") << f;
  }
  // A literal code past the colour indices (possible from size 9 on) stands for its low byte.
  put_file_buffer(gif_with_data(2, 1, 9, pack_codes({512, 257, 3, 513}, 9)));
  load_gif(1, 1, 1);
  EXPECT_EQ(load_gif(1, 1, 0), 0);
  Rgba got = loaded_rgba();
  EXPECT_EQ(got.at(0, 0)[1], 255);  // index 1 of the table: green
  EXPECT_EQ(got.at(1, 0)[0], 255);  // index 3: white
  EXPECT_EQ(got.at(1, 0)[2], 255);
}

TEST(LoadGif, CodeFloodsFillOneFrameAndStop) {
  headless_viewer();
  // 200000 codes that each repeat the longest string built so far, for a 64 x 64 frame: the
  // output is cut at the frame's end and the rest is reported as extra data.
  std::vector<int> codes = {256, 0};
  int next = 258;
  for (int i = 0; i < 200000; i++) codes.push_back(next < 4096 ? next++ : 4095);
  Bytes file = gif_with_data(64, 64, 8, pack_codes(codes, 8));
  file[10] = 0x87;  // a global table of 256 entries
  file.insert(file.begin() + 13 + 12, 256 * 3 - 12, 7);
  put_file_buffer(file);
  load_gif(1, 1, 1);
  start_stdout_capture();
  EXPECT_EQ(load_gif(1, 1, 0), 0);
  EXPECT_NE(stop_stdout_capture().find("too much input data"), std::string::npos);
  Rgba got = loaded_rgba();
  EXPECT_EQ(got.at(63, 63)[0], 255);  // index 0 of the table: red, to the last pixel
}

TEST(LoadGif, EveryTruncationOfAnAnimationIsHandled) {
  headless_viewer();
  Bytes whole = read_file(path("disposals.gif"));
  ASSERT_GT(whole.size(), 100u);
  start_stdout_capture();
  for (size_t n = 0; n < whole.size(); n++) {
    put_file_buffer(Bytes(whole.begin(), whole.begin() + n));
    load_gif(1, 1, 1);
    int count = 0;
    if (load_gif(1, 1, 0) == 0) {
      count = load_gif(-1, 0, 0);
      for (int k = 1; k <= count; k++) ASSERT_EQ(load_gif(k, 0, 0), 0) << "cut at " << n;
      ASSERT_TRUE(loaded_image_valid()) << "cut at " << n;
    }
  }
  stop_stdout_capture();
}

namespace {

// LZW data of minimum code size 2 for `n` indices, each (3 k + k / 7) mod 4 for the k-th in data
// order, written as single-index codes with a clear now and then.
Bytes pattern_lzw(int n) {
  std::vector<int> codes = {4};
  for (int k = 0; k < n; k++) {
    if (k % 500 == 499) codes.push_back(4);
    codes.push_back((3 * k + k / 7) % 4);
  }
  codes.push_back(5);
  return pack_codes(codes, 2);
}

// What ReadGIF decodes of image k of the file buffer, as 8-bit RGBA.
Rgba read_gif_image(int k) {
  int left, top, w = 0, h = 0, delay;
  start_stdout_capture();
  int r = ReadGIF(nullptr, k, &left, &top, &w, &h, &delay, bin_allocated, bin_content);
  stop_stdout_capture();
  Rgba out;
  if (r != 0 || !gif_frame) return out;
  out.w = w, out.h = h;
  out.px.assign(gif_frame, gif_frame + (size_t)4 * w * h);
  free(gif_frame);
  gif_frame = nullptr;
  return out;
}

// Opens the layered still in the file buffer as the opener does, its diagnostics captured: it
// opens, as one frame.
void open_still_like_the_opener() {
  int count = 0;
  start_stdout_capture();
  int r = open_buffer_like_the_opener(&count);
  stop_stdout_capture();
  ASSERT_EQ(r, 0);
  EXPECT_EQ(count, 1);
}

// The layers v, then n copies of `more`.
std::vector<GifLayer> then(std::vector<GifLayer> v, int n, const GifLayer& more) {
  v.insert(v.end(), n, more);
  return v;
}

}  // namespace

// A frame costs what the screen shows of it and what its data can give, not what it declares:
// 300 layers of 65535 x 2048 without data over a 16 x 16 screen once took 512 MiB and a quarter
// of a second each. What is shown is the part of the image that ReadGIF decodes whole.
TEST(LoadGif, AFrameAllocatesNoMoreThanItsDataAndTheScreenReach) {
  headless_viewer();
  const GifLayer no_data{0, 0, 65535, 2048, 0, -1, {}};
  struct Case {
    const char* what;
    int sw, sh;
    std::vector<GifLayer> layers;  // several are shown as one layered still
    bool damaged;
  } cases[] = {
      {"300 layers of 65535 x 2048 without data", 16, 16, std::vector<GifLayer>(300, no_data),
       true},
      {"a 40 x 40 frame", 16, 16, {{0, 0, 40, 40, 0, -1, pattern_lzw(40 * 40)}}, false},
      {"an interlaced 40 x 40 frame", 16, 16, {{0, 0, 40, 40, 0x40, -1, pattern_lzw(40 * 40)}},
       false},
      {"a 40 x 30 frame at (3, 5)", 16, 16, {{3, 5, 40, 30, 0, -1, pattern_lzw(40 * 30)}}, false},
      {"a 40 x 40 frame whose data ends in row 12", 16, 16,
       {{0, 0, 40, 40, 0, -1, pattern_lzw(40 * 12 + 7)}}, true},
      {"a 40 x 40 frame whose data ends in row 20", 16, 16,
       {{0, 0, 40, 40, 0, -1, pattern_lzw(40 * 20 + 7)}}, false},
      {"a 2048 x 2048 frame of disposal 3 without data, then a pixel", 2048, 2048,
       {{0, 0, 2048, 2048, 0, 3, {}}, {0, 0, 1, 1, 0, 1, pack_codes({4, 2, 5}, 2)}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file_buffer(layered_gif(c.sw, c.sh, c.layers));
    const GifLayer& last = c.layers.back();
    Rgba whole = last.lzw.empty() ? Rgba{} : read_gif_image((int)c.layers.size());
    gif_largest_frame_block = 0;
    ASSERT_NO_FATAL_FAILURE(open_still_like_the_opener());
    EXPECT_LE(gif_largest_frame_block, 16 * 16 * 16) << "more than the screen's part";
    EXPECT_EQ(status_text(), c.damaged ? DAMAGED_TEXT : "");
    // The layers before the last hold no data: only the last one shows.
    Rgba got = loaded_rgba();
    ASSERT_EQ(got.w, c.sw);
    ASSERT_EQ(got.h, c.sh);
    for (int y = 0; y < c.sh; y++)
      for (int x = 0; x < c.sw; x++) {
        Bytes want(4, 0);
        if (!whole.px.empty() && x >= last.left && x < last.left + last.w && y >= last.top &&
            y < last.top + last.h) {
          const unsigned char* w = whole.at(x - last.left, y - last.top);
          want.assign(w, w + 4);
        }
        ASSERT_EQ(Bytes(got.at(x, y), got.at(x, y) + 4), want) << "(" << x << ", " << y << ")";
      }
  }
}

// A frame of disposal 2 is cleared over its whole place on the screen, also where its data
// ended early: rows it did not reach no longer show the frame beneath.
TEST(LoadGif, DisposalToTheBackgroundClearsADamagedFramesWholePlace) {
  headless_viewer();
  put_file_buffer(layered_gif(8, 8,
                              {{0, 0, 8, 8, 0, 1, pattern_lzw(8 * 8)},
                               {0, 0, 8, 8, 0, 2, pattern_lzw(8 * 2 + 3)},
                               {7, 7, 1, 1, 0, 1, pack_codes({4, 2, 5}, 2)}}));
  Rgba pixel = read_gif_image(3);
  ASSERT_EQ(pixel.w, 1);
  int count = 0;
  start_stdout_capture();
  ASSERT_EQ(open_buffer_like_the_opener(&count), 0);
  stop_stdout_capture();
  EXPECT_EQ(count, 1);
  EXPECT_EQ(status_text(), DAMAGED_TEXT);
  Rgba got = loaded_rgba();
  ASSERT_EQ(got.w, 8);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      Bytes want(4, 0);
      if (x == 7 && y == 7) want.assign(pixel.px.begin(), pixel.px.end());
      ASSERT_EQ(Bytes(got.at(x, y), got.at(x, y) + 4), want) << "(" << x << ", " << y << ")";
    }
}

// Every allocation of the reader, made to fail in turn while an animation of every disposal
// method is opened and stepped through: the call says "memory error" and returns 2, nothing
// ends the program, and the file opens whole afterwards.
TEST(LoadGif, EachFailedAllocationIsAMemoryErrorAndTheNextOpenWorks) {
  headless_viewer();
  const Bytes file = read_file(path("disposals.gif"));
  put_file_buffer(file);
  // Each frame as it shows when memory suffices.
  std::vector<Bytes> frames;
  int count = 0;
  ASSERT_EQ(open_buffer_like_the_opener(&count), 0);
  ASSERT_EQ(count, 5);
  for (int k = 1; k <= count; k++) {
    if (k > 1) ASSERT_EQ(load_gif(k, 0, 0), 0);
    frames.push_back(loaded_rgba().px);
  }
  int failures = 0;
  for (int n = 1;; n++) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    put_file_buffer(file);
    gif_fail_alloc_at = n;
    start_stdout_capture();
    int r = open_buffer_like_the_opener(&count);
    for (int k = 2; r == 0 && k <= count; k++) r = load_gif(k, 0, 0);
    std::string out = stop_stdout_capture();
    bool failed = gif_fail_alloc_at == 0;
    gif_fail_alloc_at = 0;
    if (!failed) {
      EXPECT_EQ(r, 0);
      break;
    }
    failures++;
    EXPECT_EQ(r, 2);
    EXPECT_NE(out.find("memory error\n"), std::string::npos) << out;
    EXPECT_TRUE(loaded_image_valid());
    ASSERT_EQ(open_buffer_like_the_opener(&count), 0);
    for (int k = 1; k <= count; k++) {
      if (k > 1) ASSERT_EQ(load_gif(k, 0, 0), 0);
      EXPECT_EQ(loaded_rgba().px, frames[k - 1]) << "frame " << k;
    }
  }
  // The index, the data and indices of a frame, the copy under the frame of disposal 3.
  EXPECT_GE(failures, 4);

  // ReadGIF over memory and over a stream (whose bytes are gathered first).
  std::string p = path("disposals.gif");
  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "memory");
    for (int n = 1;; n++) {
      FILE* f = stream ? fopen(p.c_str(), "rb") : nullptr;
      int left, top, w, h, delay;
      gif_fail_alloc_at = n;
      start_stdout_capture();
      int r = ReadGIF(f, 3, &left, &top, &w, &h, &delay, stream ? 0 : (int)file.size(),
                      stream ? nullptr : file.data());
      std::string out = stop_stdout_capture();
      if (f) fclose(f);
      bool failed = gif_fail_alloc_at == 0;
      gif_fail_alloc_at = 0;
      if (!failed) {
        EXPECT_EQ(r, 0);
        EXPECT_NE(gif_frame, nullptr);
        // (the stream's bytes,) the list of images, the data, the indices, the pixels
        EXPECT_GE(n - 1, stream ? 5 : 4);
        break;
      }
      EXPECT_EQ(r, 2) << n;
      EXPECT_EQ(out, "memory error\n") << n;
      EXPECT_EQ(gif_frame, nullptr) << n;
    }
    free(gif_frame);
    gif_frame = nullptr;
  }
}

namespace {

// The screen as the loader composes frames, written plainly in RGBA bytes: stepping forward by one
// disposes of the frame shown (disposal 2 clears its whole place, disposal 3 puts back a copy of
// the pixels its data reached), any other step starts from an empty screen and draws every frame
// up to the one asked for, each disposed of before the next. A layered still draws every frame
// so. The files' table holds no black, so a pixel that a frame's data gave is never all zeros.
struct ReferenceScreen {
  int w, h;
  const std::vector<GifLayer>& layers;
  const std::vector<Rgba>& frames;  // ReadGIF's decoding of each; w = 0 when it has none
  Bytes px = Bytes((size_t)4 * w * h, 0);
  int shown = 0;
  Bytes under;  // the screen before the frame shown, when its disposal is 3

  template <typename Pixel>
  void each_in_place(int k, Pixel pixel) {
    const GifLayer& l = layers[k - 1];
    for (int y = l.top; y < l.top + l.h && y < h; y++)
      for (int x = l.left; x < l.left + l.w && x < w; x++)
        pixel(x, y, &px[4 * ((size_t)y * w + x)]);
  }
  void draw(int k) {
    if (layers[k - 1].disposal == 3) under = px;
    const Rgba& f = frames[k - 1];
    const GifLayer& l = layers[k - 1];
    if (f.w)
      each_in_place(k, [&](int x, int y, unsigned char* p) {
        const unsigned char* q = f.at(x - l.left, y - l.top);
        if (q[3]) memcpy(p, q, 4);
      });
    shown = k;
  }
  void dispose(int k) {
    if (layers[k - 1].disposal == 2)
      each_in_place(k, [](int, int, unsigned char* p) { memset(p, 0, 4); });
    // Pixels the data did not reach were left as they were, also by an edit since.
    const Rgba& f = frames[k - 1];
    const GifLayer& l = layers[k - 1];
    if (layers[k - 1].disposal == 3 && f.w)
      each_in_place(k, [&](int x, int y, unsigned char* p) {
        const unsigned char* q = f.at(x - l.left, y - l.top);
        if (q[0] | q[1] | q[2]) memcpy(p, &under[4 * ((size_t)y * w + x)], 4);
      });
  }
  void show(int k, bool layered) {
    if (shown && shown == k - 1) {
      dispose(shown);
    } else {
      px.assign(px.size(), 0);
      for (int j = 1; j < k; j++) {
        draw(j);
        dispose(j);
      }
    }
    draw(k);
    for (int j = k + 1; layered && j <= (int)layers.size(); j++) {
      dispose(j - 1);
      draw(j);
    }
  }
};

// Steps that show no frame: an edit of the loaded image in place, and another picture posted
// over the same block.
const int EDIT = 0, OTHER_PICTURE = -1;

// The first pixel where the loaded image differs from `want` (RGBA bytes of the same size), all
// four bytes compared also where alpha is 0, or "".
std::string differs_from_loaded(const Bytes& want) {
  Rgba got = loaded_rgba();
  if (got.px.size() != want.size()) return "size differs";
  for (size_t i = 0; i < want.size(); i += 4)
    if (memcmp(&got.px[i], &want[i], 4) != 0) {
      char text[96];
      snprintf(text, sizeof text, "pixel (%d, %d) is %d %d %d %d, not %d %d %d %d",
               (int)(i / 4 % got.w), (int)(i / 4 / got.w), got.px[i], got.px[i + 1],
               got.px[i + 2], got.px[i + 3], want[i], want[i + 1], want[i + 2], want[i + 3]);
      return text;
    }
  return "";
}

// Opens a GIF of the layers over a w x h screen as the opener does, takes the steps (frame
// numbers, EDIT or OTHER_PICTURE) and compares every frame shown with the reference. Returns the
// first difference, or "".
std::string step_like_the_reference(int w, int h, const std::vector<GifLayer>& layers,
                                    std::vector<int> steps) {
  put_file_buffer(layered_gif(w, h, layers));
  std::vector<Rgba> frames;
  for (int k = 1; k <= (int)layers.size(); k++) frames.push_back(read_gif_image(k));
  ReferenceScreen ref{w, h, layers, frames};
  int count = 0;
  start_stdout_capture();
  int r = open_buffer_like_the_opener(&count);
  bool layered = count == 1 && layers.size() > 1;
  ref.show(1, false);  // the first show comes before the count
  ref.show(1, layered);
  std::string what = "opening";
  std::string diff = r ? "open returned " + std::to_string(r) : differs_from_loaded(ref.px);
  for (size_t i = 0; diff.empty() && i < steps.size(); i++) {
    int k = steps[i];
    if (k == EDIT) {
      what = "an edit";
      adjust_loaded_image(DARKER);
      ref.px = loaded_rgba().px;
      continue;
    }
    if (k == OTHER_PICTURE) {
      what = "another picture";
      fill_pixels(img_content, (int64_t)w * h, 0.5f, 0.25f, 0.125f, 1);
      image_post(w, h, 1);
      ref.shown = 0;
      continue;
    }
    what = "frame " + std::to_string(k);
    r = load_gif(k, 0, 0);
    ref.show(k, layered);
    diff = r ? "returned " + std::to_string(r) : differs_from_loaded(ref.px);
  }
  stop_stdout_capture();
  return diff.empty() ? "" : what + ": " + diff;
}

// A frame of an animation (a tenth of a second) at (l, t) of w x h.
GifLayer at(int l, int t, int w, int h, int disposal, Bytes lzw, int flags = 0,
            int transparent = -1) {
  return GifLayer{l, t, w, h, flags, disposal, std::move(lzw), 2, 10, transparent};
}

// The same layers without delays: a layered still.
std::vector<GifLayer> still(std::vector<GifLayer> v) {
  for (GifLayer& l : v) l.delay = 0;
  return v;
}

}  // namespace

// Disposal costs what the frames drew, not the place they declare: a frame without data, or one
// never decoded, has nothing to undo, and clearing or putting back keeps to what frames drew;
// finding it reads the bands of 64 rows that a place spans and the marks inside, never each row
// of the place (the cases of a tall screen). The frames shown stay those of a disposal over the
// whole place.
TEST(LoadGif, DisposalCostsWhatTheFramesDrewAndShowsTheSameFrames) {
  headless_viewer();
  const int W = 64, H = 48;
  const Bytes none = pack_codes({4, 5}, 2), one = pack_codes({4, 2, 5}, 2);
  const GifLayer sprite = at(10, 10, 4, 4, 1, pattern_lzw(16));
  std::vector<GifLayer> empty_over_sprite =
      then(then(then({sprite}, 10, at(0, 0, W, H, 2, none)), 10, at(0, 0, W, H, 3, none)), 10,
           at(0, 0, W, H, 2, {}));
  // Frames of disposal 3 beside the sprite, then empty ones of disposal 2 between the two: once
  // put back, those rows hold the sprite alone again.
  std::vector<GifLayer> beside =
      then(then({sprite}, 10, at(60, 10, 4, 4, 3, pattern_lzw(16))), 10, at(20, 0, 20, H, 2, none));
  std::vector<GifLayer> between = then({sprite}, 20, at(0, 0, W, H, 2, none));
  between.push_back(at(30, 20, 4, 4, 1, pattern_lzw(16)));
  const std::vector<GifLayer> columns = {at(0, 0, 1, H, 1, pattern_lzw(H)),
                                         at(W - 1, 0, 1, H, 1, pattern_lzw(H))};
  // A tall screen of 64 bands of 64 rows, and N layers over it. Each show of frame k clears the
  // screen, then disposes of up to N layers: the marks read for each layer follow the bands of
  // its place (two words a band here) and what it clears (at most a band's 64 rows in a word,
  // read twice), the rows of its place never; clearing the screen reads the word of each pixel
  // drawn there twice at most. The shows: frame 1 on opening, the still when counted or Page Up,
  // frame 1 again.
  const int TW = 8, TH = 4096, N = 200, BANDS = TH / 64;
  auto tall_words = [&](int shows, int64_t drawn) {
    return shows * (N * 2 * (BANDS + 64) + 2 * drawn);
  };
  const GifLayer column = at(0, 0, 1, TH, 1, lzw_run(TH, 1));
  std::vector<GifLayer> two_places = {column};
  for (int i = 0; i < N; i++) two_places.push_back(at(1, i % 2, TW - 1, TH - 1, 2, one));
  struct Case {
    const char* what;
    std::vector<GifLayer> layers;
    std::vector<int> steps;   // after opening; none: every frame in turn, then frame 1
    int64_t most_disposal;    // pixels cleared or copied; -1 not checked
    int64_t most_words = -1;  // words of marks read to find them; -1 not checked
    int w = W, h = H;
  } cases[] = {
      {"a sprite, then empty layers of the screen's size, disposal 2 and 3",
       empty_over_sprite, {}, 4 * 16},
      {"frames of disposal 3 beside a sprite, then empty ones between them", beside, {},
       4 * (16 + 10 * 16)},
      {"a layered still of empty layers of disposal 2 between two sprites", still(between), {1},
       4 * 16},
      {"disposal 3 over the screen, with transparency, damaged and interlaced data",
       {at(0, 0, W, H, 1, pattern_lzw(W * H)), at(20, 20, 8, 8, 3, pattern_lzw(64)),
        at(0, 0, W, H, 3, pattern_lzw(W * H), 0, 0), at(0, 0, W, H, 3, pattern_lzw(3 * W + 5)),
        at(5, 3, 40, 40, 3, pattern_lzw(40 * 9 + 2), 0x40, 2), at(0, 0, W, H, 2, none),
        at(63, 47, 1, 1, 3, pattern_lzw(1))},
       {},
       -1},
      {"frames partly and wholly off the screen, and one over the pixel cap",
       {at(50, 40, 30, 20, 3, pattern_lzw(600)), at(70, 3, 4, 4, 2, pattern_lzw(16)),
        at(0, 0, W, H, 1, pattern_lzw(W * H), 0, 1), at(0, 0, 65535, 65535, 2, {}),
        at(0, 0, 2, 2, 3, pattern_lzw(4))},
       {},
       -1},
      {"stepping back, and on by more than one, composes from frame 1",
       {at(0, 0, W, H, 1, pattern_lzw(W * H)), at(4, 4, 20, 20, 3, pattern_lzw(400), 0, 3),
        at(10, 0, 30, 30, 2, pattern_lzw(900)), at(0, 0, 8, 8, 3, pattern_lzw(64))},
       {2, 3, 2, 3, 4, 3, 4, 1, 4, 2, 4},
       -1},
      // Each row holds a pixel at both ends and nothing between: what lies between costs nothing
      // to clear or to keep.
      {"columns at both ends, then frames of disposal 2 over the middle drawing a pixel each",
       then(columns, 20, at(1, 0, W - 2, H, 2, one)), {}, 2 * (2 * H + 20)},
      {"columns at both ends, then a frame of disposal 3 over the screen, all transparent",
       then(then(columns, 1, at(0, 0, W, H, 3, lzw_run(W * H, 3), 0, 3)), 1,
            at(30, 20, 1, 1, 1, pattern_lzw(1))),
       {},
       4 * (2 * H + 1)},
      {"an edit of the screen before stepping on",
       {at(0, 0, W, H, 2, pattern_lzw(5)), at(0, 0, W, H, 1, none)}, {EDIT, 2}, -1},
      // The column shares its words with every layer's place: each band tells it lies outside.
      {"a tall screen: a column at the left edge, then empty layers of disposal 2 over the rest",
       still(then({column}, N, at(1, 0, TW - 1, TH, 2, none))), {1}, 2 * TH, tall_words(3, TH),
       TW, TH},
      {"a tall screen: a pixel at the bottom, then one-pixel layers of disposal 2 at the top",
       still(then({at(0, TH - 1, 1, 1, 1, one)}, N, at(0, 0, 1, 1, 2, one))), {1}, 2 * (N + 2),
       tall_words(3, N + 1), TW, TH},
      {"a tall screen: a pixel at the bottom, then one-pixel layers of disposal 3 at the top",
       still(then({at(0, TH - 1, 1, 1, 1, one)}, N, at(0, 0, 1, 1, 3, one))), {1}, 2 * (N + 2),
       tall_words(3, N + 1), TW, TH},
      {"a tall screen: a column, then one-pixel layers of disposal 2 taking turns between two "
       "places over the rest, overlapping and neither within the other",
       still(two_places), {1}, 2 * (TH + N + 1), tall_words(3, TH + N), TW, TH},
      // Page Up from frame 1 wraps to the last: frames 1 to N + 1 composed from the empty screen,
      // where clearing the places of those of disposal 2 finds nothing but the column outside.
      {"a tall screen: Page Up from frame 1 of a column, then frames of disposal 2 over the rest "
       "drawing a pixel each",
       then({column}, N, at(1, 0, TW - 1, TH, 2, one)), {N + 1}, TH, tall_words(2, TH + 1), TW,
       TH},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.steps.empty()) {
      for (int k = 2; k <= (int)c.layers.size(); k++) c.steps.push_back(k);
      c.steps.push_back(1);
    }
    gif_disposal_pixels = gif_disposal_words = 0;
    EXPECT_EQ(step_like_the_reference(c.w, c.h, c.layers, c.steps), "");
    if (c.most_disposal >= 0) EXPECT_LE(gif_disposal_pixels, c.most_disposal);
    if (c.most_words >= 0) EXPECT_LE(gif_disposal_words, c.most_words);
  }
  // Animations of random frames (places on and off the screen, every disposal, transparency,
  // interlacing, data that ends early), stepped to frames in any order, with edits and other
  // pictures between.
  srand(36);
  for (int n = 0; n < 60; n++) {
    SCOPED_TRACE("random animation " + std::to_string(n));
    std::vector<GifLayer> layers;
    int frames = 2 + rand() % 7;
    bool layered = rand() % 4 == 0;
    for (int k = 0; k < frames; k++) {
      int w = 1 + rand() % 30, h = 1 + rand() % 20;
      int data = rand() % 3 == 0 ? rand() % (w * h + 1) : w * h;
      GifLayer l = at(rand() % 30, rand() % 20, w, h, rand() % 5 - 1, pattern_lzw(data),
                      rand() % 4 == 0 ? 0x40 : 0, rand() % 3 == 0 ? rand() % 4 : -1);
      if (layered) l.delay = 0;
      layers.push_back(l);
    }
    // Four steps in ten Page Down (the next frame, the last wrapping to the first), four to any
    // frame (back, by either wrap, on by more than one, the same again), one an edit, one
    // another picture.
    std::vector<int> steps;
    for (int i = 0, shown = 1; i < 12; i++) {
      int what = rand() % 10;
      if (what == 0) {
        steps.push_back(EDIT);
      } else if (what == 1) {
        steps.push_back(OTHER_PICTURE);
      } else {
        shown = what < 6 ? shown % frames + 1 : 1 + rand() % frames;
        steps.push_back(shown);
      }
    }
    EXPECT_EQ(step_like_the_reference(24, 16, layers, steps), "");
  }
}

// The same over a screen at the pixel cap (16384 x 8192, 2 GiB of loaded image), where clearing
// or copying a frame's place once took a third of a second: layered stills whose layers mostly
// hold nothing open with a disposal work bounded by what the layers drew, and a last pixel kept
// in the corner is all that remains, beside the columns at both ends of every row where a still
// draws them. Nothing under a frame of disposal 3 is copied but what was drawn there.
TEST(LoadGif, DisposalOverAScreenAtThePixelCapCostsWhatTheLayersDrew) {
  headless_viewer();
  const int W = 16384, H = 8192;
  auto layer = [](int l, int t, int w, int h, int disposal, Bytes lzw, int transparent = -1) {
    return GifLayer{l, t, w, h, 0, disposal, std::move(lzw), 2, 0, transparent};
  };
  const GifLayer empty2 = layer(0, 0, W, H, 2, pack_codes({4, 5}, 2)),
                 empty3 = layer(0, 0, W, H, 3, pack_codes({4, 5}, 2)),
                 never = layer(0, 0, 65535, 65535, 2, {}),
                 sprite = layer(0, 0, 64, 64, 1, pattern_lzw(64 * 64)),
                 two_rows = layer(0, 0, W, H, 3, lzw_run(2 * W, 3)),
                 corner = layer(W - 1, H - 1, 1, 1, 1, pattern_lzw(1)),
                 middle_pixel = layer(1, 0, W - 2, H, 2, pack_codes({4, 2, 5}, 2)),
                 transparent3 = layer(0, 0, W, H, 3, lzw_run((int64_t)W * H, 3), 3);
  const std::vector<GifLayer> columns = {layer(0, 0, 1, H, 1, lzw_run(H, 1)),
                                         layer(W - 1, 0, 1, H, 1, lzw_run(H, 1))};
  struct Case {
    const char* what;
    std::vector<GifLayer> layers;
    int64_t drawn;  // pixels the layers with data cover
    bool columns;   // the first and last columns stay drawn
  } cases[] = {
      {"30 empty layers of disposal 2", then(then({}, 30, empty2), 1, corner), 1, false},
      {"30 layers of disposal 2 never decoded", then(then({}, 30, never), 1, corner), 1, false},
      {"a sprite, then empty layers of disposal 3 and 2",
       then(then(then({sprite}, 15, empty3), 15, empty2), 1, corner), 64 * 64 + 1, false},
      {"two rows of disposal 3 over a sprite, then empty layers",
       then(then({sprite, two_rows}, 10, empty2), 1, corner), 64 * 64 + 2 * W + 1, false},
      {"columns at both ends, layers of disposal 2 over the middle drawing a pixel each, then one "
       "of disposal 3 over the screen, all transparent",
       then(then(then(columns, 20, middle_pixel), 1, transparent3), 1, corner), 2 * H + 20 + 1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file_buffer(layered_gif(W, H, c.layers));
    gif_disposal_pixels = 0;
    gif_largest_frame_block = 0;
    ASSERT_NO_FATAL_FAILURE(open_still_like_the_opener());
    // The opener draws the first layer twice; disposal 3 copies what it covers out and back.
    EXPECT_LE(gif_disposal_pixels, 4 * c.drawn);
    // No copy is larger than the colour indices of a layer.
    EXPECT_LE(gif_largest_frame_block, (int64_t)W * H + 16);
    ASSERT_EQ(image_xres, W);
    ASSERT_EQ(image_yres, H);
    // Row by row: the ends one by one, what lies between against an empty row at once.
    const std::vector<float> empty_row(4 * (size_t)W, 0.0f);
    int stray_x = -1, stray_y = -1;
    for (int y = 0; y < H && stray_x < 0; y++) {
      const float* row = img_content + 4 * (int64_t)y * W;
      auto lit = [&](int x) {
        return memcmp(row + 4 * x, empty_row.data(), sizeof(float) * 4) != 0;
      };
      auto kept = [&](int x) {
        return (x == W - 1 && y == H - 1) || (c.columns && x % (W - 1) == 0);
      };
      if (lit(0) != kept(0))
        stray_x = 0;
      else if (lit(W - 1) != kept(W - 1))
        stray_x = W - 1;
      else if (memcmp(row + 4, empty_row.data(), sizeof(float) * 4 * (W - 2)) != 0)
        for (int x = 1; stray_x < 0; x++)
          if (lit(x)) stray_x = x;
      if (stray_x >= 0) stray_y = y;
    }
    EXPECT_EQ(stray_x, -1) << "pixel (" << stray_x << ", " << stray_y << ") is wrong";
  }
}

// Frame k shows frames 1 to k composed, whichever way it is reached: Page Down, Page Up, and the
// wraps from the last frame to the first and back. Each picture is the one the steps forward from
// the opening show.
TEST(LoadGif, EveryWayToAFrameShowsWhatTheStepsForwardShow) {
  headless_viewer();
  const int W = 24, H = 12;
  const int DOWN = 1, UP = -1;
  struct Case {
    const char* what;
    std::vector<GifLayer> layers;
    std::vector<int> keys;  // Page Down or Page Up, from frame 1 as opened
  } cases[] = {
      {"red over the screen, then a green square on the left and a blue one on the right, kept",
       {at(0, 0, W, H, 1, lzw_run(W * H, 0)), at(2, 2, 6, 6, 1, lzw_run(36, 1)),
        at(16, 2, 6, 6, 1, lzw_run(36, 2))},
       {DOWN, DOWN, UP, UP, UP, DOWN, UP, UP, UP, UP}},
      {"every disposal, transparency, interlacing and data that ends early",
       {at(0, 0, W, H, 1, pattern_lzw(W * H)), at(3, 1, 10, 8, 2, pattern_lzw(80)),
        at(8, 4, 12, 8, 3, pattern_lzw(96), 0, 1), at(0, 0, W, H, 3, pattern_lzw(W * H), 0x40, 0),
        at(5, 5, 15, 6, 1, pattern_lzw(40), 0, 2), at(20, 8, 9, 9, 2, pattern_lzw(81))},
       {UP, UP, UP, DOWN, UP, UP, UP, UP, UP, UP, DOWN, DOWN, DOWN, UP}},
      {"a frame of disposal 2 over the whole screen between others",
       {at(0, 0, W, H, 1, pattern_lzw(W * H)), at(4, 4, 6, 4, 1, lzw_run(24, 3)),
        at(0, 0, W, H, 2, pattern_lzw(W * H)), at(10, 2, 5, 5, 1, lzw_run(25, 1)),
        at(12, 6, 8, 4, 3, lzw_run(32, 2))},
       {UP, UP, UP, UP, UP, UP, DOWN, DOWN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file_buffer(layered_gif(W, H, c.layers));
    int count = 0;
    std::vector<Bytes> forward;
    start_stdout_capture();
    int r = open_buffer_like_the_opener(&count);
    for (int k = 1; r == 0 && k <= count; k++) {
      if (k > 1) r = load_gif(k, 0, 0);
      forward.push_back(loaded_rgba().px);
    }
    if (r == 0) r = open_buffer_like_the_opener(&count);
    stop_stdout_capture();
    ASSERT_EQ(r, 0);
    ASSERT_EQ(count, (int)c.layers.size());
    snprintf(openfilename, sizeof openfilename, "steps.gif");
    gif_extension = 1;
    n_img = count;
    current_subimage = 0;
    for (size_t i = 0; i < c.keys.size(); i++) {
      start_stdout_capture();
      step_gif_frame(c.keys[i]);
      stop_stdout_capture();
      const int k = current_subimage + 1;
      char title[64];
      snprintf(title, sizeof title, "steps.gif (%d of %d)", k, count);
      EXPECT_STREQ(window->label(), title) << "key " << i + 1;
      EXPECT_EQ(differs_from_loaded(forward[k - 1]), "") << "key " << i + 1 << ", frame " << k;
    }
    gif_extension = 0;
  }
}

// The delays add up in 64 bits. 3,300 frames of the longest delay pass what an int holds; 32,768
// of them and one of 327.68 s make 2^31 hundredths of a second, ten times which is 0 in 32 bits:
// the sum once called such an animation a layered still.
TEST(LoadGif, TheLongestDelaysOfThousandsOfFramesAddUp) {
  headless_viewer();
  struct Case {
    const char* what;
    int frames, delay, last_delay;  // hundredths of a second
  } cases[] = {
      {"3,300 frames of 655.35 s", 3300, 65535, 65535},
      {"32,768 frames of 655.35 s and one of 327.68 s", 32769, 65535, 32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<GifLayer> layers(c.frames,
                                 GifLayer{0, 0, 1, 1, 0, 1, pack_codes({4, 1, 5}, 2), 2, c.delay});
    layers.back().delay = c.last_delay;
    put_file_buffer(layered_gif(1, 1, layers));
    int count = 0;
    EXPECT_EQ(open_buffer_like_the_opener(&count), 0);
    EXPECT_EQ(count, c.frames) << "an animation, not a layered still";
  }
}
