// Which pixels of a screen may hold anything but the empty screen: one bit a pixel, each row in
// whole 64-bit words, and beside each row one bit for each of its words that is not zero. A walk
// over part of a row visits only the words that hold marks, so work that keeps to marked pixels
// costs what was marked there, however the marks lie along the row (both ends of a row, say,
// and nothing between). The GIF frame loader keeps one for its screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The bits of 64-bit word i of a bit row that stand for positions lo to hi - 1 (some, none or all).
inline uint64_t bits_within(int64_t i, int64_t lo, int64_t hi) {
  const int64_t first = i * 64;
  if (hi <= first || lo >= first + 64) return 0;
  uint64_t m = ~uint64_t(0);
  if (lo > first) m <<= lo - first;
  if (hi < first + 64) m &= ~uint64_t(0) >> (first + 64 - hi);
  return m;
}

// Calls run(a, b) for each run of set bits of word m, positions a to b - 1 counted from `base`,
// in order.
template <typename Run>
void each_run(uint64_t m, int64_t base, Run run) {
  while (m) {
    const int a = __builtin_ctzll(m);
    const uint64_t gaps = ~m >> a;  // its lowest zero ends the run that starts at a
    const int n = gaps ? __builtin_ctzll(gaps) : 64 - a;
    run(base + a, base + a + n);
    m = a + n >= 64 ? 0 : m & (~uint64_t(0) << (a + n));
  }
}

struct PixelMarks {
  std::vector<uint64_t> bits;  // row y: `words` words from y * words; bit x % 64 of word x / 64
  std::vector<uint64_t> used;  // row y: `groups` words from y * groups; bit i: word i not zero
  int width = 0, height = 0, words = 0, groups = 0;
  int top = 0, bottom = 0;  // rows outside top to bottom - 1 hold no marks

  // Sized for a w x h screen (sides positive, at most 65535), nothing marked. False when memory ran
  // out (through the caller's allocation hook `room`, given the vector and the words it needs);
  // then nothing is marked and the marks must be sized again before use.
  template <typename Room>
  bool size(int w, int h, Room room) {
    width = height = words = groups = 0;
    bits.clear();
    used.clear();
    const int ww = (w + 63) / 64, gg = (ww + 63) / 64;
    if (!room(bits, (int64_t)h * ww) || !room(used, (int64_t)h * gg)) return false;
    width = w, height = h, words = ww, groups = gg;
    bits.resize((size_t)h * ww);
    used.resize((size_t)h * gg);
    set(false);
    return true;
  }
  // Gives the memory back.
  void release();
  // Nothing marked, or every pixel (after an edit of the screen).
  void set(bool all);
  // Marks columns x0 to x1 - 1 of row y.
  void mark(int y, int x0, int x1);
  // The words of row y.
  const uint64_t* row(int y) const { return bits.data() + (int64_t)y * words; }
  // Sets word i of row y to m.
  void put(int y, int i, uint64_t m) {
    bits[(int64_t)y * words + i] = m;
    uint64_t& u = used[(int64_t)y * groups + i / 64];
    const uint64_t bit = uint64_t(1) << (i % 64);
    u = m ? u | bit : u & ~bit;
    if (m) take_in(y);
  }
  // Narrows top to bottom to the rows that hold marks, after marks went.
  void trim();

  // Calls run(a, b) for each run of marked columns a to b - 1 within x0 to x1 - 1 of row y, left to
  // right, runs that meet across words joined; with `unmark`, the marks of those columns go.
  template <typename Run>
  void runs(int y, int x0, int x1, bool unmark, Run run) {
    if (x0 < 0) x0 = 0;
    if (x1 > width) x1 = width;
    if (x0 >= x1 || y < top || y >= bottom) return;
    const int w0 = x0 / 64, w1 = (x1 - 1) / 64;
    const uint64_t* r = row(y);
    const uint64_t* u = used.data() + (int64_t)y * groups;
    int64_t a = 0, b = 0;  // the run waiting to be passed on, none when a == b
    for (int g = w0 / 64; g <= w1 / 64; g++) {
      for (uint64_t todo = u[g] & bits_within(g, w0, w1 + 1); todo; todo &= todo - 1) {
        const int i = g * 64 + __builtin_ctzll(todo);
        const uint64_t m = r[i] & bits_within(i, x0, x1);
        if (!m) continue;
        each_run(m, (int64_t)i * 64, [&](int64_t s, int64_t e) {
          if (s == b && a < b) {
            b = e;
            return;
          }
          if (a < b) run((int)a, (int)b);
          a = s, b = e;
        });
        if (unmark) put(y, i, r[i] & ~m);
      }
    }
    if (a < b) run((int)a, (int)b);
  }

 private:
  void take_in(int y) {
    if (top >= bottom) top = y, bottom = y + 1;
    if (y < top) top = y;
    if (y >= bottom) bottom = y + 1;
  }
};
