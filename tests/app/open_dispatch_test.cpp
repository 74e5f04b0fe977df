// Which reader a name reaches, the kind it leaves, the GIF sequence and titles, the reader
// failure paths, and the zip row's reader that reads nothing.
#include <FL/Fl_Choice.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/open_file.h"
#include "app/panel.h"
#include "app/window.h"
#include "formats/gif.h"
#include "formats/reader.h"
#include "open_fixture.h"
#include "support/headless.h"
#include "support/image_fixtures.h"
#include "support/ocr.h"
#include "view/canvas.h"
#include "view/screen.h"

// Every name is opened relative to the test's folder, so the characters before the extension
// are the name's own.
TEST_F(OpenTest, DispatchByName) {
  // Every case writes the same bytes, so only the name decides the outcome. Case matters: "ab.JPG"
  // reaches the jpeg reader, but "ab.Jpg" falls to hex. "a.gif", with one character before the
  // extension, reaches no reader while "ab.gif" does.
  struct {
    const char* name;
    const char* reader;  // "" when none runs
    int kind;            // -1: the kind before the open stays
  } cases[] = {
      {"ab.jpg", "jpeg", CONTENT_IMAGE},
      {"ab.JPG", "jpeg", CONTENT_IMAGE},
      {"ab.Jpg", "", CONTENT_HEX},
      {"ab.jpeg", "jpeg", CONTENT_IMAGE},
      {"ab.bmp", "bmp", CONTENT_IMAGE},
      {"ab.sun", "sun", CONTENT_IMAGE},
      {"ab.ras", "sun", CONTENT_IMAGE},
      {"ab.tga", "targa", CONTENT_IMAGE},
      {"ab.gif", "gif", CONTENT_IMAGE},
      {"a.gif", "", CONTENT_HEX},
      {"ab.pcx", "pcx", CONTENT_IMAGE},
      {"ab.x3f", "x3f", CONTENT_IMAGE},
      {"ab.stl", "stl", CONTENT_STL},
      {"ab.sdf", "sdf", CONTENT_SDF},
      {"ab.hgt", "hgt", CONTENT_SRTM3},
      {"ab.DEM", "hgt", CONTENT_SRTM3},
      {"ab.hgt.zip", "hgt", CONTENT_SRTM3},
      {"abdem.zip", "hgt", CONTENT_SRTM3},
      {"ab.pdb", "pdb", CONTENT_PDB},
      {"ab.pdb.gz", "pdb", CONTENT_PDB},
      {"ab.zip", "", -1},
      {"ab.mac", "mac", CONTENT_IMAGE},
      {"ab.hqx", "hqx", CONTENT_IMAGE},
      {"ab.pbm", "pbm", CONTENT_IMAGE},
      {"ab.ppm", "ppm", CONTENT_IMAGE},
      {"ab.xbm", "xbm", CONTENT_IMAGE},
      {"ab.xpm", "xpm", CONTENT_IMAGE},
      {"ab.htm", "", CONTENT_HTML},
      {"ab.HTML", "", CONTENT_HTML},
      {"ab.png", "", CONTENT_HEX},
      {"ab.tif", "", CONTENT_HEX},
      {"ab.nef", "", CONTENT_HEX},
      {"ab.ico", "", CONTENT_HEX},
      {"ab.gz", "", CONTENT_HEX},
      {"README", "", CONTENT_HEX},
      {"ab.jpg.txt", "", CONTENT_HEX},
  };
  // Each pass starts from the vglobe kind and an empty reader record. A kind of -1 is therefore
  // checked against CONTENT_VGLOBE, and a reader from an earlier case cannot linger in `ran`.
  for (auto& c : cases) {
    write(c.name, "some bytes");
    set_content_vglobe();
    ran.clear();
    open(c.name);
    std::vector<std::string> want;
    // An empty reader name leaves `want` empty, so the check demands that no reader ran. For
    // "ab.zip", `ran` stays empty and the kind stays CONTENT_VGLOBE.
    if (*c.reader) want.push_back(c.reader);
    EXPECT_EQ(ran, want) << c.name;
    EXPECT_EQ(content, c.kind == -1 ? CONTENT_VGLOBE : c.kind) << c.name;
    // The title is the bare name in every case, whether or not a reader ran or the kind changed.
    EXPECT_EQ(title(), c.name);
  }
}

