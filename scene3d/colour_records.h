// The masks of a molecule file's colour records, matched against the columns 7-30 of its atoms:
// "#" in a mask matches any character, and the first mask that matches applies. Each atom is
// matched through an index of the masks that accept each character in each column, so that it
// costs a few words of 64 masks a column rather than a comparison with every mask.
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

  int size() const { return kept_; }

 private:
  // One block for each 64 masks kept: for each column and each character, a word whose bit b is
  // set when mask b of the block accepts that character in that column.
  static constexpr int kBlockWords = kMaskColumns * 256;
  std::vector<uint64_t> accept_;
  int kept_ = 0;
};

}  // namespace scene3d
