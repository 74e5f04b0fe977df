// Files of more scans than any encoder writes, or of scans that walk more blocks than a picture of
// their size needs: refused at once with the reason, by the count in the buffer before decoding
// or by the library's own count while it decodes; a file at the limit, the usual progressions at
// any size up to the pixel cap and every ordinary multi-scan file decode as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "formats/jpeg.h"
#include "formats/jpeg_scans.h"
#include "formats/reader.h"
#include "jpeg_fixtures.h"
#include "support/flat_jpeg.h"
#include "platform/sleep.h"
#include "support/headless.h"
#include "view/canvas.h"
#include "view/screen.h"

namespace {

// Counting before decoding is switched back on however a test ends.
struct CountScansFirstAgain {
  ~CountScansFirstAgain() { jpeg_count_scans_first = 1; }
};

// The blocks the scans of a file walk, counted in the buffer from the frame header the library
// reads, as the reader counts them before decoding (a block a block); -1 when the library
// refuses the header.
jmp_buf header_env;
void header_error_exit(j_common_ptr) { longjmp(header_env, 1); }
int64_t blocks_counted_first(const Bytes& jpg) {
  static jpeg_decompress_struct cinfo;
  static jpeg_error_mgr jerr;
  static JpegScanCosts costs;
  cinfo.err = jpeg_std_error(&jerr);
  jerr.error_exit = header_error_exit;
  jerr.emit_message = [](j_common_ptr, int) {};
  jpeg_create_decompress(&cinfo);
  volatile int64_t blocks = -1;
  if (setjmp(header_env) == 0) {
    jpeg_mem_src(&cinfo, jpg.data(), (unsigned long)jpg.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_scan_costs(cinfo, 1, costs);
    blocks = jpeg_scan_tally(jpg.data(), (int64_t)jpg.size(), costs, 1 << 30, INT64_MAX).cost;
  }
  jpeg_destroy_decompress(&cinfo);
  return blocks;
}

// The file with the ids of its frame's components and of its scans' components all made 1: the
// library names in each scan header the first component of that id not yet named there.
Bytes with_one_id(Bytes jpg) {
  for (size_t p = 2; p + 4 < jpg.size();) {
    if (jpg[p] != 0xFF || jpg[p + 1] == 0 || jpg[p + 1] == 0xFF || (jpg[p + 1] >= 0xD0 && jpg[p + 1] <= 0xD7)) {
      p++;
      continue;
    }
    const int m = jpg[p + 1];
    const size_t length = jpg[p + 2] << 8 | jpg[p + 3];
    if (m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA)
      for (size_t c = 0; c < jpg[p + 9] && p + 10 + 3 * c < jpg.size(); c++) jpg[p + 10 + 3 * c] = 1;
    if (m == 0xDA)
      for (size_t c = 0; c < jpg[p + 4] && p + 5 + 2 * c < jpg.size(); c++) jpg[p + 5 + 2 * c] = 1;
    p += 2 + length;
  }
  return jpg;
}

// The count before decoding never differs from the library's, whatever the encoder, the coding,
// the restart markers, an Exif thumbnail (a JPEG of its own, scans and all, inside APP1) or bytes
// after the end of the image: a file the library would decode is never refused by it.
TEST(JpegScans, CountedBeforeDecodingAsTheLibraryCountsThem) {
  if (!have_tool("cjpeg") || !have_tool("jpegtran") || !have_tool("exiftool") || photo_ppm().empty())
    GTEST_SKIP() << "cjpeg, jpegtran, exiftool or Go's test picture missing";
  const std::string dir = fixture_dir();
  write_file(dir + "/per_component.txt", Bytes{'0', ';', '1', ';', '2', ';'});
  const std::pair<const char*, std::string> made[] = {
      {"progressive", "cjpeg -quality 85 -progressive"},
      {"progressive, a restart every row", "cjpeg -quality 85 -progressive -restart 1"},
      {"progressive, arithmetic coding", "cjpeg -quality 85 -progressive -arithmetic"},
      {"progressive grey", "cjpeg -quality 85 -grayscale -progressive"},
      {"progressive 4:4:4", "cjpeg -quality 85 -sample 1x1 -progressive"},
      {"progressive RGB", "cjpeg -quality 85 -rgb -progressive"},
      {"progressive, chroma sampled more than luma", "cjpeg -quality 85 -sample 1x2,2x1,1x1 -progressive"},
      {"progressive CMYK", imagemagick() + " ppm:- -colorspace CMYK -interlace JPEG jpg:-"},
      {"sequential, a scan per component", "cjpeg -quality 85 | jpegtran -scans " + dir + "/per_component.txt"},
      {"baseline", "cjpeg -quality 85"},
  };
  std::vector<std::pair<std::string, Bytes>> files;
  for (auto& m : made) {
    std::string f = dir + "/scans.jpg";
    ASSERT_EQ(sh("(" + m.second + ") < " + photo_ppm() + " > " + f), 0) << m.first;
    files.push_back({m.first, read_file(f)});
  }
  for (const char* go : {"video-001.progressive.jpeg", "video-001.separate.dc.progression.progressive.jpeg",
                         "video-001.q50.420.progressive.jpeg"})
    if (!go_testdata(go).empty()) files.push_back({go, read_file(go_testdata(go))});
  const Bytes progressive = files[0].second;
  std::string thumbed = dir + "/thumbed.jpg", thumb = dir + "/thumb.jpg";
  write_file(thumbed, progressive);
  write_file(thumb, progressive);
  ASSERT_EQ(sh("exiftool -q -overwrite_original '-ThumbnailImage<=" + thumb + "' " + thumbed), 0);
  files.push_back({"progressive with a progressive Exif thumbnail", read_file(thumbed)});
  files.push_back({"progressive, every component and scan naming id 1", with_one_id(progressive)});
  Bytes after_end = progressive;
  for (unsigned char b : {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00, 0x12}) after_end.push_back(b);
  files.push_back({"a scan header after the end of the image", after_end});
  files.push_back({"at the limit", progressive_with_scans(JPEG_MAX_SCANS)});
  // Cut before a scan header, in the entropy-coded data of a scan, and far before the end. (Cut
  // in a scan header, the file is refused by the library.)
  const Bytes many = files.back().second;
  std::vector<size_t> sos;
  for (size_t i = 0; i + 1 < many.size(); i++)
    if (many[i] == 0xFF && many[i + 1] == 0xDA) sos.push_back(i);
  ASSERT_GT(sos.size(), 300u);
  for (size_t cut : {sos.back(), sos.back() + 11, sos[sos.size() - 300] + 11})
    files.push_back({"at the limit, cut at " + std::to_string(cut), Bytes(many.begin(), many.begin() + cut)});

  for (auto& f : files) {
    SCOPED_TRACE(f.first);
    ASSERT_GT(f.second.size(), 100u);
    int library = library_scan_count(f.second);
    EXPECT_GT(library, 0);
    EXPECT_EQ(jpeg_scan_count(f.second.data(), (int64_t)f.second.size(), 1 << 30), library);
    // The count stops as soon as it is above the limit asked for.
    if (library > 3) EXPECT_EQ(jpeg_scan_count(f.second.data(), (int64_t)f.second.size(), 3), 4);
    // The blocks the scans walk, however the components are sampled or interleaved.
    EXPECT_EQ(blocks_counted_first(f.second), library_scan_blocks(f.second));
  }
  EXPECT_EQ(library_scan_count(files[0].second), 10);  // cjpeg's own scans for a colour picture
  EXPECT_EQ(library_scan_count(files[7].second), 18);  // and ImageMagick's for CMYK
}

// A flat w x h picture, 4:2:0, as jpegtran makes it progressive (10 scans), Huffman- or
// arithmetic-coded; those at the pixel cap made once a run.
Bytes flat_progressive(int w, int h, bool arithmetic) {
  const char* options = arithmetic ? "-progressive -arithmetic" : "-progressive";
  if (w != 16384 || h != 8192) return jpegtran(flat_jpeg(w, h, 3, 2), options);
  static Bytes at_cap[2];
  if (at_cap[arithmetic].empty()) at_cap[arithmetic] = jpegtran(flat_jpeg(w, h, 3, 2), options);
  return at_cap[arithmetic];
}

// Files of too many scans: one scan more than the limit, or, at the pixel cap, 490 scans that
// hold no data after the usual 10, Huffman- or arithmetic-coded, which would hold the window for
// seconds to minutes. Each is refused at once, before anything is allocated, with the reason on
// the console and for the status line, and without the pause of a library error; with only the
// library's count to go by the refusal is the same. A file at the scan limit shows as the
// library's own tool decodes it, before and after.
TEST(JpegScans, FilesOfTooManyScansAreRefused) {
  headless_viewer();
  Bytes at = progressive_with_scans(JPEG_MAX_SCANS), over = progressive_with_scans(JPEG_MAX_SCANS + 1);
  if (at.empty() || over.empty() || !have_tool("djpeg") || flat_progressive(16384, 8192, false).empty() ||
      flat_progressive(16384, 8192, true).empty())
    GTEST_SKIP() << "cjpeg, djpeg, jpegtran or Go's test picture missing";
  std::string at_file = fixture_dir() + "/at_limit.jpg", over_file = fixture_dir() + "/over_limit.jpg";
  write_file(at_file, at);
  write_file(over_file, over);
  // The library's own tool, held to the same limit, agrees on both.
  const std::string limit = std::to_string(JPEG_MAX_SCANS);
  ASSERT_EQ(sh("djpeg -strict -maxscans " + limit + " " + at_file + " > /dev/null"), 0);
  ASSERT_NE(sh("djpeg -maxscans " + limit + " " + over_file + " > /dev/null 2>&1"), 0);
  Picture ref;
  ASSERT_TRUE(decode_djpeg(at_file, ref));

  // The reason names the scans that fit: the usual 10 and 18 more of the luma's 2M blocks
  // (26 x 2M blocks in all); arithmetic-coded, where a block counts 8 times, the DC scan over
  // every component (24M) and the three scans after it, of 2M, 0.5M and 0.5M blocks.
  const struct {
    const char* name;
    Bytes file;
    std::string why;
  } cases[] = {
      {"one scan more than the limit", over, "too many scans (more than " + limit + ")"},
      {"500 scans at the pixel cap", with_empty_scans(flat_progressive(16384, 8192, false), 490),
       "too many scans for a picture of 16384 x 8192 (more than 28)"},
      {"500 arithmetic-coded scans at the pixel cap", with_empty_scans(flat_progressive(16384, 8192, true), 490),
       "too many scans for an arithmetic-coded picture of 16384 x 8192 (more than 4)"},
  };
  CountScansFirstAgain restore;
  for (auto& c : cases)
    for (int counted_first : {1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (counted_first ? ", counted before decoding" : ", counted by the library"));
      jpeg_count_scans_first = counted_first;
      set_status("Ready");
      ASSERT_EQ(open_jpeg(at), 0);
      Agreement a = agree(ref, 1.5);
      EXPECT_EQ(a.outside, 0) << a.first;
      EXPECT_EQ(status_text(), "");
      const float* block = img_content;
      std::vector<float> shown(img_content, img_content + 4LL * image_xres * image_yres);

      plat_slept_ms = 0;
      std::string console;
      EXPECT_EQ(open_jpeg(c.file, &console), 1);
      EXPECT_NE(console.find("error: " + c.why + "\n"), std::string::npos) << console.substr(0, 2000);
      EXPECT_EQ(reader_refusal, c.why);
      EXPECT_EQ(plat_slept_ms, 0);
      if (counted_first) {
        EXPECT_EQ(img_content, block);
        EXPECT_EQ(std::vector<float>(img_content, img_content + shown.size()), shown);
      }
      // The decompressor and the workers were released: the next file opens.
      ASSERT_EQ(open_jpeg(at), 0);
      EXPECT_EQ(agree(ref, 1.5).outside, 0);
      EXPECT_STREQ(reader_refusal, "");
    }
}

// The progressions the library writes (and with it cjpeg, jpegtran, Pillow and ImageMagick) walk
// few enough blocks to decode at the pixel cap: CMYK's 18 scans walk the most (grey walks 6
// scans of one component, colour 10 of three, sampled 4:2:0 below).
TEST(JpegScans, TheLibrarysProgressionsFitAtThePixelCap) {
  if (!have_tool("jpegtran")) GTEST_SKIP() << "jpegtran missing";
  Bytes cmyk = jpegtran(flat_jpeg(16384, 8192, 4), "-progressive");
  ASSERT_FALSE(cmyk.empty());
  EXPECT_EQ(jpeg_scan_count(cmyk.data(), (int64_t)cmyk.size(), 1 << 30), 18);
  const int64_t blocks = blocks_counted_first(cmyk);
  EXPECT_EQ(blocks, 24 * (16384 / 8) * (8192 / 8));
  EXPECT_LE(blocks, JPEG_MAX_SCAN_BLOCKS);
}

// The usual 10-scan progression of a picture at the pixel cap decodes and shows the flat grey
// the library's own tool makes of it; arithmetic-coded, whose blocks count 8 times, a picture of
// the most blocks allowed (8192 x 6656) does too, and one a row of MCUs taller is refused when its
// last scan would pass them.
TEST(JpegScans, LargePicturesOfUsualProgressionsDecode) {
  headless_viewer();
  if (!have_tool("djpeg") || flat_progressive(16384, 8192, false).empty()) GTEST_SKIP() << "djpeg or jpegtran missing";
  const struct {
    int w, h;
    bool arithmetic;
    const char* why;  // of a refusal
  } cases[] = {
      {16384, 8192, false, ""},
      {8192, 6656, true, ""},
      {8192, 6672, true, "too many scans for an arithmetic-coded picture of 8192 x 6672 (more than 9)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + (c.arithmetic ? ", arithmetic" : ""));
    const Bytes jpg = flat_progressive(c.w, c.h, c.arithmetic);
    ASSERT_EQ(jpeg_scan_count(jpg.data(), (int64_t)jpg.size(), 1 << 30), 10);
    set_status("Ready");
    std::string console;
    const int r = open_jpeg(jpg, &console);
    EXPECT_EQ(reader_refusal, std::string(c.why));
    if (*c.why) {
      EXPECT_EQ(r, 1);
      continue;
    }
    ASSERT_EQ(r, 0) << console;
    EXPECT_EQ(status_text(), "");
    ASSERT_EQ(image_xres, c.w);
    ASSERT_EQ(image_yres, c.h);
    // The library's tool, a block a pixel (its DC alone), gives the grey of every pixel.
    const std::string file = fixture("large.jpg");
    write_file(file, jpg);
    Picture ref;
    ASSERT_EQ(sh("djpeg -scale 1/8 -pnm -outfile " + fixture("large.pnm") + " " + file), 0);
    ASSERT_TRUE(read_pnm(fixture("large.pnm"), ref));
    const float grey = ref.at(0, 0, 0);
    EXPECT_EQ(std::count(ref.px.begin(), ref.px.end(), grey), (long)ref.px.size());
    int64_t off = 0;
    for (int64_t i = 0; i < (int64_t)c.w * c.h; i++)
      for (int k = 0; k < 3; k++) off += std::fabs(img_content[4 * i + k] * 256 - grey) > 1.5f;
    EXPECT_EQ(off, 0) << "of " << 3LL * c.w * c.h << " channel values, against " << grey;
  }
}

}  // namespace
