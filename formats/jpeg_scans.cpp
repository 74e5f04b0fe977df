#include "formats/jpeg_scans.h"

#include <cstring>

namespace {

enum { SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, RST0 = 0xD0, RST7 = 0xD7, TEM = 0x01 };

}  // namespace

int64_t jpeg_scan_count(const unsigned char* d, int64_t size, int64_t stop_above) {
  int64_t scans = 0;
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
    if (m == SOS && p + 2 + length <= size && ++scans > stop_above) break;
    // A length below 2 moves past the length field only, as the library's skip does.
    p += 2 + (length < 2 ? 2 : length);
  }
  return scans;
}
