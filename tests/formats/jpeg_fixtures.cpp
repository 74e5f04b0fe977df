/*
 * Builds the JPEG reader's test inputs and reference decodes by running netpbm, libjpeg's tools
 * and Python with PIL, with intermediate files under fixture_dir(), and reads their PNM or raw
 * output into a Picture. library_scans decodes a file in-process with libjpeg, counting scans and
 * blocks through a progress hook and leaving on errors by longjmp. open_jpeg hands bytes to the
 * reader through the file buffer, and agree then compares the loaded image (image_xres,
 * image_yres, img_content) with a Picture.
 */
#include "jpeg_fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <FL/Fl_Text_Buffer.H>
#include <jpeglib.h>

#include "app/window.h"
#include "formats/jpeg.h"
#include "formats/jpeg_post.h"
#include "platform/sleep.h"
#include "view/canvas.h"

std::string go_testdata(const char* name) {
  std::string p = std::string("/usr/share/go-1.19/src/image/testdata/") + name;
  // An unreadable file gives an empty path, which callers treat as a reason to skip.
  return access(p.c_str(), R_OK) == 0 ? p : "";
}

std::string photo_ppm() {
  std::string out = fixture_dir() + "/photo.ppm";
  // An existing photo.ppm is reused, so pngtopnm runs only when the file is absent.
  if (access(out.c_str(), R_OK) == 0) return out;
  std::string png = go_testdata("video-001.png");
  if (png.empty() || sh("pngtopnm " + png + " > " + out + " 2>/dev/null") != 0) return "";
  return out;
}

bool read_pnm(const std::string& path, Picture& out) {
  Bytes b = read_file(path);
  // Only binary P5 (gray) and P6 (colour) headers pass.
  if (b.size() < 3 || b[0] != 'P' || (b[1] != '5' && b[1] != '6')) return false;
  Rgba rgba = pnm_rgba(b);
  if (rgba.w == 0) return false;
  out.channels = b[1] == '5' ? 1 : 3;
  out.w = rgba.w;
  out.h = rgba.h;
  out.px.resize((size_t)out.w * out.h * out.channels);
  // pnm_rgba yields four bytes per pixel; the first `channels` of each are kept.
  for (size_t i = 0; i < (size_t)out.w * out.h; i++)
    for (int c = 0; c < out.channels; c++) out.px[i * out.channels + c] = rgba.px[i * 4 + c];
  return true;
}

bool decode_png(const std::string& png, Picture& out) {
  std::string p = fixture_dir() + "/ref.pnm";
  return sh("pngtopnm " + png + " > " + p + " 2>/dev/null") == 0 && read_pnm(p, out);
}

bool decode_djpeg(const std::string& jpg, Picture& out) {
  std::string p = fixture_dir() + "/djpeg.pnm";
  return sh("djpeg -dct float -pnm -outfile " + p + " " + jpg + " 2>/dev/null") == 0 && read_pnm(p, out);
}

bool decode_unsmoothed(const std::string& jpg, Picture& out) {
  std::string raw = fixture_dir() + "/samples.bin";
  std::string py =
      "import sys\n"
      "from PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "im.draft('YCbCr' if im.mode == 'RGB' else im.mode, im.size)\n"
      "assert im.mode in ('YCbCr', 'L'), im.mode\n"
      "sys.stdout.buffer.write(b'%d %d %d\\n' % (im.size[0], im.size[1], len(im.getbands())))\n"
      "sys.stdout.buffer.write(im.tobytes())\n";
  std::string script = fixture_dir() + "/samples.py";
  write_file(script, Bytes(py.begin(), py.end()));
  // The script writes a "w h bands" line, then the raw samples.
  if (sh("/usr/bin/python3 " + script + " " + jpg + " > " + raw) != 0) return false;
  Bytes b = read_file(raw);
  int w, h, bands, used = 0;
  // %n records the header's length, so the samples start at b.data() + used.
  if (sscanf((const char*)b.data(), "%d %d %d\n%n", &w, &h, &bands, &used) != 3) return false;
  if (b.size() < (size_t)used + (size_t)w * h * bands || (bands != 1 && bands != 3)) return false;
  out.w = w;
  out.h = h;
  // Grayscale files also become three channels, with cb and cr left at 0.
  out.channels = 3;
  out.px.resize((size_t)w * h * 3);
  const unsigned char* s = b.data() + used;
  for (int64_t i = 0; i < (int64_t)w * h; i++) {
    // The reader's conversion, in single precision, before the squaring.
    float y = s[i * bands] * (1.0f / 256), cb = 0, cr = 0;
    if (bands == 3) cb = (s[i * 3 + 1] - 128) * (1.0f / 256), cr = (s[i * 3 + 2] - 128) * (1.0f / 256);
    float rgb[3] = {y - 0.0000368213f * cb + 1.40199f * cr, 1.00003f * y - 0.344125f * cb - 0.714128f * cr,
                    0.999823f * y + 1.77204f * cb - 0.00000804142f * cr};
    for (int c = 0; c < 3; c++) {
      // Clamped to 0..1 and then scaled by 256, so a full value gives 256 levels rather than 255;
      // a gray sample of 128 gives 0.5, which is 128 levels.
      float v = rgb[c] < 0 ? 0 : rgb[c] > 1 ? 1 : rgb[c];
      out.px[i * 3 + c] = v * 256;
    }
  }
  return true;
}