// One open sets a flag for each ending its name carries, and the next open clears flags from the
// one before. After "ab.hgt.zip", both hgt and zip are 1. After "ab.pdb.gz", only pdb is 1, and
// ".gz" does not count as zip.
TEST_F(OpenTest, FlagsDescribeEveryEndingOfTheName) {
  write("ab.hgt.zip", "x");
  open("ab.hgt.zip");
  EXPECT_EQ(hgt_extension, 1);
  EXPECT_EQ(zip_extension, 1);
  EXPECT_EQ(gif_extension, 0);
  write("ab.pdb.gz", "x");
  open("ab.pdb.gz");
  EXPECT_EQ(pdb_extension, 1);
  EXPECT_EQ(hgt_extension, 0);
  EXPECT_EQ(zip_extension, 0);
}

// `ran` is not cleared between the two opens, so still holding only "bmp" shows that the zip open
// added no reader. The kind and view stay the bmp's. Only the title and the buffer follow the
// archive: its 4 bytes.
TEST_F(OpenTest, ZipOnlyRenamesTheWindowOverTheUnchangedView) {
  write("pic.bmp", "BMbytes");
  open("pic.bmp");
  ASSERT_EQ(content, CONTENT_IMAGE);
  int view = contentview;
  write("archive.zip", "PK\x03\x04");
  open("archive.zip");
  EXPECT_TRUE(ran == std::vector<std::string>{"bmp"});
  EXPECT_EQ(content, CONTENT_IMAGE);
  EXPECT_EQ(contentview, view);
  EXPECT_EQ(title(), "archive.zip");
  EXPECT_EQ(bin_allocated, 4);
}

// current_subimage starts at 3 so that the check for 0 proves the open resets it. The four
// recorded calls are the same for every frame count. Only n_img, the value of is_content_image()
// (the count, not just true) and the title differ: 1 frame gives the bare name, more give "(1 of
// N)".
TEST_F(OpenTest, GifSequenceAndTitles) {
  struct {
    int frames;
    const char* title;
  } cases[] = {{5, "ab.gif (1 of 5)"}, {1, "ab.gif"}, {2, "ab.gif (1 of 2)"}};
  write("ab.gif", "GIF89a");
  for (auto& c : cases) {
    gif_calls.clear();
    gif_frames = c.frames;
    current_subimage = 3;
    open("ab.gif");
    std::vector<gif_call> want = {{1, 1, 1}, {1, 1, 0}, {-1, 0, 0}, {1, 1, 0}};
    EXPECT_EQ(gif_calls, want);
    EXPECT_EQ(current_subimage, 0);
    EXPECT_EQ(n_img, c.frames);
    EXPECT_EQ(is_content_image(), c.frames);
    EXPECT_EQ(title(), c.title);
  }
}

// Failing the first decode stops the calls after two. The kind set before (hex) stays, the view
// drops to 0, and the choice list shrinks to "none" and "auto". The GIF's own title is still
// shown.
TEST_F(OpenTest, GifWhoseFirstFrameFailsKeepsTheKind) {
  write("ab.gif", "GIF89a");
  set_content_hex();
  gif_failing_decode = 1;
  testing::internal::CaptureStdout();
  open("ab.gif");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("no file in gif"), std::string::npos) << out;
  std::vector<gif_call> want = {{1, 1, 1}, {1, 1, 0}};
  EXPECT_EQ(gif_calls, want);
  EXPECT_EQ(content, CONTENT_HEX);
  EXPECT_EQ(status(), "error reading ab.gif\n");
  EXPECT_EQ(contentview, 0);
  EXPECT_EQ(title(), "ab.gif");
  EXPECT_EQ(choice_items(), (std::vector<std::string>{"none", "auto"}));
}

