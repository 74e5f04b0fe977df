#include "scene3d/colour_records.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace scene3d {

int64_t colour_record_comparisons = 0;

void ColourMasks::widen() {
  const int room = words_ ? 2 * words_ : 1;
  std::vector<uint64_t> wider((size_t)kRows * room, 0);
  if (words_)
    for (size_t row = 0; row < (size_t)kRows; row++)
      std::copy_n(accept_.data() + row * words_, words_, wider.data() + row * room);
  accept_.swap(wider);
  words_ = room;
  if (words_accepting_.empty()) words_accepting_.assign(kRows, 0);
}

bool ColourMasks::add(const char* mask) {
  // A mask matches everything another does exactly when it matches that mask read as text, a "#"
  // there being a character that only "#" matches.
  if (first_match(mask) >= 0) return false;
  const int w = kept_ / 64;
  if (w == words_) widen();
  const uint64_t bit = (uint64_t)1 << (kept_ % 64);
  for (int c = 0; c < kMaskColumns; c++) {
    const int from = mask[c] == '#' ? 0 : (unsigned char)mask[c];
    const int to = mask[c] == '#' ? 255 : from;
    for (int row = c * 256 + from; row <= c * 256 + to; row++) {
      uint64_t& word = accept_[(size_t)row * words_ + w];
      if (!word) words_accepting_[row]++;
      word |= bit;
    }
  }
  kept_++;
  return true;
}

int ColourMasks::first_match(const char* text) const {
  if (kept_ == 0) return -1;
  // The column whose character the fewest words accept goes first, as each other word then
  // costs one comparison: masks that all differ from the line in one same place (its residue,
  // say) are passed over at once.
  int row[kMaskColumns], fewest = 0;
  for (int c = 0; c < kMaskColumns; c++) {
    row[c] = c * 256 + (unsigned char)text[c];
    if (words_accepting_[row[c]] < words_accepting_[row[fewest]]) fewest = c;
  }
  if (words_accepting_[row[fewest]] == 0) return -1;
  std::swap(row[0], row[fewest]);
  const uint64_t* from[kMaskColumns];
  for (int c = 0; c < kMaskColumns; c++) from[c] = accept_.data() + (size_t)row[c] * words_;
  const int words = (kept_ + 63) / 64;
  for (int w = 0; w < words; w++) {
    uint64_t both = ~(uint64_t)0;
    int c = 0;
    // Bits past the kept masks are clear in every word, so they never survive the columns.
    while (c < kMaskColumns && both) both &= from[c++][w];
    colour_record_comparisons += c;
    if (both) return w * 64 + __builtin_ctzll(both);
  }
  return -1;
}

}  // namespace scene3d
