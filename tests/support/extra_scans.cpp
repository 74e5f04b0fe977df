#include "support/extra_scans.h"

#include <cstddef>
#include <cstdint>

namespace {

// The blocks of the first component of the frame whose segment body is sof (its length field
// excluded), or 0 when the body is too short.
int64_t first_component_blocks(const unsigned char* sof, size_t n) {
  if (n < 9) return 0;
  int64_t h = sof[1] << 8 | sof[2], w = sof[3] << 8 | sof[4];
  int comps = sof[5];
  if (n < 6 + 3 * (size_t)comps || comps < 1) return 0;
  int hmax = 1, vmax = 1;
  for (int c = 0; c < comps; c++) {
    int s = sof[6 + 3 * c + 1];
    hmax = s >> 4 > hmax ? s >> 4 : hmax;
    vmax = (s & 15) > vmax ? s & 15 : vmax;
  }
  int s = sof[7];
  int64_t cw = (w * (s >> 4) + hmax - 1) / hmax, ch = (h * (s & 15) + vmax - 1) / vmax;
  return ((cw + 7) / 8) * ((ch + 7) / 8);
}

}  // namespace

std::vector<unsigned char> with_extra_scans(const std::vector<unsigned char>& jpg, int n) {
  const size_t size = jpg.size();
  if (size < 4 || jpg[0] != 0xFF || jpg[1] != 0xD8 || jpg[size - 2] != 0xFF || jpg[size - 1] != 0xD9)
    return {};
  // The progressive frame header, among the segments before the first scan.
  int64_t blocks = 0;
  int id = 0;
  for (size_t p = 2; p + 4 <= size && jpg[p] == 0xFF && jpg[p + 1] != 0xDA;) {
    size_t len = (size_t)(jpg[p + 2] << 8 | jpg[p + 3]);
    if (jpg[p + 1] == 0xC2 && p + 2 + len <= size) {
      blocks = first_component_blocks(&jpg[p + 4], len - 2);
      id = jpg[p + 4 + 6];
    }
    p += 2 + len;
  }
  if (blocks == 0) return {};

  // One AC table of one code, "0", for EOB14: with its 14 bits all ones a run of 32767 blocks.
  const unsigned char dht[] = {0xFF, 0xC4, 0, 20, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0};
  std::vector<unsigned char> scan = {0xFF, 0xDA, 0, 8, 1, (unsigned char)id, 0x00, 1, 63, 0x00};
  uint32_t bits = 0;
  int have = 0;
  auto put = [&](uint32_t v, int count) {
    bits = bits << count | v;
    for (have += count; have >= 8; have -= 8) {
      unsigned char b = (unsigned char)(bits >> (have - 8));
      scan.push_back(b);
      if (b == 0xFF) scan.push_back(0);  // a stuffed zero: 0xFF 0x00 is a data byte
    }
    bits &= (1u << have) - 1;
  };
  for (int64_t left = blocks; left > 0; left -= 32767) put(0x3FFF, 15);  // "0", then 14 ones
  if (have) put((1u << (8 - have)) - 1, 8 - have);  // padded with ones

  std::vector<unsigned char> out(jpg.begin(), jpg.end() - 2);
  out.insert(out.end(), dht, dht + sizeof dht);
  for (int i = 0; i < n; i++) out.insert(out.end(), scan.begin(), scan.end());
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}