// With the second decode failing on 5 frames, the file still becomes an image counted and titled
// as 5 frames. The status line reports the error anyway.
TEST_F(OpenTest, GifWhoseSecondDecodeFailsIsAnImageOfItsFrames) {
  write("ab.gif", "GIF89a");
  set_content_hex();
  gif_frames = 5;
  gif_failing_decode = 2;
  open("ab.gif");
  EXPECT_EQ(content, CONTENT_IMAGE);
  EXPECT_EQ(n_images, 5);
  EXPECT_EQ(status(), "error reading ab.gif\n");
  EXPECT_EQ(title(), "ab.gif (1 of 5)");
  EXPECT_EQ(contentview, 0);
}

// The real GIF reader after a hex file, for GIFs it cannot decode or decodes only in part: the
// title, the name and the file buffer are the GIF's, and a GIF that cannot be decoded says so on
// the status line with its name. The frame count of a GIF opened before does not title them.
TEST_F(OpenTest, GifsThatFailAfterAHexFileSayWhyUnderTheirOwnName) {
  // Every row that has a frames reader is pointed at load_gif, so these cases go through the real
  // decoder rather than the fixture's recording one.
  for (int i = 0; i < open_table_rows; i++)
    if (open_table[i].frames) open_table[i].frames = load_gif;
  const std::string header = std::string("GIF89a") + std::string("\x01\x00\x01\x00\x80\x00\x00", 7) +
                             std::string("\xff\xff\xff\x00\x00\x00", 6);
  // A frame of one pixel shown for a tenth of a second; its LZW data: clear, 1, end.
  const std::string frame = std::string("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8) +
                            std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10) +
                            std::string("\x02\x02\x4c\x01\x00", 5);
  // Its first code, 7, is no code the table holds yet.
  const std::string bad_frame = std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10) +
                                std::string("\x02\x01\xff\x00", 4);
  // Only the damaged first frame is decoded and shown. The other three cases fail before any frame
  // is reached.
  struct {
    const char* name;
    std::string bytes;
    bool decoded;  // shown, with or without damage
  } cases[] = {
      {"cut_in_header.gif", "GIF8", false},
      {"cut_in_screen.gif", header.substr(0, 9), false},
      {"no_image.gif", header + ";", false},
      {"bad_first_frame.gif", header + bad_frame + ";", true},
  };
  // two_frames.gif is opened before each case so that a frame count of 2 is live, with a hex file
  // opened between. A failing case must then title itself by its own name, with no "(1 of 2)".
  write("two_frames.gif", header + frame + frame + ";");
  write("shown.bin", std::string("\x00\x01\x02 hex bytes", 14));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open("two_frames.gif");
    ASSERT_EQ(title(), "two_frames.gif (1 of 2)");
    open("shown.bin");
    ASSERT_EQ(content, CONTENT_HEX);
    ASSERT_EQ(title(), "shown.bin");
    // "Ready" must be replaced by this open's own status: the damage text when decoded, otherwise
    // "error reading" with the case's name.
    set_status("Ready");
    write(c.name, c.bytes);
    testing::internal::CaptureStdout();
    open(c.name);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(title(), c.name);
    EXPECT_STREQ(openfilename, c.name);
    // Even a GIF that fails keeps its bytes: the buffer length and content equal the file's, for
    // example 4 bytes for "GIF8".
    ASSERT_EQ(bin_allocated, (int)c.bytes.size());
    EXPECT_EQ(std::string((const char*)bin_content, c.bytes.size()), c.bytes);
    if (c.decoded) {
      EXPECT_EQ(content, CONTENT_IMAGE);
      EXPECT_EQ(status(), DAMAGED_TEXT);
    } else {
      EXPECT_EQ(status(), "error reading " + std::string(c.name) + "\n");
      EXPECT_NE(out.find("no file in gif"), std::string::npos) << out;
      EXPECT_EQ(contentview, 0);
    }
  }
}

