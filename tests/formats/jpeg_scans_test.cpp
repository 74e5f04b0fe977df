// Files of more scans than any encoder writes: refused at once with the reason, by the count in
// the buffer before decoding or by the library's own count while it decodes; a file at the limit
// and every ordinary multi-scan file decode as before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/jpeg.h"
#include "formats/jpeg_scans.h"
#include "formats/reader.h"
#include "jpeg_fixtures.h"
#include "platform/sleep.h"
#include "support/headless.h"
#include "view/canvas.h"
#include "view/screen.h"

namespace {

// Counting before decoding is switched back on however a test ends.
struct CountScansFirstAgain {
  ~CountScansFirstAgain() { jpeg_count_scans_first = 1; }
};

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
  }
  EXPECT_EQ(library_scan_count(files[0].second), 10);  // cjpeg's own scans for a colour picture
}

// One scan more than the limit: refused at once, before anything is allocated, with the reason
// on the console and for the status line, and without the pause of a library error; a file at
// the limit shows as the library's own tool decodes it. With only the library's count to go by
// the refusal is the same.
TEST(JpegScans, AFileWithMoreScansThanAnyEncoderWritesIsRefused) {
  headless_viewer();
  Bytes at = progressive_with_scans(JPEG_MAX_SCANS), over = progressive_with_scans(JPEG_MAX_SCANS + 1);
  if (at.empty() || over.empty() || !have_tool("djpeg")) GTEST_SKIP() << "cjpeg, djpeg or Go's test picture missing";
  std::string at_file = fixture_dir() + "/at_limit.jpg", over_file = fixture_dir() + "/over_limit.jpg";
  write_file(at_file, at);
  write_file(over_file, over);
  // The library's own tool, held to the same limit, agrees on both.
  const std::string limit = std::to_string(JPEG_MAX_SCANS);
  ASSERT_EQ(sh("djpeg -strict -maxscans " + limit + " " + at_file + " > /dev/null"), 0);
  ASSERT_NE(sh("djpeg -maxscans " + limit + " " + over_file + " > /dev/null 2>&1"), 0);

  Picture ref;
  ASSERT_TRUE(decode_djpeg(at_file, ref));
  const std::string why = "too many scans (more than " + limit + ")";
  CountScansFirstAgain restore;
  for (int counted_first : {1, 0}) {
    SCOPED_TRACE(counted_first ? "counted before decoding" : "counted by the library");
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
    EXPECT_EQ(open_jpeg(over, &console), 1);
    EXPECT_NE(console.find("error: " + why + "\n"), std::string::npos) << console;
    EXPECT_EQ(reader_refusal, why);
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

}  // namespace
