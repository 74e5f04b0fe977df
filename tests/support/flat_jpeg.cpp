#include "support/flat_jpeg.h"

#include <cstdint>

namespace {

void put16(Bytes& b, int v) {
  b.push_back((unsigned char)(v >> 8));
  b.push_back((unsigned char)v);
}

// Entropy-coded bits, most significant first, with a zero stuffed after every 0xFF byte.
struct BitWriter {
  Bytes& out;
  uint32_t bits = 0;
  int have = 0;
  void put(uint32_t v, int count) {
    bits = bits << count | v;
    for (have += count; have >= 8; have -= 8) {
      unsigned char b = (unsigned char)(bits >> (have - 8));
      out.push_back(b);
      if (b == 0xFF) out.push_back(0);
    }
    bits &= (1u << have) - 1;
  }
  // The last byte padded with ones.
  void flush() {
    if (have) put((1u << (8 - have)) - 1, 8 - have);
  }
};

// A Huffman table of one code, "0", for one symbol.
void one_code_table(Bytes& b, int class_and_id, unsigned char symbol) {
  b.insert(b.end(), {0xFF, 0xC4, 0, 20, (unsigned char)class_and_id, 1});
  b.insert(b.end(), 15, 0);
  b.push_back(symbol);
}

// SOI, a quantization table of ones, the baseline frame header (component 1 sampled `luma`,
// others 1 x 1), a DC table whose one code is a zero difference, an AC table whose one code is
// `ac_symbol`, and the header of one scan over every component.
Bytes baseline_head(int w, int h, int components, int luma, unsigned char ac_symbol) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
  b.insert(b.end(), 64, 1);
  b.insert(b.end(), {0xFF, 0xC0});
  put16(b, 8 + 3 * components);
  b.push_back(8);
  put16(b, h);
  put16(b, w);
  b.push_back((unsigned char)components);
  for (int c = 0; c < components; c++)
    b.insert(b.end(), {(unsigned char)(c + 1), (unsigned char)(c ? 0x11 : luma), 0});
  one_code_table(b, 0x00, 0);
  one_code_table(b, 0x10, ac_symbol);
  b.insert(b.end(), {0xFF, 0xDA});
  put16(b, 6 + 2 * components);
  b.push_back((unsigned char)components);
  for (int c = 0; c < components; c++) b.insert(b.end(), {(unsigned char)(c + 1), 0});
  b.insert(b.end(), {0, 63, 0});
  return b;
}

}  // namespace

Bytes flat_jpeg(int w, int h, int components, int luma) {
  Bytes b = baseline_head(w, h, components, luma << 4 | luma, 0x00);  // the AC code: end of block
  // The blocks of the scan: in an MCU, luma x luma blocks of the first component and one of each
  // other when interleaved.
  const int side = 8 * (components == 1 ? 1 : luma);
  const int64_t blocks = (int64_t)((w + side - 1) / side) * ((h + side - 1) / side) *
                         (components == 1 ? 1 : luma * luma + components - 1);
  // Two zero bits a block: whole bytes of zeros, and the rest padded with ones.
  b.insert(b.end(), (size_t)(2 * blocks / 8), 0);
  if (2 * blocks % 8) b.push_back((unsigned char)((1 << (8 - 2 * blocks % 8)) - 1));
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

Bytes busy_jpeg(int w, int h) {
  Bytes b = baseline_head(w, h, 1, 0x11, 0x02);  // the AC code: no run, a 2-bit value
  BitWriter bits{b};
  for (int64_t i = (int64_t)((w + 7) / 8) * ((h + 7) / 8); i > 0; i--) {
    bits.put(0, 1);
    for (int k = 1; k < 64; k++) bits.put(0x2, 3);  // "0", then 2 as the bits "10"
  }
  bits.flush();
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

Bytes jpegtran(const Bytes& jpg, const std::string& options) {
  if (!have_tool("jpegtran")) return {};
  const std::string in = fixture("jpegtran_in.jpg"), out = fixture("jpegtran_out.jpg");
  write_file(in, jpg);
  if (sh("jpegtran " + options + " -outfile " + out + " " + in) != 0) return {};
  return read_file(out);
}

Bytes with_empty_scans(const Bytes& jpg, int n) {
  const size_t size = jpg.size();
  if (size < 4 || jpg[size - 2] != 0xFF || jpg[size - 1] != 0xD9) return {};
  Bytes out(jpg.begin(), jpg.end() - 2);
  // The AC table: one code, "0", for EOB14 (what the decoder meets when the data end at once).
  one_code_table(out, 0x10, 0xE0);
  for (int i = 0; i < n; i++) out.insert(out.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 1, 63, 0x10});
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

Bytes with_last_scan_repeated(const Bytes& jpg, int n) {
  const size_t size = jpg.size();
  if (size < 4 || jpg[size - 2] != 0xFF || jpg[size - 1] != 0xD9) return {};
  // The last scan header: 0xFF 0xDA can only be a marker (a data byte 0xFF is followed by 0).
  size_t last = 0;
  for (size_t i = 0; i + 1 < size; i++)
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xDA) last = i;
  if (last == 0) return {};
  Bytes out(jpg.begin(), jpg.end() - 2);
  for (int i = 0; i < n; i++) out.insert(out.end(), jpg.begin() + (long)last, jpg.end() - 2);
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}