// Each reader failure code maps to its own status. 1 gives "error reading <name>" and 999 gives
// "memory error reading <name>". In both, the pdb kind set before stays, the view drops to 0, and
// the list shows "none" and "auto" with "auto" picked.
TEST_F(OpenTest, ReaderFailurePaths) {
  struct {
    const char* name;
    int result;
    const char* status;
  } cases[] = {
      {"ab.jpg", 1, "error reading ab.jpg\n"},
      {"ab.jpg", 999, "memory error reading ab.jpg\n"},
      {"ab.x3f", 1, "error reading ab.x3f\n"},
      {"ab.x3f", 999, "memory error reading ab.x3f\n"},
  };
  for (auto& c : cases) {
    write(c.name, "bytes");
    set_content_pdb();
    int r = c.result;
    // `r` is captured by value, so `result` answers with this case's code for every reader row.
    result = [r](const std::string&) { return r; };
    open(c.name);
    EXPECT_EQ(status(), c.status) << c.name;
    EXPECT_EQ(content, CONTENT_PDB) << c.name;
    EXPECT_EQ(contentview, 0) << c.name;
    EXPECT_EQ(title(), c.name);
    EXPECT_EQ(choice_items(), (std::vector<std::string>{"none", "auto"}));
    EXPECT_EQ(choice_selected(), "auto");
  }
}

// Unlike jpg and x3f, a failing ppm, xbm or xpm reader leaves an image kind with one image and
// view 1. Its canvas is 800 x 600 with "Error" drawn on it. The sizes are zeroed first, so 800 and
// 600 can only come from this open.
TEST_F(OpenTest, FailingPortableAndBitmapReadersShowTheErrorCanvas) {
  for (const char* name : {"ab.ppm", "ab.xbm", "ab.xpm"}) {
    write(name, "P6\n");
    set_content_hex();
    contentview = 0;
    image_xres = image_yres = 0;
    result = [](const std::string&) { return 1; };
    open(name);
    EXPECT_EQ(content, CONTENT_IMAGE) << name;
    EXPECT_EQ(n_images, 1);
    EXPECT_EQ(contentview, 1) << name;
    EXPECT_EQ(image_xres, 800);
    EXPECT_EQ(image_yres, 600);
    EXPECT_EQ(ocr_image_text(1, 1, 5), "Error") << name;
    EXPECT_EQ(ocr_image_text(3, 1, 3), "   ") << name;
    EXPECT_EQ(title(), name);
  }
}

// After a failed open the empty list stands over the image kind; picking its "auto" (index 1)
// must not become the image kind's "hex" (also index 1).
TEST_F(OpenTest, PickAfterFailedOpenIsNotStoredForTheKind) {
  // `result` fails only the jpeg row, so ok.bmp opens both times. After the failed jpeg, picking
  // index 1 of the short list must leave choice_image at 3 rather than 1. Reopening the bmp then
  // still shows "auto" with no hex view.
  write("ok.bmp", "BM");
  open("ok.bmp");
  ASSERT_EQ(content, CONTENT_IMAGE);
  write("bad.jpg", "\xff\xd8");
  result = [](const std::string& row) { return row == "jpeg" ? 1 : 0; };
  open("bad.jpg");
  ASSERT_EQ(choice_items(), (std::vector<std::string>{"none", "auto"}));
  choice->value(1);
  choice_cb(choice, nullptr);
  EXPECT_EQ(choice_image, 3);
  EXPECT_FALSE(view_is_hex());
  open("ok.bmp");
  EXPECT_EQ(choice_selected(), "auto");
  EXPECT_FALSE(view_is_hex());
}

