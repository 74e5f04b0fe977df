#include "scene3d/colour_records.h"

#include <cstddef>

namespace scene3d {

int64_t colour_record_comparisons = 0;

bool ColourMasks::add(const char* mask) {
  // A mask matches everything another does exactly when it matches that mask read as text, a "#"
  // there being a character that only "#" matches.
  if (first_match(mask) >= 0) return false;
  if (kept_ % 64 == 0) accept_.resize(accept_.size() + kBlockWords, 0);
  uint64_t* block = accept_.data() + (size_t)(kept_ / 64) * kBlockWords;
  const uint64_t bit = (uint64_t)1 << (kept_ % 64);
  for (int c = 0; c < kMaskColumns; c++) {
    uint64_t* column = block + c * 256;
    if (mask[c] == '#') {
      for (int ch = 0; ch < 256; ch++) column[ch] |= bit;
    } else {
      column[(unsigned char)mask[c]] |= bit;
    }
  }
  kept_++;
  return true;
}

int ColourMasks::first_match(const char* text) const {
  const int blocks = (kept_ + 63) / 64;
  for (int b = 0; b < blocks; b++) {
    const uint64_t* block = accept_.data() + (size_t)b * kBlockWords;
    uint64_t both = ~(uint64_t)0;
    int c = 0;
    // Bits past the kept masks are clear in every word, so they never survive the columns.
    while (c < kMaskColumns && both) {
      both &= block[c * 256 + (unsigned char)text[c]];
      c++;
    }
    colour_record_comparisons += c;
    if (both) return b * 64 + __builtin_ctzll(both);
  }
  return -1;
}

}  // namespace scene3d
