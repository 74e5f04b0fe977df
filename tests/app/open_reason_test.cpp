// The failure path's status line carries the reason the reader gave: the name, then the reader's
// own text; never the reason of a file opened before.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/open_file.h"
#include "formats/reader.h"
#include "open_fixture.h"
#include "view/canvas.h"

namespace {

TEST_F(OpenTest, TheFailurePathSaysWhyTheReaderRefused) {
  struct {
    const char* before;  // a file opened first, whose reader refuses with a reason of its own
    const char* name;
    int result;
    const char* reason;  // what the reader leaves in reader_refusal
    const char* status;
  } cases[] = {
      {nullptr, "ab.jpg", 1, "too many scans (more than 500)", "error reading ab.jpg: too many scans (more than 500)\n"},
      {nullptr, "ab.x3f", 1, "expected F", "error reading ab.x3f: expected F\n"},
      {nullptr, "ab.jpg", 1, "", "error reading ab.jpg\n"},
      {nullptr, "ab.jpg", 999, "memory error (img)", "memory error reading ab.jpg\n"},
      {"old.ppm", "ab.jpg", 1, "", "error reading ab.jpg\n"},
      {"old.ppm", "ab.x3f", 1, "", "error reading ab.x3f\n"},
      {"old.ppm", "ab.gif", 1, "", "error reading ab.gif\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "") + " then " + c.name + " " + c.reason);
    std::string reason = c.reason;
    int r = c.result;
    if (c.before) {
      write(c.before, "P7");
      result = [](const std::string&) {
        snprintf(reader_refusal, sizeof reader_refusal, "expected P");
        return 1;
      };
      testing::internal::CaptureStdout();
      open(c.before);
      testing::internal::GetCapturedStdout();
      ASSERT_STREQ(reader_refusal, "expected P");
    }
    write(c.name, "bytes");
    gif_failing_decode = 1;
    result = [reason, r](const std::string&) {
      if (!reason.empty()) snprintf(reader_refusal, sizeof reader_refusal, "%s", reason.c_str());
      return r;
    };
    testing::internal::CaptureStdout();
    open(c.name);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(contentview, 0);
    EXPECT_EQ(title(), c.name);
  }
}

}  // namespace