TEST_F(OpenTest, HtmlShowsItsTextAndSwitchesToHexAndBack) {
  // The first line ends in CR LF and the second in LF alone. Both end a row, and the expected rows
  // show only blanks after each line's tags.
  write("page.html", "<p>hi</p>\r\n<b>x</b>\n");
  open("page.html");
  ASSERT_EQ(content, CONTENT_HTML);
  EXPECT_EQ(choice_selected(), "auto");
  EXPECT_EQ(ocr_canvas_text(0, 0, 11), "<p>hi</p>  ");
  EXPECT_EQ(ocr_canvas_text(1, 0, 9), "<b>x</b> ");

  // In the HTML list, index 1 is "hex" and 4 is "auto", and choice_htm keeps the picked index. The
  // dump's second row begins with offset 0 and "3C70", the bytes of "<p".
  choice->value(1);  // "hex"
  choice_cb(choice, nullptr);
  EXPECT_EQ(choice_htm, 1);
  EXPECT_EQ(ocr_canvas_text(0, 0, 8), "87654321");
  EXPECT_EQ(ocr_canvas_text(1, 0, 14), "00000000: 3C70");

  choice->value(4);  // "auto"
  choice_cb(choice, nullptr);
  EXPECT_EQ(choice_htm, 4);
  EXPECT_EQ(ocr_canvas_text(0, 0, 9), "<p>hi</p>");
}

TEST_F(OpenTest, UnknownBinaryFileShowsItsDump) {
  // A worked dump row: the bytes 00 41 AB 7F 20 4D 5A are shown in pairs, then padded. The text
  // column follows, where 00, AB and 7F appear as blanks, giving " A   MZ".
  write("blob.dat", std::string("\x00\x41\xab\x7f MZ", 7));
  open("blob.dat");
  EXPECT_EQ(content, CONTENT_HEX);
  EXPECT_TRUE(view_is_hex());
  EXPECT_EQ(ocr_canvas_text(1, 0, 67),
            "00000000: 0041 AB7F 204D 5A" + std::string(24, ' ') + " A   MZ" + std::string(9, ' '));
  EXPECT_EQ(title(), "blob.dat");
}

// A second file of the same length (8) is expected in the very same block, now holding its bytes.
// A 3-byte file then sets the length to 3 with its own bytes.
TEST_F(OpenTest, SameLengthReusesTheBufferWithTheNewBytes) {
  write("one.bin", "12345678");
  write("two.bin", "abcdefgh");
  write("three.bin", "abc");
  open("one.bin");
  unsigned char* block = bin_content;
  open("two.bin");
  EXPECT_EQ(bin_content, block);
  EXPECT_EQ(std::string((char*)bin_content, 8), "abcdefgh");
  open("three.bin");
  EXPECT_EQ(bin_allocated, 3);
  EXPECT_EQ(std::string((char*)bin_content, 3), "abc");
}

// Zip files are recognised by name only: their reader reads nothing and changes nothing, neither
// the file buffer, the loaded image, the canvas, the kind nor the status line.
TEST(Zip, TheReaderChangesNothing) {
  // The viewer is 40 x 30, so the canvas holds 4 * 40 * 30 floats. The 3 x 2 image holds 24
  // floats, four per pixel. load_zip is called directly, and everything snapshotted before it,
  // including the image block's address, must match afterwards. The test ends by setting the empty
  // kind, so later tests do not start with an image shown.
  headless_viewer(40, 30);
  put_file_buffer(std::string("PK\x03\x04 the start of an archive"));
  ASSERT_EQ(resize_loaded_image(3, 2), 0);
  image_xres = 3, image_yres = 2;
  for (int i = 0; i < 24; i++) img_content[i] = i / 24.0f;
  set_content_image(1);
  set_status("kept");
  const Bytes file(bin_content, bin_content + bin_allocated);
  const std::vector<float> image(img_content, img_content + 24), canvas(fimage, fimage + 4 * 40 * 30);
  const float* block = img_content;
  load_zip();
  EXPECT_EQ(Bytes(bin_content, bin_content + bin_allocated), file);
  EXPECT_EQ(img_content, block);
  EXPECT_EQ(std::vector<float>(img_content, img_content + 24), image);
  EXPECT_EQ(image_xres * image_yres, 6);
  EXPECT_TRUE(std::vector<float>(fimage, fimage + 4 * 40 * 30) == canvas);
  EXPECT_EQ(is_content_image(), 1);
  EXPECT_EQ(status_text(), "kept");
  set_content_empty();
}
