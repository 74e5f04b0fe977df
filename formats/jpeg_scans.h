// How many scans a JPEG holds, counted before the library decodes it.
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
