/*
 * Assembles GIF bytes for tests. gif_file joins gif_head's header, screen descriptor and global
 * table with one gif_image per layer, then the trailer. LZW data arrives already packed:
 * pack_codes turns a list of codes into LSB-first bytes, tracking the code width the way a decoder
 * would, and lzw_run builds such a list for a run of one index.
 */
#include "support/gif_builder.h"

namespace {

// GIF stores 16-bit fields low byte first, and only the low 16 bits of v are kept.
void put_le16(Bytes& b, int v) { b.insert(b.end(), {(unsigned char)v, (unsigned char)(v >> 8)}); }

}  // namespace

Bytes gif_head(int sw, int sh, const Bytes& table) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  put_le16(b, sw);
  put_le16(b, sh);
  // size_bits ends as the smallest n whose 2^(n+1) entries cover the table. For 12 bytes (4
  // triples), n = 0 gives 6 < 12, so n becomes 1; then 12 is not < 12, and the field says 4
  // entries.
  int size_bits = 0;
  while ((size_t)(2 << size_bits) * 3 < table.size()) size_bits++;
  // The global-table flag 0x80 goes with the size in the low three bits, followed by background
  // index 0 and aspect 0. With no table the packed byte is 0.
  b.insert(b.end(), {(unsigned char)(table.empty() ? 0 : 0x80 | size_bits), 0, 0});
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

Bytes gif_image(const GifLayer& l) {
  Bytes b;
  // The packed byte holds disposal in bits 2 to 4 and the transparency flag in bit 0. The delay
  // follows, little endian, then the transparent index (0 when unused) and the block terminator.
  if (l.disposal >= 0)
    b.insert(b.end(), {'!', 0xF9, 4, (unsigned char)(l.disposal << 2 | (l.transparent >= 0)),
                       (unsigned char)l.delay, (unsigned char)(l.delay >> 8),
                       (unsigned char)(l.transparent >= 0 ? l.transparent : 0), 0});
  b.push_back(',');
  for (int v : {l.left, l.top, l.w, l.h}) put_le16(b, v);
  b.insert(b.end(), {(unsigned char)l.flags, (unsigned char)l.min_size});
  // Each sub-block holds at most 255 bytes behind its length byte, so 600 bytes give 255, 255, 90.
  // Empty data gives only the terminator.
  for (size_t i = 0; i < l.lzw.size(); i += 255) {
    size_t n = l.lzw.size() - i < 255 ? l.lzw.size() - i : 255;
    b.push_back((unsigned char)n);
    b.insert(b.end(), l.lzw.begin() + i, l.lzw.begin() + i + n);
  }
  b.push_back(0);
  return b;
}

Bytes gif_file(int sw, int sh, const Bytes& table, const std::vector<GifLayer>& layers,
               bool trailer) {
  Bytes b = gif_head(sw, sh, table);
  for (const GifLayer& l : layers) {
    Bytes image = gif_image(l);
    b.insert(b.end(), image.begin(), image.end());
  }
  if (trailer) b.push_back(';');
  return b;
}

Bytes pack_codes(const std::vector<int>& codes, int min_size, bool grow) {
  Bytes out;
  uint64_t acc = 0;
  // Clear is 1 << min_size and end is the code after it. With min_size 2 the first free code is 6
  // and the width starts at 3 bits.
  int bits = 0, size = min_size + 1, next = (1 << min_size) + 2;
  bool first = true;
  for (int c : codes) {
    // Each code is written at the width in force before it counts; acc never holds more than 7
    // leftover bits plus one 12-bit code.
    acc |= (uint64_t)c << bits;
    bits += size;
    while (bits >= 8) {
      out.push_back((unsigned char)acc);
      acc >>= 8;
      bits -= 8;
    }
    if (c == 1 << min_size) {
      size = min_size + 1;
      next = (1 << min_size) + 2;
      first = true;
      continue;
    }
    // The first code after a clear defines no entry, and each later code defines one. For min_size
    // 2, the third code brings next to 8 = 1 << 3, so the width becomes 4. At 4096 the table is
    // full and stops.
    if (!first && next < 4096 && grow) {
      next++;
      if (next >= 1 << size && size < 12) size++;
    }
    first = false;
  }
  // The last partial byte is padded with zero high bits.
  if (bits) out.push_back((unsigned char)acc);
  return out;
}

Bytes lzw_run(int64_t pixels, int index) {
  // Code c from 6 on stands for c - 4 copies of the index: the first string and each one defined
  // after it, one longer than the one before, up to the full table's last entry.
  std::vector<int> codes = {4};
  int next = 6;
  for (int64_t left = pixels; left > 0;) {
    if (codes.size() == 1) {
      codes.push_back(index);
      left--;
      continue;
    }
    // Once the table is full, next stays at 4096 and code 4095 repeats 4091 pixels each time.
    int64_t longest = (next < 4096 ? next : 4095) - 4;
    if (left >= longest) {
      codes.push_back(next < 4096 ? next++ : 4095);
      left -= longest;
    } else {
      // A shorter remainder uses the existing code of that length: 2 pixels give code 6. A single
      // pixel needs the literal index, because 5 is the end code.
      codes.push_back(left == 1 ? index : (int)left + 4);
      left = 0;
    }
  }
  codes.push_back(5);
  return pack_codes(codes, 2);
}
