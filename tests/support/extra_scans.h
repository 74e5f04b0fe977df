// Progressive JPEG files with scans added by hand, as a file built to keep a decoder busy has
// them, for the reader's tests and benchmarks.
#pragma once
#include <vector>

// The same progressive JPEG (ending in its end-of-image marker) with n more scans of its first
// component before that marker: each covers AC coefficients 1 to 63 with nothing but
// end-of-band runs, so it is valid and changes no coefficient, yet the decoder walks every block
// of the component once for it. The file's scans must leave those coefficients at full
// precision (as cjpeg -progressive does). Empty when the file is not such a JPEG.
std::vector<unsigned char> with_extra_scans(const std::vector<unsigned char>& jpg, int n);
