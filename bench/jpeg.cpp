// Opening a 24-megapixel baseline 4:2:0 JPEG (decode, conversion, deblocking, alpha, turning it
// upright) with NUMBER_OF_PROCESSORS unset, upright and tagged with other Exif orientations,
// beside libjpeg-turbo decompressing the same buffer to RGB rows in the same process (as the
// reader gets it: no program start, no file read), measured in the same run, interleaved.
// And the refusal of progressive files followed by 10,000 scans of end-of-band runs, which the
// library would read whole before the first row: the time to the refusal (to hold: well under a
// second), beside the library stopping them by its own scan count past scan 500, once.
// And pictures at the pixel cap whose scans are few but each walks every block: 500 scans that
// hold no data, Huffman- and arithmetic-coded (to hold: refused within a second), beside the
// usual 10-scan progression of the same picture (shown; arithmetic-coded, whose blocks count 8
// times, refused at this size); and a 4096 x 4096 picture whose every AC coefficient is
// non-zero, refined over and over by arithmetic-coded scans of a dozen bytes each (refused).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "formats/jpeg.h"
#include "support/bench_timing.h"
#include "support/exif_tag.h"
#include "support/extra_scans.h"
#include "support/flat_jpeg.h"
#include "support/image_fixtures.h"
#include "support/synthetic_photo.h"
#include "view/canvas.h"