namespace {
jmp_buf count_env;
// Sends any fatal libjpeg error back to the setjmp in library_scans.
void count_error_exit(j_common_ptr) { longjmp(count_env, 1); }
void count_quietly(j_common_ptr, int) {}

// The library calls this before each row of blocks of every scan; a scan's numbers are set when
// it starts.
int scan_met;
int64_t blocks_walked;
void count_blocks(j_common_ptr c) {
  j_decompress_ptr d = (j_decompress_ptr)c;
  // Adds each scan's blocks only once; a scan of 10 MCUs per row, 7 rows and 6 blocks per MCU adds
  // 420.
  if (d->input_scan_number == scan_met) return;
  scan_met = d->input_scan_number;
  blocks_walked += (int64_t)d->MCUs_per_row * d->MCU_rows_in_scan * d->blocks_in_MCU;
}

// The library's decode of the whole file: its scan count and the blocks walked for them, or -1.
struct LibraryScans {
  int scans;
  int64_t blocks;
};
LibraryScans library_scans(const Bytes& jpg) {
  // Static, like the others, so the longjmp leaves no local destructors unrun; the function is
  // therefore not reentrant.
  static jpeg_decompress_struct cinfo;
  static jpeg_error_mgr jerr;
  static jpeg_progress_mgr progress;
  static std::vector<unsigned char> row;  // nothing with a destructor in the frame jumped out of
  cinfo.err = jpeg_std_error(&jerr);
  jerr.error_exit = count_error_exit;
  jerr.emit_message = count_quietly;
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = count_blocks;
  cinfo.progress = &progress;
  scan_met = 0;
  blocks_walked = 0;
  // Volatile so that its value is defined after a longjmp; it stays -1 on every error path.
  volatile int scans = -1;
  if (setjmp(count_env) == 0) {
    jpeg_mem_src(&cinfo, jpg.data(), (unsigned long)jpg.size());
    jpeg_read_header(&cinfo, TRUE);
    // A file of several scans is read whole here; one of a single scan as its rows are read,
    // and on to its end by jpeg_finish_decompress.
    jpeg_start_decompress(&cinfo);
    row.resize((size_t)cinfo.output_width * cinfo.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    scans = cinfo.input_scan_number;
  }
  // Runs after both a normal decode and a longjmp.
  jpeg_destroy_decompress(&cinfo);
  return {scans, scans < 0 ? -1 : blocks_walked};
}
}  // namespace

int library_scan_count(const Bytes& jpg) { return library_scans(jpg).scans; }
int64_t library_scan_blocks(const Bytes& jpg) { return library_scans(jpg).blocks; }

Bytes progressive_with_scans(int scans) {
  std::string f = fixture_dir() + "/progressive.jpg";
  if (photo_ppm().empty() || sh("cjpeg -quality 85 -progressive " + photo_ppm() + " > " + f + " 2>/dev/null") != 0)
    return {};
  Bytes base = read_file(f);
  int own = library_scan_count(base);
  // Requires a progressive file (at least two scans) and a request no smaller than cjpeg's own
  // count.
  if (own < 2 || scans < own) return {};
  return with_extra_scans(base, scans - own);
}

int open_jpeg(const Bytes& data, std::string* console) {
  put_file_buffer(data);
  // Set before load_jpg so the reader skips its sleeps; it stays set afterwards.
  plat_skip_sleep = 1;
  if (console) testing::internal::CaptureStdout();
  int r = load_jpg(1);
  if (console) {
    // Flushed so that buffered stdout output is captured before the capture ends.
    fflush(stdout);
    *console = testing::internal::GetCapturedStdout();
  }
  return r;
}

Agreement agree(const Picture& ref, double tol) {
  Agreement a;
  // A size mismatch is reported as outside = -1 with both sizes, and no pixels are compared.
  if (ref.w != image_xres || ref.h != image_yres) {
    a.outside = -1;
    a.first = "size " + std::to_string(image_xres) + "x" + std::to_string(image_yres) + " vs " +
              std::to_string(ref.w) + "x" + std::to_string(ref.h);
    return a;
  }
  double sum = 0;
  for (int y = 0; y < ref.h; y++)
    for (int x = 0; x < ref.w; x++)
      for (int c = 0; c < 3; c++) {
        double ours = img_content[4 * ((int64_t)y * ref.w + x) + c];
        // Bounds work in 0..1 units; for reference 128 and tol 1, r is 0.5 and lo..hi is
        // 127/256..129/256.
        double r = ref.at(x, y, c) / 256.0, t = tol / 256.0;
        double lo = std::max(0.0, r - t), hi = std::min(1.0, r + t);
        // Squares the widened range, shifts it by m0 each way, and takes the root back, with 1e-6
        // slack.
        double min_ok = std::sqrt(std::max(0.0, lo * lo - m0)) - 1e-6;
        double max_ok = std::sqrt(hi * hi + m0) + 1e-6;
        // The level difference feeds mean and worst for every channel, whether it passes or fails.
        double d = std::fabs(ours * 256 - ref.at(x, y, c));
        sum += d;
        a.worst = std::max(a.worst, d);
        if (ours < min_ok || ours > max_ok) {
          // Only the first failing channel is described.
          if (a.outside == 0) {
            char text[160];
            snprintf(text, sizeof text, "(%d,%d) channel %d: %.2f levels vs reference %.0f", x, y, c,
                     ours * 256, ref.at(x, y, c));
            a.first = text;
          }
          a.outside++;
        }
      }
  // Averages over all 3 x w x h channel values.
  a.mean = sum / (3.0 * ref.w * ref.h);
  return a;
}
