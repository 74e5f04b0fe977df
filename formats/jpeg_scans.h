// How many scans a JPEG holds, and how many blocks the library walks for them, counted before the
// library decodes it.
#pragma once
#include <cstdint>

// The start-of-scan markers of the JPEG in data[0 .. size-1], counted as the library meets them
// when it reads the whole file: from the start-of-image marker at offset 0, marker segments are
// stepped over by their length fields (so an Exif thumbnail's own markers are not counted), the
// entropy-coded data after a scan header are searched for the next marker (0xFF 0x00 is a data
// byte, 0xFF 0xD0 .. 0xD7 a restart, further 0xFF bytes are fill), a scan header cut short by
// the end of the data is not counted, and the count ends at the end-of-image marker or the end
// of the data. The count stops as soon as it is above
// `stop_above`. Every read stays inside the data.
int64_t jpeg_scan_count(const unsigned char* data, int64_t size, int64_t stop_above);

// What each scan of a frame costs: the frame's components in order, each with its id and its
// cost in a scan of its own (alone) or of several (interleaved), as the library walks a
// component's own blocks in the first case, and the blocks it has in the MCUs that cover the
// picture in the second. Each id a scan header lists names the first component of the frame with
// that id not already named in the header; an id that names none costs nothing (the library
// refuses such a header).
struct JpegScanCosts {
  static constexpr int MOST_COMPONENTS = 10;  // the library's own limit
  int components = 0;
  int id[MOST_COMPONENTS];
  int64_t alone[MOST_COMPONENTS];
  int64_t interleaved[MOST_COMPONENTS];
};

// The costs of the scans of the frame whose header the library has read into `frame`: the
// blocks it walks for each, as it counts them, times `block_cost`.
struct jpeg_decompress_struct;
void jpeg_scan_costs(const jpeg_decompress_struct& frame, int64_t block_cost, JpegScanCosts& out);

struct JpegScanTally {
  int64_t scans = 0;  // counted as jpeg_scan_count counts them
  int64_t cost = 0;   // of those scans
};

// The scans of the JPEG in data[0 .. size-1], counted as jpeg_scan_count counts them, and what
// they cost. The count stops at the first scan that takes the scans above `stop_scans` (its cost
// not added) or the cost above `stop_cost` (its cost added).
JpegScanTally jpeg_scan_tally(const unsigned char* data, int64_t size, const JpegScanCosts& costs,
                              int64_t stop_scans, int64_t stop_cost);