namespace {

const int W = 6000, H = 4000;

// The synthetic photo as a camera JPEG at quality 90.
std::string make_photo() {
  std::string dir = "/tmp/bench_jpeg_" + std::to_string(getpid());
  std::string ppm = dir + "/photo.ppm", jpg = dir + "/photo.jpg";
  if (system(("mkdir -p " + dir).c_str()) != 0) return "";
  FILE* f = fopen(ppm.c_str(), "wb");
  if (!f) return "";
  fprintf(f, "P6\n%d %d\n255\n", W, H);
  std::vector<unsigned char> row(3 * W);
  uint32_t seed = 12345;
  for (int y = 0; y < H; y++) {
    synthetic_photo_row(y, W, H, &seed, row.data());
    fwrite(row.data(), 1, row.size(), f);
  }
  fclose(f);
  std::string cmd = "cjpeg -quality 90 -sample 2x2 -outfile " + jpg + " " + ppm;
  int r = system(cmd.c_str());
  unlink(ppm.c_str());
  if (r != 0) return "";
  static std::string made;
  made = jpg;
  atexit([] {
    unlink(made.c_str());
    rmdir(made.substr(0, made.rfind('/')).c_str());
  });
  return jpg;
}

// The peer: the library's own decompression of the buffer to RGB rows, with its defaults.
void peer_decode(const Bytes& bytes, std::vector<unsigned char>& rows) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  const size_t stride = (size_t)cinfo.output_width * cinfo.output_components;
  rows.resize(stride * 16);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW ptr[16];
    for (int i = 0; i < 16; i++) ptr[i] = rows.data() + i * stride;
    jpeg_read_scanlines(&cinfo, ptr, 16);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

// One decode of the file buffer, timed as the iteration's time and kept in `times`; the reader's
// result.
int timed_load(benchmark::State& st, std::vector<double>& times) {
  auto t0 = std::chrono::steady_clock::now();
  int r = load_jpg(1);
  double t = seconds_since(t0);
  st.SetIterationTime(t);
  times.push_back(t);
  return r;
}

void open_photo(benchmark::State& st, int orientation) {
  static std::string jpg = make_photo();
  if (jpg.empty()) {
    st.SkipWithError("could not make the test photo (cjpeg missing?)");
    return;
  }
  Bytes bytes = read_file(jpg);
  if (bytes.empty()) st.SkipWithError("could not read the test photo");
  const size_t file_size = bytes.size();  // the photo's own size, before any tag is added
  if (orientation != 1) bytes = with_orientation_tag(bytes, orientation);
  put_file_buffer(bytes);
  unsetenv("NUMBER_OF_PROCESSORS");
  if (load_jpg(1) != 0) st.SkipWithError("load_jpg failed");  // warm-up: sizes the loaded image
  std::vector<unsigned char> rows;
  peer_decode(bytes, rows);
  std::vector<double> ours, theirs;
  for (auto _ : st) {
    if (timed_load(st, ours) != 0) st.SkipWithError("load_jpg failed");
    st.PauseTiming();
    auto t0 = std::chrono::steady_clock::now();
    peer_decode(bytes, rows);
    theirs.push_back(seconds_since(t0));
    st.ResumeTiming();
  }
  double mo = median(ours), mt = median(theirs);
  st.counters["file_MB"] = file_size / 1e6;
  st.counters["ours_ms"] = 1e3 * mo;
  st.counters["libjpeg_ms"] = 1e3 * mt;
  st.counters["ratio"] = mo / mt;
  st.counters["Mpx/s"] = W * (double)H / 1e6 / mo;
}

// A w x h picture (the synthetic photo, or one flat colour) as a progressive JPEG at quality 90
// with 10,000 scans of end-of-band runs added; empty when cjpeg could not make it.
Bytes many_scans(int w, int h, bool flat) {
  std::string jpg = "/tmp/bench_jpeg_scans_" + std::to_string(getpid()) + ".jpg";
  FILE* f = popen(("cjpeg -quality 90 -progressive -outfile " + jpg).c_str(), "w");
  if (!f) return {};
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  std::vector<unsigned char> row(3 * (size_t)w);
  uint32_t seed = 12345;
  for (int y = 0; y < h; y++) {
    if (flat)
      for (int x = 0; x < w; x++) row[3 * x] = 120, row[3 * x + 1] = 130, row[3 * x + 2] = 140;
    else
      synthetic_photo_row(y, w, h, &seed, row.data());
    fwrite(row.data(), 1, row.size(), f);
  }
  if (pclose(f) != 0) return {};
  Bytes bytes = with_extra_scans(read_file(jpg), 10000);
  unlink(jpg.c_str());
  return bytes;
}

// The peer: the library reading the buffer with a progress monitor that ends the decode past
// scan 500, as libjpeg-turbo's own tools do when asked to limit the scans.
jmp_buf peer_env;
volatile bool peer_stopped_by_count;
void peer_error_exit(j_common_ptr) { longjmp(peer_env, 1); }
void peer_count_scans(j_common_ptr c) {
  if (((j_decompress_ptr)c)->input_scan_number <= 500) return;
  peer_stopped_by_count = true;
  longjmp(peer_env, 1);
}
// True when the scan count stopped the decode (not an error, not the end of the file).
bool peer_stop_at_500_scans(const Bytes& bytes) {
  static jpeg_decompress_struct cinfo;
  static jpeg_error_mgr jerr;
  static jpeg_progress_mgr progress;
  cinfo.err = jpeg_std_error(&jerr);
  jerr.error_exit = peer_error_exit;
  jpeg_create_decompress(&cinfo);
  peer_stopped_by_count = false;
  if (setjmp(peer_env) == 0) {
    progress.progress_monitor = peer_count_scans;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
  }
  jpeg_destroy_decompress(&cinfo);
  return peer_stopped_by_count;
}

// Opens the bytes once an iteration, timed: the file's size, whether every open was refused
// and the median time as counters.
void time_opens(benchmark::State& st, const Bytes& bytes) {
  put_file_buffer(bytes);
  unsetenv("NUMBER_OF_PROCESSORS");
  std::vector<double> ours;
  int refused = 1;
  for (auto _ : st) refused &= timed_load(st, ours) != 0;
  st.counters["file_KB"] = bytes.size() / 1e3;
  st.counters["refused"] = refused;
  st.counters["ours_ms"] = 1e3 * median(ours);
}

void refuse_many_scans(benchmark::State& st, int w, int h, bool flat) {
  static Bytes made[2];
  Bytes& bytes = made[flat];
  if (bytes.empty()) bytes = many_scans(w, h, flat);
  if (bytes.empty()) {
    st.SkipWithError("could not make the file (cjpeg missing?)");
    return;
  }
  time_opens(st, bytes);
  auto t0 = std::chrono::steady_clock::now();
  bool stopped = peer_stop_at_500_scans(bytes);
  double theirs = seconds_since(t0);
  st.counters["libjpeg_500_scans_ms"] = stopped ? 1e3 * theirs : -1;
}

void BM_refuse_10000_scans_flat_16384x8192(benchmark::State& st) { refuse_many_scans(st, 16384, 8192, true); }
void BM_refuse_10000_scans_photo_4096x4096(benchmark::State& st) { refuse_many_scans(st, 4096, 4096, false); }

// Opens the file `make` gives.
void open_made_file(benchmark::State& st, Bytes (*make)()) {
  const Bytes bytes = make();
  if (bytes.empty())
    st.SkipWithError("could not make the file (jpegtran missing?)");
  else
    time_opens(st, bytes);
}

// A flat 16384 x 8192 colour picture (4:2:0) as jpegtran makes it progressive, with the options.
Bytes cap_progressive(const char* options) { return jpegtran(flat_jpeg(16384, 8192, 3, 2), options); }

Bytes cap_10_scans() {
  static Bytes made = cap_progressive("-progressive");
  return made;
}
Bytes cap_10_scans_arithmetic() {
  static Bytes made = cap_progressive("-progressive -arithmetic");
  return made;
}
Bytes cap_500_scans() { return with_empty_scans(cap_10_scans(), 490); }
Bytes cap_500_scans_arithmetic() { return with_empty_scans(cap_10_scans_arithmetic(), 490); }

// 4096 x 4096, every AC coefficient made non-zero by a first scan and refined by a second: the
// second repeated 100 times, 12 bytes each, every time a decision for each coefficient.
Bytes busy_refined_arithmetic() {
  const std::string script = fixture("refine.txt");
  const std::string text = "0: 0-0, 0, 0;\n0: 1-63, 0, 1;\n0: 1-63, 1, 0;\n";
  write_file(script, Bytes(text.begin(), text.end()));
  return with_last_scan_repeated(jpegtran(busy_jpeg(4096, 4096), "-arithmetic -scans " + script), 100);
}

void BM_open_10_scans_16384x8192(benchmark::State& st) { open_made_file(st, cap_10_scans); }
void BM_open_10_scans_arithmetic_16384x8192(benchmark::State& st) { open_made_file(st, cap_10_scans_arithmetic); }
void BM_refuse_500_empty_scans_16384x8192(benchmark::State& st) { open_made_file(st, cap_500_scans); }
void BM_refuse_500_empty_scans_arithmetic_16384x8192(benchmark::State& st) {
  open_made_file(st, cap_500_scans_arithmetic);
}
void BM_refuse_100_refinements_arithmetic_4096x4096(benchmark::State& st) {
  open_made_file(st, busy_refined_arithmetic);
}

// Upright, and tagged as phones and cameras write other positions: mirrored (2), upside down
// (3), and turned a quarter either way (6, 8), where every decoded row becomes a column.
void BM_open_24mp_jpeg_beside_libjpeg(benchmark::State& st) { open_photo(st, (int)st.range(0)); }

}  // namespace

BENCHMARK(BM_open_24mp_jpeg_beside_libjpeg)
    ->ArgName("orientation")
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(6)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(11);

BENCHMARK(BM_refuse_10000_scans_flat_16384x8192)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_refuse_10000_scans_photo_4096x4096)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK(BM_open_10_scans_16384x8192)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_open_10_scans_arithmetic_16384x8192)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_refuse_500_empty_scans_16384x8192)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_refuse_500_empty_scans_arithmetic_16384x8192)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_refuse_100_refinements_arithmetic_4096x4096)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
