// Which pixels of a screen may hold anything but the empty screen: one bit a pixel, each row in
// whole 64-bit words, and a second level over bands of 64 rows. For each word of a row, a band
// keeps the OR of its 64 rows' words there (the columns marked in any of its rows) and the rows
// whose word there is not zero, and one summary bit for each word where it holds any mark.
// A walk over a rectangle reads, for each band it spans, one summary word for 4096 columns and
// the two words of each word the band holds marks in: marks of that word beside the rectangle's
// columns (a column at the left edge, the rectangle from column 1 on) or above or below its rows
// (in the bands at its top and bottom edges) end the walk there. It reads a band's rows only at
// the words where the band holds marks inside the rectangle. So work that keeps to marked pixels
// costs the bands of the rectangle and what was marked inside it, whatever the shape of the
// marks, never the rectangle's rows. The GIF frame loader keeps one for its screen.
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
  // Sides are at most 65535: a row is at most 1,024 words, a band's summary at most 16.
  static constexpr int MAX_GROUPS = 16;
  int width = 0, height = 0;
  int words = 0;   // of a row
  int groups = 0;  // of a band's summary: one bit for each word of a row
  int bands = 0;

  // Sized for a w x h screen (sides positive, at most 65535), nothing marked, in one block of
  // exactly the words it needs. False when memory ran out, or when `refused` (asked before
  // allocating) says so; then nothing is marked and the marks must be sized again before use.
  bool size(int w, int h, bool (*refused)());
  // Gives the memory back.
  void release();
  // Nothing marked, or every pixel (after an edit of the screen).
  void set(bool all);
  // Marks columns x0 to x1 - 1 of row y.
  void mark(int y, int x0, int x1);
  // The words of row y.
  const uint64_t* row(int y) const { return bits + (int64_t)y * words; }
  // Sets word i of row y to m. Where marks go, the band's summary of the word may still show
  // them until settle().
  void put(int y, int i, uint64_t m) {
    uint64_t& w = bits[(int64_t)y * words + i];
    const int b = y / 64;
    const uint64_t word_bit = uint64_t(1) << (i % 64);
    if (w & ~m) {
      stale[(int64_t)b * groups + i / 64] |= word_bit;
      if (stale_b0 > b) stale_b0 = b;
      if (stale_b1 < b) stale_b1 = b;
      if (stale_g0 > i / 64) stale_g0 = i / 64;
      if (stale_g1 < i / 64) stale_g1 = i / 64;
    }
    w = m;
    if (!m) return;
    cols[(int64_t)b * words + i] |= m;
    rows[(int64_t)b * words + i] |= uint64_t(1) << (y % 64);
    used[(int64_t)b * groups + i / 64] |= word_bit;
  }
  // Brings the bands' summaries of the words put since back to what their rows hold. Returns the
  // words of marks it read: those of the bands and summary words where the puts were.
  int64_t settle();

  // Calls run(y, a, b) for each run of marked columns a to b - 1 within columns x0 to x1 - 1 of
  // rows y0 to y1 - 1: rows top to bottom, each left to right, runs that meet across words
  // joined. With `unmark`, the marks of those pixels go. Returns the words of marks it read, of
  // the bands and of the rows.
  template <typename Run>
  int64_t runs(int x0, int y0, int x1, int y1, bool unmark, Run run) {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > width) x1 = width;
    if (y1 > height) y1 = height;
    if (x0 >= x1 || y0 >= y1) return 0;
    const int w0 = x0 / 64, w1 = (x1 - 1) / 64, g0 = w0 / 64, g1 = w1 / 64;
    int64_t read = 0;
    for (int b = y0 / 64; b <= (y1 - 1) / 64; b++) {
      const uint64_t in_rows = bits_within(b, y0, y1);
      const uint64_t* use = used + (int64_t)b * groups;
      const uint64_t* bc = cols + (int64_t)b * words;
      const uint64_t* br = rows + (int64_t)b * words;
      uint64_t pick[MAX_GROUPS];  // the words where the band holds marks inside the rectangle
      uint64_t cut[MAX_GROUPS];   // those of them whose marks went
      uint64_t reach = 0;         // the rows of the band that hold them
      for (int g = g0; g <= g1; g++) {
        pick[g] = cut[g] = 0;
        read++;
        for (uint64_t todo = use[g] & bits_within(g, w0, w1 + 1); todo; todo &= todo - 1) {
          const int i = g * 64 + __builtin_ctzll(todo);
          read++;
          const uint64_t in = br[i] & in_rows;
          if (in && (bc[i] & bits_within(i, x0, x1))) {
            pick[g] |= todo & -todo;
            reach |= in;
          }
        }
      }
      for (uint64_t todo = reach; todo; todo &= todo - 1) {
        const int y = b * 64 + __builtin_ctzll(todo);
        uint64_t* r = bits + (int64_t)y * words;
        int64_t a = 0, e = 0;  // the run waiting to be passed on, none when a == e
        for (int g = g0; g <= g1; g++)
          for (uint64_t p = pick[g]; p; p &= p - 1) {
            const int i = g * 64 + __builtin_ctzll(p);
            read++;
            const uint64_t m = r[i] & bits_within(i, x0, x1);
            if (!m) continue;
            each_run(m, (int64_t)i * 64, [&](int64_t s, int64_t t) {
              if (s == e && a < e) {
                e = t;
                return;
              }
              if (a < e) run(y, (int)a, (int)e);
              a = s, e = t;
            });
            if (unmark) {
              r[i] &= ~m;
              cut[g] |= p & -p;
            }
          }
        if (a < e) run(y, (int)a, (int)e);
      }
      if (!unmark || !reach) continue;
      for (int g = g0; g <= g1; g++)
        for (uint64_t p = cut[g]; p; p &= p - 1) read += recount(b, g * 64 + __builtin_ctzll(p));
    }
    return read;
  }

 private:
  std::vector<uint64_t> store;  // the words below, one after another
  uint64_t* bits = nullptr;     // row y: `words` words from y * words; bit x % 64 of word x / 64
  // Band b (rows 64 b to 64 b + 63), for word i of its rows: at b * words + i, in `cols` the OR
  // of the band's words there, in `rows` bit y % 64 for each row y whose word there is not zero.
  uint64_t* cols = nullptr;
  uint64_t* rows = nullptr;
  // Band b: `groups` words from b * groups; in `used` bit i % 64 of word i / 64 when the band
  // holds marks in word i of its rows, in `stale` when put() took marks from that word.
  uint64_t* used = nullptr;
  uint64_t* stale = nullptr;
  // The bands and summary words that hold all of `stale`'s bits (none when stale_b0 > stale_b1).
  int stale_b0 = 1 << 30, stale_b1 = -1, stale_g0 = 1 << 30, stale_g1 = -1;
  void forget_stale() { stale_b0 = stale_g0 = 1 << 30, stale_b1 = stale_g1 = -1; }

  // Makes band b's summary of word i what its rows hold (those rows its `rows` shows, as a word
  // that is not zero has its bit there). Returns the words of marks it read.
  int64_t recount(int b, int i);
};
