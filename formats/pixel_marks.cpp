#include "formats/pixel_marks.h"

#include <cstring>

void PixelMarks::release() {
  std::vector<uint64_t>().swap(bits);
  std::vector<uint64_t>().swap(used);
  width = height = words = groups = 0;
}

void PixelMarks::set(bool all) {
  top = 0;
  bottom = all ? height : 0;
  if (!all) {
    memset(bits.data(), 0, bits.size() * sizeof(uint64_t));
    memset(used.data(), 0, used.size() * sizeof(uint64_t));
    return;
  }
  // Bits past the right edge stay clear: a walk along the row never reaches beyond the screen.
  for (int y = 0; y < height; y++) {
    uint64_t* r = bits.data() + (int64_t)y * words;
    for (int i = 0; i < words; i++) r[i] = bits_within(i, 0, width);
    uint64_t* u = used.data() + (int64_t)y * groups;
    for (int g = 0; g < groups; g++) u[g] = bits_within(g, 0, words);
  }
}

void PixelMarks::mark(int y, int x0, int x1) {
  if (x0 < 0) x0 = 0;
  if (x1 > width) x1 = width;
  if (x0 >= x1 || y < 0 || y >= height) return;
  const int w0 = x0 / 64, w1 = (x1 - 1) / 64;
  uint64_t* r = bits.data() + (int64_t)y * words;
  for (int i = w0; i <= w1; i++) r[i] |= bits_within(i, x0, x1);
  uint64_t* u = used.data() + (int64_t)y * groups;
  for (int g = w0 / 64; g <= w1 / 64; g++) u[g] |= bits_within(g, w0, w1 + 1);
  take_in(y);
}

void PixelMarks::trim() {
  auto empty = [&](int y) {
    const uint64_t* u = used.data() + (int64_t)y * groups;
    for (int g = 0; g < groups; g++)
      if (u[g]) return false;
    return true;
  };
  while (top < bottom && empty(top)) top++;
  while (bottom > top && empty(bottom - 1)) bottom--;
}
