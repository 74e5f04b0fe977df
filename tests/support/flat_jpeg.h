// JPEG files of any size up to the pixel cap, built byte by byte in a moment (pictures of one
// flat grey, or of one block repeated), turned into the progressions encoders write by the
// library's own transcoder, and given scans added by hand as a file built to keep a decoder busy
// has them; for the reader's tests and benchmarks.
#pragma once
#include <string>

#include "support/image_fixtures.h"

// A w x h picture of one flat grey (every sample decodes as 128) as a baseline JPEG of 1
// component, 3 (YCbCr) or 4 (CMYK), the first sampled `luma` x `luma` (2: as cameras sample
// colour pictures), the others 1 x 1: every block a zero DC difference and an end of block, a
// quarter of a byte a block.
Bytes flat_jpeg(int w, int h, int components, int luma = 1);

// A w x h grey picture of one block repeated whose 63 AC coefficients are all 2 (quantized by
// 1) as a baseline JPEG: the coefficients a progression then refines are all non-zero.
Bytes busy_jpeg(int w, int h);

// The same coefficients rewritten by jpegtran with the options given ("-progressive",
// "-progressive -arithmetic", "-scans <file>"); empty when jpegtran is missing or fails.
Bytes jpegtran(const Bytes& jpg, const std::string& options);

// The JPEG with n scans that hold no entropy-coded data added before its end-of-image marker,
// each refining AC coefficients 1 to 63 of component 1 (the first component of the files these
// builders and cjpeg make) by their last bit, and a Huffman table for them: the decoder reads
// each as data that ended at once, yet walks every block of the component for it, and an
// arithmetic decoder looks at every coefficient of each block.
Bytes with_empty_scans(const Bytes& jpg, int n);

// The JPEG with its last scan (header and data) repeated n more times before its end-of-image
// marker.
Bytes with_last_scan_repeated(const Bytes& jpg, int n);
