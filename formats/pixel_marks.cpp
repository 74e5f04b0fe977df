/*
 * Sizes, clears, fills and marks the bit store of PixelMarks, keeping each band's column OR, row
 * bits and summary words in step with the pixel rows. size lays one vector out as the pixel rows,
 * then the band `cols`, band `rows`, `used` and `stale` words. set and mark update every level at
 * once; put only flags in `stale` the words whose band summaries may still show marks, and settle
 * rebuilds just those through recount.
 */
#include "formats/pixel_marks.h"

#include <cstring>
#include <exception>

bool PixelMarks::size(int w, int h, bool (*refused)()) {
  width = height = words = groups = bands = 0;
  bits = cols = rows = used = stale = nullptr;
  // For a 100 x 130 screen: 2 words a row, 3 bands, 1 summary word a band, so 130*2 + 2*3*2 +
  // 2*3*1 = 278 words.
  const int64_t ww = (w + 63) / 64, nb = (h + 63) / 64, gg = (ww + 63) / 64;
  const int64_t n = h * ww + 2 * nb * ww + 2 * nb * gg;
  // The same word count reuses the block, which set(false) then clears.
  if ((int64_t)store.size() != n) {
    // The old block goes before the new one comes, and a vector grown from empty takes no more
    // than it is asked for.
    std::vector<uint64_t>().swap(store);
    // On refusal or failure every field is already zeroed and the store empty.
    if (refused()) return false;
    try {
      store.resize((size_t)n);
    } catch (const std::exception&) {  // bad_alloc, or length_error past what a vector can hold
      return false;
    }
  }
  width = w, height = h, words = (int)ww, groups = (int)gg, bands = (int)nb;
  bits = store.data();
  cols = bits + h * ww;
  rows = cols + nb * ww;
  used = rows + nb * ww;
  stale = used + nb * gg;
  set(false);
  return true;
}

void PixelMarks::release() {
  std::vector<uint64_t>().swap(store);
  width = height = words = groups = bands = 0;
  bits = cols = rows = used = stale = nullptr;
  forget_stale();
}

void PixelMarks::set(bool all) {
  forget_stale();
  // Clears `stale` too, which is why the stale range is forgotten first.
  memset(store.data(), 0, store.size() * sizeof(uint64_t));
  if (!all) return;
  // Bits past the right and bottom edges stay clear: a walk never reaches beyond the screen.
  for (int y = 0; y < height; y++)
    for (int i = 0; i < words; i++) bits[(int64_t)y * words + i] = bits_within(i, 0, width);
  for (int b = 0; b < bands; b++) {
    for (int i = 0; i < words; i++) {
      cols[(int64_t)b * words + i] = bits_within(i, 0, width);
      rows[(int64_t)b * words + i] = bits_within(b, 0, height);
    }
    for (int g = 0; g < groups; g++) used[(int64_t)b * groups + g] = bits_within(g, 0, words);
  }
}

void PixelMarks::mark(int y, int x0, int x1) {
  if (x0 < 0) x0 = 0;
  if (x1 > width) x1 = width;
  if (x0 >= x1 || y < 0 || y >= height) return;
  const int w0 = x0 / 64, w1 = (x1 - 1) / 64, b = y / 64;
  uint64_t* r = bits + (int64_t)y * words;
  uint64_t* bc = cols + (int64_t)b * words;
  uint64_t* br = rows + (int64_t)b * words;
  const uint64_t row_bit = uint64_t(1) << (y % 64);
  for (int i = w0; i <= w1; i++) {
    const uint64_t m = bits_within(i, x0, x1);
    r[i] |= m;
    bc[i] |= m;
    br[i] |= row_bit;
  }
  uint64_t* use = used + (int64_t)b * groups;
  // Columns 10 to 199 touch words 0 to 3, so bits 0 to 3 of summary word 0.
  for (int g = w0 / 64; g <= w1 / 64; g++) use[g] |= bits_within(g, w0, w1 + 1);
}

int64_t PixelMarks::recount(int b, int i) {
  uint64_t c = 0, r = 0;
  int64_t read = 0;
  uint64_t& br = rows[(int64_t)b * words + i];
  // Only the rows the band lists are read; a row whose word is now zero drops out of r.
  for (uint64_t todo = br; todo; todo &= todo - 1) {
    const uint64_t w = bits[(int64_t)(b * 64 + __builtin_ctzll(todo)) * words + i];
    read++;
    c |= w;
    if (w) r |= todo & -todo;
  }
  cols[(int64_t)b * words + i] = c;
  br = r;
  uint64_t& use = used[(int64_t)b * groups + i / 64];
  const uint64_t word_bit = uint64_t(1) << (i % 64);
  // A word left with no marks in any row loses its summary bit.
  use = r ? use | word_bit : use & ~word_bit;
  return read;
}

int64_t PixelMarks::settle() {
  int64_t read = 0;
  for (int b = stale_b0; b <= stale_b1; b++)
    for (int g = stale_g0; g <= stale_g1; g++) {
      uint64_t& s = stale[(int64_t)b * groups + g];
      read++;
      // Clears each stale bit as its word is recounted.
      for (; s; s &= s - 1) read += recount(b, g * 64 + __builtin_ctzll(s));
    }
  forget_stale();
  return read;
}
