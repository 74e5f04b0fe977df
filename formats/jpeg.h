// The JPEG reader and its process-wide state.
#pragma once
#include <csetjmp>
#include <cstdint>

// The recovery point of fatal JPEG library errors. The reader sets it before it creates its
// decompressor (the JPEG export before it creates its compressor); their fatal-error routines
// long-jump to it with the value 1. Only one JPEG operation may be in progress at a time.
extern jmp_buf env;

// 1 while load_jpg or the JPEG export runs. The reader lets the toolkit handle events at five
// points of a load; an event handler that would open another file or start another JPEG
// operation then must not, as the file buffer, the loaded image and `env` are still in use.
// load_jpg and the export refuse to run meanwhile.
extern int jpeg_busy;

// More scans than any encoder writes (a few dozen at most): a file with more is refused. A
// progressive file's scans are all read before its first row, each over the whole picture, so
// thousands of tiny scans would hold the window for minutes.
constexpr int JPEG_MAX_SCANS = 500;

// Test hook: when 0, a file's scans are not counted before it is decoded, and the library's own
// count, while it decodes, is what refuses a file with too many.
extern int jpeg_count_scans_first;

// Test hook: pictures of more pixels than this are refused as too large before anything is
// allocated (fuzzing keeps decodes small with it). By default the shared cap applies.
extern int64_t jpeg_max_pixels;

// Reads the JPEG in the file buffer into the loaded image and posts it, recentred when fit is
// non-zero. 0 on success, 999 when out of memory, other non-zero on failure; the reason for a
// failure other than memory, when there is one, is left in reader_refusal (formats/reader.h).
int load_jpg(int fit);
