// GIF files built byte by byte, for the reader's tests and benchmarks: a screen, its global
// table, and images with the Graphic Control Extension before each and their LZW data as given.
#pragma once
#include <cstdint>
#include <vector>

#include "support/image_fixtures.h"

// One image: its place, size and flags (0x40 interlaced), the disposal of a Graphic Control
// Extension before it (-1: none), its LZW minimum code size and data (split into sub-blocks
// here), and the extension's delay in hundredths of a second and transparent index (-1: none).
struct GifLayer {
  int left = 0, top = 0, w = 0, h = 0, flags = 0, disposal = -1;
  Bytes lzw;
  int min_size = 2;
  int delay = 0;
  int transparent = -1;
};

// The header and logical screen of a GIF89a of sw x sh, with `table` (RGB triples, 2, 4, ... or
// 256 of them) as its global table; no table when it is empty.
Bytes gif_head(int sw, int sh, const Bytes& table);
// One image as the file holds it: the control extension, the descriptor and the data sub-blocks.
Bytes gif_image(const GifLayer& layer);
// A whole GIF: the head, the images, and the trailer unless `trailer` is false.
Bytes gif_file(int sw, int sh, const Bytes& table, const std::vector<GifLayer>& layers,
               bool trailer = true);

// Packs LZW codes LSB first with the decoder's growing code size (starting at min_size + 1; it
// stays there when `grow` is false).
Bytes pack_codes(const std::vector<int>& codes, int min_size, bool grow = true);
// LZW data of minimum code size 2 for `pixels` indices all equal to `index` (0 to 3), and its end
// code: each code repeats the longest string built so far, so a frame of 128 M pixels takes some
// 50 KB.
Bytes lzw_run(int64_t pixels, int index);
