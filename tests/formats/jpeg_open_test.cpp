// The JPEG reader behind the file opener, as a user meets it: a phone photo shows upright at the
// fitting zoom with its name as the title; a damaged or fake JPEG says so and the next file opens.
#include <gtest/gtest.h>

#include <cstring>

#include "app/open_file.h"
#include "app/window.h"
#include "formats/jpeg.h"
#include "jpeg_fixtures.h"
#include "support/flat_jpeg.h"
#include "support/headless.h"
#include "view/canvas.h"
#include "view/zoom.h"

namespace {

void open_file(const std::string& path) {
  snprintf(openfilename, sizeof openfilename, "%s", path.c_str());
  testing::internal::CaptureStdout();
  do_open(1);
  testing::internal::GetCapturedStdout();
}

TEST(JpegOpen, PhonePhotoDamagedFileAndFakeFile) {
  headless_viewer();
  if (!have_tool("cjpeg") || !have_tool("exiftool") || photo_ppm().empty())
    GTEST_SKIP() << "cjpeg, exiftool or Go's picture missing";
  std::string phone = fixture_dir() + "/phone.jpg", damaged = fixture_dir() + "/damaged.jpg",
              fake = fixture_dir() + "/fake.jpg";
  // Portrait, as a phone writes it: Motorola-order Exif, Make and Model before Orientation 6.
  ASSERT_EQ(sh("cjpeg -quality 85 " + photo_ppm() + " > " + phone +
               " && exiftool -q -overwrite_original -n -Make=Phone -Model=One -Orientation=6 " + phone), 0);
  ASSERT_EQ(sh("cjpeg -quality 85 -restart 1 " + photo_ppm() + " > " + damaged), 0);
  Bytes d = read_file(damaged);
  for (size_t i = d.size() / 2, found = 0; i + 1 < d.size() && !found; i++)
    if (d[i] == 0xFF && d[i + 1] >= 0xD0 && d[i + 1] <= 0xD7) d[i + 1] = 0xD0 + (d[i + 1] - 0xD0 + 3) % 8, found = 1;
  write_file(damaged, d);
  std::string ppm = "P6\n150 103\n255\n" + std::string(150 * 103 * 3, '\x40');
  write_file(fake, Bytes(ppm.begin(), ppm.end()));

  open_file(phone);
  EXPECT_EQ(std::string(window->label()), phone);
  EXPECT_EQ(contentview, 1);
  EXPECT_EQ(image_xres, 103);
  EXPECT_EQ(image_yres, 150);
  EXPECT_EQ(zoom, find_best_zoom(103, 150, width, height));
  EXPECT_EQ(status_text(), "");

  open_file(damaged);
  EXPECT_EQ(std::string(window->label()), damaged);
  EXPECT_EQ(image_xres, 150);
  EXPECT_EQ(status_text().rfind("the file is damaged: ", 0), 0u) << status_text();

  open_file(fake);
  EXPECT_EQ(status_text(), "error reading " + fake + ": Not a JPEG file: starts with 0x50 0x36\n");
  EXPECT_EQ(std::string(window->label()), fake);

  open_file(phone);
  EXPECT_EQ(image_yres, 150);
  EXPECT_EQ(status_text(), "");
}

// A progressive file followed by more scans than any encoder writes, or by fewer that walk too
// many blocks for its size: the status line says why, the view is the empty one, and the next
// file opens.
TEST(JpegOpen, TooManyScansSayWhyOnTheStatusLine) {
  headless_viewer();
  Bytes over = progressive_with_scans(JPEG_MAX_SCANS + 1), at = progressive_with_scans(JPEG_MAX_SCANS);
  Bytes large = jpegtran(flat_jpeg(16384, 8192, 3, 2), "-progressive");
  if (over.empty() || at.empty() || large.empty()) GTEST_SKIP() << "cjpeg, jpegtran or Go's picture missing";
  std::string at_file = fixture_dir() + "/fewer_scans.jpg";
  write_file(at_file, at);
  const struct {
    std::string file;
    Bytes bytes;
    std::string why;
  } cases[] = {
      {fixture_dir() + "/scans.jpg", over, "too many scans (more than " + std::to_string(JPEG_MAX_SCANS) + ")"},
      {fixture_dir() + "/large.jpg", with_empty_scans(large, 490),
       "too many scans for a picture of 16384 x 8192 (more than 28)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    write_file(c.file, c.bytes);
    open_file(c.file);
    EXPECT_EQ(status_text(), "error reading " + c.file + ": " + c.why + "\n");
    EXPECT_EQ(contentview, 0);
    EXPECT_EQ(std::string(window->label()), c.file);

    open_file(at_file);
    EXPECT_EQ(status_text(), "");
    EXPECT_EQ(contentview, 1);
    EXPECT_EQ(image_xres, 150);
  }
}

}  // namespace
