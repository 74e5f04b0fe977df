// GIF decoding beside giflib, measured in the same run: one 2000 x 2000 picture, and opening and
// stepping through a 200-frame 500 x 500 animation. The files are written with giflib's encoder.
// The figure to hold: at least as fast as giflib; opening decodes one frame. Page Up from the
// animation's last frame composes the frames before it again; the figure to hold: no slower than
// giflib decoding the whole animation. Beside them, two layered stills of a few kilobytes whose
// layers declare far more than their data holds or the screen shows; the figure to hold: each
// opens in well under a second. Last, stills of layers that are disposed of over a 16384 x 8192
// screen and over a 2048 x 65535 one; the figure to hold: disposing costs what the layers drew
// and the bands of 64 rows their places span, so empty layers cost next to nothing, and neither
// does what lies beside the columns drawn (1,000 layers over the middle of rows drawn at both
// ends open in about the time of 20, as do 10,000 beside a column on the tall screen, and so
// does Page Up to the last of 10,000 such frames; a layer of disposal 3 over the screen takes
// little memory beside the screen's 2 GiB). giflib decodes the file of that layer beside ours,
// and the tall screen with its column alone; the layers drawing one pixel over places of the
// screen's size it refuses, as their data ends early.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/gif.h"
#include "support/gif_builder.h"
#include "support/image_fixtures.h"
#include "view/canvas.h"

#ifdef HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

// A picture of 256 colours with the structure of a photograph: smooth areas, edges and some
// noise, so that the LZW codes vary in length as in real files. Frame k moves the pattern.
std::vector<unsigned char> indices(int w, int h, int k) {
  std::vector<unsigned char> px((size_t)w * h);
  uint32_t seed = 777u + (uint32_t)k;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      seed = seed * 1664525u + 1013904223u;
      int v =
          ((x + 3 * k) * 7 / 16 + (y * y) / (h / 4 + 1)) ^ ((x / 37 + y / 23 + k) & 1 ? 0x40 : 0);
      if ((seed >> 28) == 0) v += (int)(seed >> 20) & 15;
      px[(size_t)y * w + x] = (unsigned char)v;
    }
  return px;
}

#ifdef HAVE_GIFLIB
int to_bytes(GifFileType* gif, const GifByteType* data, int n) {
  Bytes* out = (Bytes*)gif->UserData;
  out->insert(out->end(), data, data + n);
  return n;
}

