// The masks of a molecule file's colour records, matched against the columns 7-30 of its atoms:
// "#" in a mask matches any character, and the first mask that matches applies. Each atom is
// matched through an index of the masks that accept each character in each column, so that it
// costs at most one comparison for each column and each 64 masks, mostly far fewer, rather than
// one with every mask.
#pragma once
#include <cstdint>
#include <vector>

namespace scene3d {

// Columns 7-30: the characters a mask holds and an atom is matched on.
constexpr int kMaskColumns = 24;

// The comparisons the matching has made since the program started, each one character of a line
// with one column of up to 64 masks: what a test counts to see that matching does not grow with
// every record.
extern int64_t colour_record_comparisons;

class ColourMasks {
 public:
  // Keeps `mask` (kMaskColumns characters) after those kept before it, unless one of those
  // matches everything it matches (the same mask, or one with "#" wherever the two differ): that
  // one, or one before it, is always the first to match, so the new mask never can be. True when
  // kept.
  bool add(const char* mask);

  // The place among the kept masks of the first that matches `text` (kMaskColumns characters,
  // any bytes), or -1.
  int first_match(const char* text) const;

 private:
  // For each column and each character a row of words: bit b of word w is set when mask
  // 64 w + b accepts that character in that column. A row has room for `words_` words, doubled as
  // masks are kept, so that the rows a line reads lie each in one place (3 MiB for 4,096 masks).
  static constexpr int kRows = kMaskColumns * 256;
  std::vector<uint64_t> accept_;
  int words_ = 0;
  // For each row, the words of it that are not zero.
  std::vector<int> words_accepting_;
  int kept_ = 0;

  void widen();
};

}  // namespace scene3d
