#include "formats/jpeg_scans.h"

#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

enum { SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, RST0 = 0xD0, RST7 = 0xD7, TEM = 0x01 };

// The cost of the scan whose header (marker included) is h[0 .. n-1]: its component count at
// offset 4, then the components' ids, two bytes apart. Ids the header is too short to hold count
// nothing (the library refuses such a header).
int64_t scan_cost(const unsigned char* h, int64_t n, const JpegScanCosts& costs) {
  if (n < 5) return 0;
  const int listed = h[4];
  bool named[JpegScanCosts::MOST_COMPONENTS] = {};
  int64_t cost = 0;
  for (int i = 0; i < listed && 5 + 2 * i < n; i++)
    for (int c = 0; c < costs.components; c++)
      if (costs.id[c] == h[5 + 2 * i] && !named[c]) {
        named[c] = true;
        cost += listed == 1 ? costs.alone[c] : costs.interleaved[c];
        break;
      }
  return cost;
}

}  // namespace

void jpeg_scan_costs(const jpeg_decompress_struct& c, int64_t block_cost, JpegScanCosts& out) {
  // The MCUs of a scan of several components cover the picture; a component's own blocks, its
  // part of it.
  const int64_t mcu_w = 8 * c.max_h_samp_factor, mcu_h = 8 * c.max_v_samp_factor;
  const int64_t mcus = (c.image_width + mcu_w - 1) / mcu_w * ((c.image_height + mcu_h - 1) / mcu_h);
  const int most = JpegScanCosts::MOST_COMPONENTS;
  out.components = c.num_components < most ? c.num_components : most;
  for (int i = 0; i < out.components; i++) {
    const jpeg_component_info& k = c.comp_info[i];
    out.id[i] = k.component_id;
    out.alone[i] = block_cost * k.width_in_blocks * k.height_in_blocks;
    out.interleaved[i] = block_cost * mcus * k.h_samp_factor * k.v_samp_factor;
  }
}

JpegScanTally jpeg_scan_tally(const unsigned char* d, int64_t size, const JpegScanCosts& costs,
                              int64_t stop_scans, int64_t stop_cost) {
  JpegScanTally tally;
  int64_t p = 2;
  while (p < size) {
    // The next marker: the library passes over anything else between segments, with a warning.
    if (d[p] != 0xFF) {
      const void* ff = memchr(d + p, 0xFF, (size_t)(size - p));
      if (!ff) break;
      p = (const unsigned char*)ff - d;
    }
    while (p + 1 < size && d[p + 1] == 0xFF) p++;
    if (p + 1 >= size) break;
    int m = d[p + 1];
    // Stuffed zeros and restarts lie inside the entropy-coded data; TEM has no length either.
    if (m == 0 || (m >= RST0 && m <= RST7) || m == TEM) {
      p += 2;
      continue;
    }
    // The library stops at the end of the image, and takes a second start of image for an error.
    if (m == EOI || m == SOI) break;
    if (p + 4 > size) break;
    int64_t length = d[p + 2] << 8 | d[p + 3];
    // A scan header cut short by the end of the data is no scan the library decodes.
    if (m == SOS && p + 2 + length <= size) {
      if (++tally.scans > stop_scans) break;
      tally.cost += scan_cost(d + p, 2 + length, costs);
      if (tally.cost > stop_cost) break;
    }
    // A length below 2 moves past the length field only, as the library's skip does.
    p += 2 + (length < 2 ? 2 : length);
  }
  return tally;
}

int64_t jpeg_scan_count(const unsigned char* d, int64_t size, int64_t stop_above) {
  static const JpegScanCosts free_scans = {};
  return jpeg_scan_tally(d, size, free_scans, stop_above, 0).scans;
}