// A GIF of `frames` full w x h frames with a 256-colour global table and 4/100 s delays.
Bytes write_gif(int w, int h, int frames) {
  Bytes out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, to_bytes, &err);
  GifColorType colours[256];
  for (int i = 0; i < 256; i++)
    colours[i] = {(GifByteType)i, (GifByteType)(255 - i), (GifByteType)(i * 7)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  for (int k = 0; k < frames; k++) {
    if (frames > 1) {
      GraphicsControlBlock gcb = {DISPOSE_DO_NOT, false, 4, NO_TRANSPARENT_COLOR};
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    std::vector<unsigned char> px = indices(w, h, k);
    for (int y = 0; y < h; y++) EGifPutLine(gif, px.data() + (size_t)y * w, w);
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

struct Reader {
  const Bytes* data;
  size_t pos;
};

int from_bytes(GifFileType* gif, GifByteType* dst, int n) {
  Reader* r = (Reader*)gif->UserData;
  size_t left = r->data->size() - r->pos;
  size_t k = (size_t)n < left ? (size_t)n : left;
  memcpy(dst, r->data->data() + r->pos, k);
  r->pos += k;
  return (int)k;
}

// giflib's way to a picture: read the whole file, then paint each frame's indices through its
// colour table into an RGBA screen (transparent pixels left alone), as its gif2rgb does.
template <typename PerFrame>
bool giflib_frames(const Bytes& file, PerFrame per_frame) {
  Reader r{&file, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&r, from_bytes, &err);
  if (!gif || DGifSlurp(gif) != GIF_OK) return false;
  std::vector<unsigned char> screen((size_t)gif->SWidth * gif->SHeight * 4, 0);
  for (int k = 0; k < gif->ImageCount; k++) {
    SavedImage& im = gif->SavedImages[k];
    GraphicsControlBlock gcb;
    int transparent = DGifSavedExtensionToGCB(gif, k, &gcb) == GIF_OK ? gcb.TransparentColor : -1;
    ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
    for (int y = 0; y < im.ImageDesc.Height; y++) {
      const GifByteType* src = im.RasterBits + (size_t)y * im.ImageDesc.Width;
      unsigned char* dst =
          screen.data() + 4 * ((size_t)(y + im.ImageDesc.Top) * gif->SWidth + im.ImageDesc.Left);
      for (int x = 0; x < im.ImageDesc.Width; x++, dst += 4) {
        int i = src[x];
        if (i == transparent) continue;
        const GifColorType& c = map->Colors[i < map->ColorCount ? i : 0];
        dst[0] = c.Red, dst[1] = c.Green, dst[2] = c.Blue, dst[3] = 255;
      }
    }
    per_frame(screen);
  }
  DGifCloseFile(gif, &err);
  return true;
}
#endif

const Bytes& picture() {
#ifdef HAVE_GIFLIB
  static Bytes b = write_gif(2000, 2000, 1);
#else
  static Bytes b;
#endif
  return b;
}

const Bytes& animation() {
#ifdef HAVE_GIFLIB
  static Bytes b = write_gif(500, 500, 200);
#else
  static Bytes b;
#endif
  return b;
}

void megapixels(benchmark::State& state, double pixels) {
  state.counters["Mpixel/s"] =
      benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// The file opener's calls: reset, frame 1, count, frame 1 again. Returns the frame count.
int open_as_the_viewer() {
  load_gif(1, 1, 1);
  load_gif(1, 1, 0);
  int n = load_gif(-1, 0, 0);
  load_gif(1, 1, 0);
  return n;
}

// Our decoder to RGBA bytes, as giflib's peer below.
void BM_Picture_ReadGIF(benchmark::State& state) {
  const Bytes& f = picture();
  if (f.empty()) return state.SkipWithError("needs giflib to write the file");
  int l, t, w, h, d;
  for (auto _ : state) {
    ReadGIF(nullptr, 1, &l, &t, &w, &h, &d, (int)f.size(), f.data());
    benchmark::DoNotOptimize(gif_frame);
    free(gif_frame);
    gif_frame = nullptr;
  }
  megapixels(state, 2000.0 * 2000);
}
BENCHMARK(BM_Picture_ReadGIF)->Unit(benchmark::kMillisecond);

// Opening as the viewer does: reset, frame 1, count, frame 1 again, to the float loaded image.
void BM_Picture_Open(benchmark::State& state) {
  const Bytes& f = picture();
  if (f.empty()) return state.SkipWithError("needs giflib to write the file");
  put_file_buffer(f);
  int decoded = gif_images_decoded, opens = 0;
  for (auto _ : state) {
    open_as_the_viewer();
    opens++;
  }
  megapixels(state, 2000.0 * 2000);
  state.counters["frames decoded per open"] = (double)(gif_images_decoded - decoded) / opens;
}
BENCHMARK(BM_Picture_Open)->Unit(benchmark::kMillisecond);

// Opening the animation and stepping through all its frames with Page Down.
void BM_Animation_OpenAndStep(benchmark::State& state) {
  const Bytes& f = animation();
  if (f.empty()) return state.SkipWithError("needs giflib to write the file");
  put_file_buffer(f);
  int decoded = gif_images_decoded, runs = 0;
  for (auto _ : state) {
    int n = open_as_the_viewer();
    for (int k = 2; k <= n; k++) load_gif(k, 0, 0);
    runs++;
  }
  megapixels(state, 200.0 * 500 * 500);
  state.counters["frames decoded per run"] = (double)(gif_images_decoded - decoded) / runs;
}
BENCHMARK(BM_Animation_OpenAndStep)->Unit(benchmark::kMillisecond);

// Page Up from the animation's last frame: the frame before is composed again from frame 1, each
// frame decoded once as the steps forward do (beside giflib, which decodes them all likewise);
// then Page Down back to the last, one frame.
void BM_Animation_PageUpFromTheLast(benchmark::State& state) {
  const Bytes& f = animation();
  if (f.empty()) return state.SkipWithError("needs giflib to write the file");
  put_file_buffer(f);
  int n = open_as_the_viewer();
  for (int k = 2; k <= n; k++) load_gif(k, 0, 0);
  int decoded = gif_images_decoded, runs = 0;
  for (auto _ : state) {
    load_gif(n - 1, 0, 0);
    load_gif(n, 0, 0);
    runs++;
  }
  state.counters["frames decoded per run"] = (double)(gif_images_decoded - decoded) / runs;
}
BENCHMARK(BM_Animation_PageUpFromTheLast)->Unit(benchmark::kMillisecond);

// Opening the animation alone: one frame decoded, and one pass that counts the rest.
void BM_Animation_Open(benchmark::State& state) {
  const Bytes& f = animation();
  if (f.empty()) return state.SkipWithError("needs giflib to write the file");
  put_file_buffer(f);
  int decoded = gif_images_decoded, opens = 0;
  for (auto _ : state) {
    open_as_the_viewer();
    opens++;
  }
  state.counters["frames decoded per open"] = (double)(gif_images_decoded - decoded) / opens;
}
BENCHMARK(BM_Animation_Open)->Unit(benchmark::kMillisecond);

// A still of `frames` layers without delays over a w x h screen and no colour table, each layer
// declaring fw x fh pixels at (0, 0) and holding no image data.
Bytes layered(int w, int h, int frames, int fw, int fh) {
  return gif_file(w, h, {}, std::vector<GifLayer>(frames, GifLayer{0, 0, fw, fh, 0, -1, {}, 2}));
}

// Opening a layered still of 300 layers: once counted, showing frame 1 draws every layer. The
// argument is the screen's side: 16 with layers of 65535 x 2048 (a file of 3.6 KB), 8000 with
// layers of the screen's size (the loaded image alone is 1 GiB).
void BM_Layered_Open(benchmark::State& state) {
  int side = (int)state.range(0);
  int fw = side == 16 ? 65535 : side, fh = side == 16 ? 2048 : side;
  put_file_buffer(layered(side, side, 300, fw, fh));
  start_stdout_capture();  // each empty layer says its data ran out
  for (auto _ : state) open_as_the_viewer();
  stop_stdout_capture();
  state.counters["file bytes"] = (double)bin_allocated;
}
BENCHMARK(BM_Layered_Open)->Arg(16)->Arg(8000)->Unit(benchmark::kMillisecond);

// The screen of the disposal cases, at the pixel cap: its loaded image alone is 2 GiB.
const int BIG_W = 16384, BIG_H = 8192;

// Opens `file` as the viewer does for as long as the benchmark runs, and tells what disposing of
// the frames cost an open: the pixels cleared or copied, and the words of marks read to find them.
void open_counting_disposal(benchmark::State& state, const Bytes& file) {
  put_file_buffer(file);
  gif_disposal_pixels = gif_disposal_words = 0;
  int opens = 0;
  start_stdout_capture();  // layers whose data ends early say so
  for (auto _ : state) {
    open_as_the_viewer();
    opens++;
  }
  stop_stdout_capture();
  state.counters["file bytes"] = (double)bin_allocated;
  state.counters["disposal pixels per open"] = (double)gif_disposal_pixels / opens;
  state.counters["disposal words per open"] = (double)gif_disposal_words / opens;
}

// Opening a still of empty layers of disposal 2, each of the screen's size and holding only a
// clear code and an end code (a file of 22 KB for 1,000 layers). The argument is the layer count.
void BM_EmptyDisposal2_Open(benchmark::State& state) {
  GifLayer empty{0, 0, BIG_W, BIG_H, 0, 2, pack_codes({4, 5}, 2)};
  open_counting_disposal(state,
                         gif_file(BIG_W, BIG_H, {}, std::vector<GifLayer>(state.range(0), empty)));
}
BENCHMARK(BM_EmptyDisposal2_Open)->Arg(30)->Arg(1000)->Unit(benchmark::kMillisecond);

// Opening a still of two layers of disposal 3 that fill the screen (a file of 104 KB): the
// screen under each is still empty, so there is nothing to put back but the empty screen.
void BM_FullDisposal3_Open(benchmark::State& state) {
  GifLayer full{0, 0, BIG_W, BIG_H, 0, 3, lzw_run((int64_t)BIG_W * BIG_H, 1)};
  open_counting_disposal(state, gif_file(BIG_W, BIG_H, {0, 0, 0, 255, 255, 255}, {full, full}));
}
BENCHMARK(BM_FullDisposal3_Open)->Unit(benchmark::kMillisecond);

// Black, red, blue and white.
const Bytes FOUR_COLOURS = {0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255};

// Two columns of the screen's height, at the left and right edges: the rows are drawn at both
// ends and nowhere between.
std::vector<GifLayer> columns() {
  return {GifLayer{0, 0, 1, BIG_H, 0, 1, lzw_run(BIG_H, 1)},
          GifLayer{BIG_W - 1, 0, 1, BIG_H, 0, 1, lzw_run(BIG_H, 1)}};
}

// Opening a still of the columns, then layers of disposal 2 over all of the screen between them,
// each holding one pixel of data (a file of 23 KB for 1,000 layers). The argument is the count of
// those layers.
void BM_MiddleDisposal2_Open(benchmark::State& state) {
  std::vector<GifLayer> layers = columns();
  layers.insert(layers.end(), state.range(0),
                GifLayer{1, 0, BIG_W - 2, BIG_H, 0, 2, pack_codes({4, 2, 5}, 2)});
  open_counting_disposal(state, gif_file(BIG_W, BIG_H, FOUR_COLOURS, layers));
}
BENCHMARK(BM_MiddleDisposal2_Open)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

// The columns, then a layer of disposal 3 over the whole screen whose pixels are all transparent
// (a file of 52 KB): what it covers is kept before it is drawn, and that is the columns alone.
const Bytes& columns_under_disposal3() {
  static Bytes b = [] {
    std::vector<GifLayer> layers = columns();
    layers.push_back(
        GifLayer{0, 0, BIG_W, BIG_H, 0, 3, lzw_run((int64_t)BIG_W * BIG_H, 0), 2, 0, 0});
    return gif_file(BIG_W, BIG_H, {0, 0, 0, 255, 0, 0}, layers);
  }();
  return b;
}

void BM_ColumnsUnderDisposal3_Open(benchmark::State& state) {
  open_counting_disposal(state, columns_under_disposal3());
}
BENCHMARK(BM_ColumnsUnderDisposal3_Open)->Unit(benchmark::kMillisecond);

// The tallest screen at the pixel cap, 2048 x 65535 (2 GiB of loaded image as well): a column at
// the left edge, then `n` layers of disposal 2 over the rest of the screen, each holding one
// pixel of data (a file of 230 KB for 10,000 layers); `delay` in hundredths of a second, 0 for a
// layered still. The column lies in the first word of every row, as each layer's place does.
const int TALL_W = 2048, TALL_H = 65535;
std::vector<GifLayer> column_then_pixels(int64_t n, int delay) {
  std::vector<GifLayer> layers = {GifLayer{0, 0, 1, TALL_H, 0, 1, lzw_run(TALL_H, 1), 2, delay}};
  layers.insert(layers.end(), n,
                GifLayer{1, 0, TALL_W - 1, TALL_H, 0, 2, pack_codes({4, 2, 5}, 2), 2, delay});
  return layers;
}

// Opening the still of those layers. The argument is the count of layers over the column.
void BM_TallDisposal2_Open(benchmark::State& state) {
  open_counting_disposal(
      state, gif_file(TALL_W, TALL_H, FOUR_COLOURS, column_then_pixels(state.range(0), 0)));
}
BENCHMARK(BM_TallDisposal2_Open)->Arg(20)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same layers as an animation: Page Up from frame 1 wraps to the last, composed again from
// the empty screen (the column drawn, every other place cleared), then Page Down wraps back to
// frame 1. The argument is the count of frames over the column.
void BM_TallDisposal2_PageUpFromTheFirst(benchmark::State& state) {
  put_file_buffer(gif_file(TALL_W, TALL_H, FOUR_COLOURS, column_then_pixels(state.range(0), 10)));
  start_stdout_capture();  // frames whose data ends early say so
  int n = open_as_the_viewer();
  gif_disposal_pixels = gif_disposal_words = 0;
  int decoded = gif_images_decoded, runs = 0;
  for (auto _ : state) {
    load_gif(n, 0, 0);
    load_gif(1, 0, 0);
    runs++;
  }
  stop_stdout_capture();
  state.counters["disposal pixels per run"] = (double)gif_disposal_pixels / runs;
  state.counters["disposal words per run"] = (double)gif_disposal_words / runs;
  state.counters["frames decoded per run"] = (double)(gif_images_decoded - decoded) / runs;
}
BENCHMARK(BM_TallDisposal2_PageUpFromTheFirst)->Arg(10000)->Unit(benchmark::kMillisecond);

#ifdef HAVE_GIFLIB
void BM_ColumnsUnderDisposal3_giflib(benchmark::State& state) {
  const Bytes& f = columns_under_disposal3();
  for (auto _ : state)
    if (!giflib_frames(
            f, [](const std::vector<unsigned char>& s) { benchmark::DoNotOptimize(s.data()); }))
      return state.SkipWithError("giflib failed");
}
BENCHMARK(BM_ColumnsUnderDisposal3_giflib)->Unit(benchmark::kMillisecond);

// giflib's decode of the tall screen with the column alone: what any decoder of the files above
// pays before their layers. With the layers it refuses the files, as their data ends early.
void BM_TallColumn_giflib(benchmark::State& state) {
  const Bytes f = gif_file(TALL_W, TALL_H, FOUR_COLOURS, column_then_pixels(0, 0));
  for (auto _ : state)
    if (!giflib_frames(
            f, [](const std::vector<unsigned char>& s) { benchmark::DoNotOptimize(s.data()); }))
      return state.SkipWithError("giflib failed");
}
BENCHMARK(BM_TallColumn_giflib)->Unit(benchmark::kMillisecond);

void BM_Picture_giflib(benchmark::State& state) {
  const Bytes& f = picture();
  for (auto _ : state)
    if (!giflib_frames(
            f, [](const std::vector<unsigned char>& s) { benchmark::DoNotOptimize(s.data()); }))
      return state.SkipWithError("giflib failed");
  megapixels(state, 2000.0 * 2000);
}
BENCHMARK(BM_Picture_giflib)->Unit(benchmark::kMillisecond);

void BM_Animation_giflib(benchmark::State& state) {
  const Bytes& f = animation();
  for (auto _ : state)
    if (!giflib_frames(
            f, [](const std::vector<unsigned char>& s) { benchmark::DoNotOptimize(s.data()); }))
      return state.SkipWithError("giflib failed");
  megapixels(state, 200.0 * 500 * 500);
}
BENCHMARK(BM_Animation_giflib)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
