// The JPEG reader and its process-wide state.
#pragma once
#include <csetjmp>
#include <cstdint>

#include "view/stores.h"

// The recovery point of fatal JPEG library errors. The reader sets it before it creates its
// decompressor (the JPEG export before it creates its compressor); their fatal-error routines
// long-jump to it with the value 1. Only one JPEG operation may be in progress at a time.
extern jmp_buf env;

// 1 while load_jpg or the JPEG export runs. The reader lets the toolkit handle events at five
// points of a load; an event handler that would open another file or start another JPEG
// operation then must not, as the file buffer, the loaded image and `env` are still in use.
// load_jpg and the export refuse to run meanwhile.
extern int jpeg_busy;

// More scans than any encoder writes (a few dozen at most): a file with more is refused. A
// progressive file's scans are all read before its first row, each over the whole picture, so
// thousands of tiny scans would hold the window for minutes.
constexpr int JPEG_MAX_SCANS = 500;

// Each scan also walks every block of the components it covers, so at a large size far fewer
// scans hold the window as long. The blocks a file's scans walk, summed over its scans, are held
// to what a progression of 20 scans over four full-resolution components walks at the pixel cap
// (two over all four, for the DC coefficients, and 18 over one each: 26 x 2M blocks). The
// library's own progressions fit at any size up to the cap: 10 scans for colour (16M blocks at
// the cap, 4:2:0; 28M, 4:4:4), 14 for RGB (36M), 18 for CMYK (48M). The costliest block walked
// by a Huffman-coded scan, one whose coefficients a refinement checks one by one, takes about
// 65 ns here, so the blocks allowed take about 3.5 s at most: at the cap a file of the usual 10
// scans opens in about 2 s, one whose further scans are all such refinements in about 5 s.
constexpr int64_t JPEG_MAX_SCAN_BLOCKS = 26 * (MAX_IMAGE_PIXELS / 64);

// A block of an arithmetic-coded scan counts as this many. Every Huffman code costs at least a
// bit of the file, so beyond the walk itself a Huffman-coded file's work is bounded by its size;
// an arithmetic coder spends a fraction of a bit on a decision it has learnt to expect, so a
// refinement of a dozen bytes can make a decision for every coefficient of every block, about
// 500 ns a block here. Arithmetic-coded progressive pictures are so held to an eighth of the
// blocks: the library's colour progression up to about 50 megapixels (4:2:0), 30 (4:4:4).
constexpr int JPEG_ARITHMETIC_BLOCK_COST = 8;

// Test hook: when 0, a file's scans are not counted before it is decoded, and the library's own
// count, while it decodes, is what refuses a file of too many scans or blocks.
extern int jpeg_count_scans_first;

// Test hook: pictures of more pixels than this are refused as too large before anything is
// allocated (fuzzing keeps decodes small with it). By default the shared cap applies.
extern int64_t jpeg_max_pixels;

// Reads the JPEG in the file buffer into the loaded image and posts it, recentred when fit is
// non-zero. 0 on success, 999 when out of memory, other non-zero on failure; the reason for a
// failure other than memory, when there is one, is left in reader_refusal (formats/reader.h).
int load_jpg(int fit);
