// GIF decoder and frame loader. One pass over the blocks of the file (skipping the image data)
// indexes every image with the Graphic Control Extension that precedes it; decoding an image
// then reads just its own data. Frames are placed on the logical screen and clipped to it;
// stepping forward disposes of the previous frame as the file asks before drawing the next one,
// keeping to the pixels that frames have drawn on; any other step composes the frames before the
// one asked for again from the empty screen, as the steps forward would have.
// The loader decodes only the rows of a frame that reach the screen, never more than the frame's
// data can give, and converts them straight into the loaded image.
#include "formats/gif.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "formats/byte_readers.h"
#include "formats/byte_table.h"
#include "formats/pixel_marks.h"
#include "formats/reader.h"
#include "view/canvas.h"

unsigned char* gif_frame = nullptr;
int gif_images_decoded = 0;
int gif_fail_alloc_at = 0;
int64_t gif_largest_frame_block = 0;
int64_t gif_disposal_pixels = 0;
int64_t gif_disposal_words = 0;

namespace {

// Every allocation of the reader asks here first: true when this one is to fail (the test hook
// counts down to it).
bool alloc_refused() { return gif_fail_alloc_at > 0 && --gif_fail_alloc_at == 0; }

// A block for one frame's decode: its data, its indices, its pixels or a disposal copy. Null when
// memory ran out; `zeroed` gives a block of zeros.
void* frame_block(uint64_t bytes, bool zeroed = false) {
  if ((int64_t)bytes > gif_largest_frame_block) gif_largest_frame_block = (int64_t)bytes;
  if (alloc_refused() || bytes > SIZE_MAX / 2) return nullptr;
  size_t n = bytes ? (size_t)bytes : 1;
  return zeroed ? calloc(n, 1) : malloc(n);
}

// Working storage that every frame refills. Kept between frames of ordinary size; a large frame's
// is given back after it, rather than held for the rest of the run.
struct Scratch {
  static constexpr uint64_t KEEP = uint64_t(1) << 24;
  void* p = nullptr;
  uint64_t room = 0;
  // Room for `bytes` (contents not kept). False when memory ran out; then there is no block.
  bool fit(uint64_t bytes) {
    if (p && bytes <= room) return true;
    release();
    p = frame_block(bytes);
    room = p ? bytes : 0;
    return p != nullptr;
  }
  void release() {
    free(p);
    p = nullptr;
    room = 0;
  }
  void trim() {
    if (room > KEEP) release();
  }
};

Scratch lzw_data;    // the current image's LZW data, its sub-blocks joined
Scratch index_data;  // its colour indices, in the order of the data

// Gives back large scratch blocks when the decode that needed them is done, whichever way it ends.
struct TrimAfterDecode {
  ~TrimAfterDecode() {
    lzw_data.trim();
    index_data.trim();
  }
};

// Room in v for `more` items, grown through the reader's allocation hook. False when memory ran
// out (v is unchanged).
template <typename T>
bool room_for(std::vector<T>& v, size_t more) {
  if (v.capacity() - v.size() >= more) return true;
  size_t want = v.size() + more;
  if (want < 2 * v.capacity()) want = 2 * v.capacity();
  if (want < 64) want = 64;
  if (alloc_refused()) return false;
  try {
    v.reserve(want);
  } catch (const std::exception&) {  // bad_alloc, or length_error past what a vector can hold
    return false;
  }
  return true;
}

// One image of the file and the Graphic Control Extension in front of it.
struct GifImage {
  int64_t descriptor;  // offset of the image descriptor (after the ",")
  int left, top, width, height, flags;
  int64_t data;     // offset of the LZW minimum code size byte
  int transparent;  // colour index shown transparent, -1 for none
  int delay;        // hundredths of a second
  int disposal;     // 0, 1 keep; 2 clear to transparent; 3 restore what was there before
};

struct GifScreen {
  const unsigned char* data = nullptr;
  int64_t length = 0;
  // 0 a GIF whose screen descriptor was read, -1 cut short in it, 1 not a GIF, 2 memory ran out
  // while indexing its images
  int status = 1;
  int width = 0, height = 0, flags = 0;
  unsigned char colours[256][3];  // the global table; entries a file does not give are black
  std::vector<GifImage> images;
  int last_delay = 0;  // delay of the last Graphic Control Extension
  bool trailer = false;
};

// Skips data sub-blocks up to and including the terminator. False when the data ended first.
bool skip_sub_blocks(Cursor& c) {
  for (;;) {
    int n = c.u8();
    if (c.ended) return false;
    if (n == 0) return true;
    c.skip(n);
    if (c.ended) return false;
  }
}

void read_colour_table(Cursor& c, unsigned char table[256][3], int entries) {
  memset(table, 0, 256 * 3);
  for (int i = 0; i < entries && i < 256; i++)
    for (int k = 0; k < 3; k++) table[i][k] = (unsigned char)c.u8();
}

// The Graphic Control Extension: packed flags (disposal in bits 2-4, transparency in bit 0), the
// delay and the transparent index. It governs the image that follows it.
void read_graphic_control(Cursor& c, GifImage& pending, int& last_delay) {
  int n = c.u8();
  unsigned char b[4] = {0, 0, 0, 0};
  for (int i = 0; i < n; i++) {
    int v = c.u8();
    if (i < 4) b[i] = (unsigned char)v;
  }
  pending.disposal = b[0] >> 2 & 7;
  pending.delay = b[1] | b[2] << 8;
  pending.transparent = (b[0] & 1) ? b[3] : -1;
  last_delay = pending.delay;
  if (n) skip_sub_blocks(c);
}

// An extension block by its label: the Graphic Control Extension is read; comments, plain text and
// application blocks are skipped.
void DoExtension(Cursor& c, int label, GifImage& pending, int& last_delay) {
  if (label == 0xF9)
    read_graphic_control(c, pending, last_delay);
  else
    skip_sub_blocks(c);
}

// One pass over the blocks: screen, global table, every image with its control state.
void index_gif(const unsigned char* data, int64_t length, GifScreen& s) {
  s.data = data;
  s.length = length;
  std::vector<GifImage>().swap(s.images);  // a long list of an earlier file is not kept
  s.trailer = false;
  s.last_delay = 0;
  s.width = s.height = s.flags = 0;
  memset(s.colours, 0, sizeof s.colours);
  Cursor c;
  c.data = data;
  c.size = data ? length : 0;
  unsigned char magic[6];
  for (int i = 0; i < 6; i++) magic[i] = (unsigned char)c.u8();
  if (memcmp(magic, "GIF", 3) != 0) {
    puts("not a gif file.");
    s.status = 1;
    return;
  }
  if (memcmp(magic + 3, "87a", 3) != 0 && memcmp(magic + 3, "89a", 3) != 0) {
    puts("gif: bad version number, not 87a or 89a");
    s.status = 1;
    return;
  }
  s.width = c.le16();
  s.height = c.le16();
  s.flags = c.u8();
  c.u8();  // background index: the screen starts transparent
  c.u8();  // aspect ratio: pixels are shown square
  if (c.ended) {
    s.status = -1;
    return;
  }
  s.status = 0;
  if (s.flags & 0x80) read_colour_table(c, s.colours, 2 << (s.flags & 7));

  GifImage pending{0, 0, 0, 0, 0, 0, 0, -1, 0, 0};
  for (;;) {
    if (c.left() <= 0) {
      puts("EOF  / read error on image data");
      return;
    }
    int b = c.u8();
    if (b == ';') {
      s.trailer = true;
      return;
    }
    if (b == '!') {
      DoExtension(c, c.u8(), pending, s.last_delay);
      continue;
    }
    if (b != ',') {
      printf("bogus character, ignoring (%c)\n", b);
      continue;
    }
    GifImage im = pending;
    im.descriptor = c.pos;
    im.left = c.le16();
    im.top = c.le16();
    im.width = c.le16();
    im.height = c.le16();
    im.flags = c.u8();
    if (c.ended) return;
    if (im.flags & 0x80) c.skip(3LL << ((im.flags & 7) + 1));
    im.data = c.pos;
    c.u8();
    if (c.ended) return;
    if (!room_for(s.images, 1)) {
      std::vector<GifImage>().swap(s.images);
      s.status = 2;
      return;
    }
    s.images.push_back(im);
    // The control extension governs the one image that follows it.
    pending = GifImage{0, 0, 0, 0, 0, 0, 0, -1, 0, 0};
    if (!skip_sub_blocks(c)) {
      puts("EOF  / read error on image data");
      return;
    }
  }
}

// Joins an image's data sub-blocks into lzw_data: *length bytes; *complete false when the data
// ended before the terminator. The blocks are measured first, so the run is allocated once. False
// when memory ran out.
bool GetDataBlock(Cursor c, int64_t* length, bool* complete) {
  Cursor scan = c;
  int64_t total = 0;
  *complete = false;
  for (;;) {
    int n = scan.u8();
    if (scan.ended) break;
    if (n == 0) {
      *complete = true;
      break;
    }
    int64_t have = scan.left() < n ? scan.left() : n;
    scan.skip(have);
    total += have;
    if (have < n) break;
  }
  *length = total;
  if (!lzw_data.fit((uint64_t)total)) return false;
  unsigned char* out = (unsigned char*)lzw_data.p;
  for (int64_t done = 0; done < total;) {
    int n = c.u8();
    int64_t have = c.left() < n ? c.left() : n;
    memcpy(out + done, c.take(have), (size_t)have);
    done += have;
  }
  return true;
}

// LSB-first variable-length codes over the collected data.
struct GetCode {
  const unsigned char* p;
  const unsigned char* end;
  uint64_t acc = 0;
  int bits = 0;
  // The next code of `size` bits, or -1 when the data holds fewer bits.
  int operator()(int size) {
    while (bits < size) {
      if (p == end) return -1;
      acc |= (uint64_t)*p++ << bits;
      bits += 8;
    }
    int code = (int)(acc & ((1u << size) - 1));
    acc >>= size;
    bits -= size;
    return code;
  }
};

enum LzwEnd { LZW_FULL, LZW_END_CODE, LZW_OUT_OF_BITS, LZW_CORRUPT, LZW_UNSUPPORTED };

// Minimum code sizes up to 11 keep every code within the 4096-entry table (the clear and end codes
// of 11 are 2048 and 2049). A literal code above 255 stands for its low byte, as a table of byte
// values holds it.
const int LZW_MAX_MIN_SIZE = 11;

// The most colour indices LZW data of `length` bytes can give: it holds at most 8 x length /
// (min_size + 1) codes, and the i-th code since a clear gives at most min(i + 1, 4096) indices.
int64_t most_indices(int64_t length, int min_size) {
  int64_t codes = 8 * length / (min_size + 1);
  if (codes <= 4096) return codes * (codes + 1) / 2;
  return (int64_t)4096 * 4097 / 2 + (codes - 4096) * 4096;
}

// Decodes `in_length` bytes of LZW data of minimum code size `min_size` into n colour indices at
// `out` (which has 16 bytes of slack after n). Each table entry is kept as the place in the output
// where its string was written and its length, so emitting a code is one copy from earlier
// output. *produced gets the number of indices written. `whole`: n is all the image holds, so data
// left after it is reported.
LzwEnd LZWDecode(const unsigned char* in, int64_t in_length, int min_size, unsigned char* out,
                 int64_t n, bool whole, int64_t* produced) {
  static uint32_t start[4096];
  static uint16_t len[4096];
  *produced = 0;
  if (min_size < 1 || min_size > LZW_MAX_MIN_SIZE) return LZW_UNSUPPORTED;
  GetCode get{in, in + in_length};
  const int clear = 1 << min_size, end_code = clear + 1;
  int size = min_size + 1, next = clear + 2, old = -1;
  int64_t pos = 0, old_pos = 0;
  while (pos < n) {
    int code = get(size);
    if (code < 0) {
      *produced = pos;
      return LZW_OUT_OF_BITS;
    }
    if (code == clear) {
      size = min_size + 1;
      next = clear + 2;
      old = -1;
      continue;
    }
    if (code == end_code) {
      *produced = pos;
      return LZW_END_CODE;
    }
    if (old < 0) {
      // The first code after a clear must be a colour index.
      if (code > clear) {
        *produced = pos;
        return LZW_CORRUPT;
      }
      old_pos = pos;
      out[pos++] = (unsigned char)code;
      old = code;
      continue;
    }
    int64_t here = pos, length;
    if (code < clear) {
      out[pos++] = (unsigned char)code;
      length = 1;
    } else if (code < next) {
      length = len[code];
      int64_t room = n - pos < length ? n - pos : length;
      const unsigned char* from = out + start[code];
      if (room <= 16) {
        uint64_t a, b;
        memcpy(&a, from, 8);
        memcpy(&b, from + 8, 8);
        memcpy(out + pos, &a, 8);
        memcpy(out + pos + 8, &b, 8);
      } else {
        memcpy(out + pos, from, room);
      }
      pos += room;
    } else if (code == next && next < 4096) {
      // The code being defined: the previous string and its own first byte.
      int64_t lo = old < clear ? 1 : len[old];
      length = lo + 1;
      int64_t room = n - pos < length ? n - pos : length;
      for (int64_t i = 0; i < room; i++) out[pos + i] = i < lo ? out[old_pos + i] : out[old_pos];
      pos += room;
    } else {
      *produced = pos;
      return LZW_CORRUPT;
    }
    if (next < 4096) {
      start[next] = (uint32_t)old_pos;
      len[next] = (uint16_t)((old < clear ? 1 : len[old]) + 1);
      next++;
      if (next >= 1 << size && size < 12) size++;
    }
    old = code;
    old_pos = here;
  }
  *produced = pos;
  if (!whole) return LZW_FULL;
  int more = get(size);
  if (more >= 0 && more != end_code) puts("too much input data, ignoring extra...");
  return LZW_FULL;
}

enum GifRead { READ_WHOLE, READ_DAMAGED, READ_NO_MEMORY };

// Frames over the pixel cap are not decoded.
bool frame_size_ok(const GifImage& im) {
  if (image_size_ok(im.width, im.height)) return true;
  printf("gif: image of %d x %d not supported\n", im.width, im.height);
  return false;
}

// Image rows in the order the data gives them: top to bottom, or the four interlace passes.
struct RowOrder {
  int height;
  bool interlaced;
  int pass = 0, y = 0;
  void next() {
    static const int pass_start[4] = {0, 4, 2, 1}, pass_step[4] = {8, 8, 4, 2};
    if (!interlaced) {
      y++;
      return;
    }
    y += pass_step[pass];
    while (y >= height && pass < 3) y = pass_start[++pass];
  }
};

bool interlaced(const GifImage& im) { return im.flags & 0x40; }

// How many rows of data, in data order, it takes to reach every image row above `rows`.
int64_t data_rows_for(const GifImage& im, int rows) {
  if (!interlaced(im) || rows >= im.height) return rows < im.height ? rows : im.height;
  RowOrder order{im.height, true};
  int64_t need = 0;
  for (int64_t r = 0; r < im.height; r++, order.next())
    if (order.y < rows) need = r + 1;
  return need;
}

// Calls row(y, at, count) for each image row y above `rows` that the first `got` indices reach:
// its indices start at index `at`, and `count` of them are there (the last row reached may be cut
// short).
template <typename Row>
void for_reached_rows(const GifImage& im, int64_t got, int rows, Row row) {
  RowOrder order{im.height, interlaced(im)};
  const int64_t w = im.width;
  for (int64_t r = 0; r < im.height && r * w < got; r++, order.next())
    if (order.y < rows) row(order.y, r * w, (int)(got - r * w < w ? got - r * w : w));
}

// Decodes the first `want` colour indices of image `im`, in the order of its data, into
// index_data; the block is no larger than what the data can give. *got: the indices the data
// gave; table: the colour table in force for the image. READ_DAMAGED when the data gave fewer than
// `want`.
GifRead decode_indices(const GifScreen& s, const GifImage& im, int64_t want,
                       unsigned char table[256][3], int64_t* got) {
  *got = 0;
  Cursor c;
  c.data = s.data;
  c.size = s.length;
  if (im.flags & 0x80) {
    c.seek(im.descriptor + 9);
    read_colour_table(c, table, 2 << (im.flags & 7));
  } else {
    memcpy(table, s.colours, sizeof s.colours);
  }
  c.seek(im.data);
  int min_size = c.u8();
  gif_images_decoded++;
  int64_t length;
  bool complete_blocks;
  if (!GetDataBlock(c, &length, &complete_blocks)) return READ_NO_MEMORY;
  int64_t whole = (int64_t)im.width * im.height;
  int64_t most = most_indices(length, min_size), n = want < most ? want : most;
  if (!index_data.fit((uint64_t)n + 16)) return READ_NO_MEMORY;
  LzwEnd e = LZWDecode((const unsigned char*)lzw_data.p, length, min_size,
                       (unsigned char*)index_data.p, n, n == whole, got);
  // Stopped where the data can give no more: the next code would have run past its bits.
  if (e == LZW_FULL && *got < want) e = LZW_OUT_OF_BITS;
  if (e == LZW_UNSUPPORTED) printf("gif: LZW minimum code size %d not supported\n", min_size);
  if (e == LZW_CORRUPT) puts("error: circular table entry");
  if (e == LZW_OUT_OF_BITS) puts("ran off the end of my bits");
  if (!complete_blocks && e != LZW_OUT_OF_BITS)
    puts("missing EOD in data stream (common occurence)");
  return *got < want ? READ_DAMAGED : READ_WHOLE;
}

// Decodes image `im` into gif_frame (a new block of the whole image). READ_DAMAGED when the
// image's data was damaged (then the pixels it did not give are transparent) or the image is over
// the pixel cap (then there is no block).
GifRead ReadImage(const GifScreen& s, const GifImage& im) {
  int64_t n = (int64_t)im.width * im.height;
  if (n > 0 && !frame_size_ok(im)) return READ_DAMAGED;
  if (n == 0) {
    gif_frame = (unsigned char*)frame_block(4);
    return gif_frame ? READ_WHOLE : READ_NO_MEMORY;
  }
  TrimAfterDecode trim;
  unsigned char table[256][3];
  int64_t got;
  GifRead r = decode_indices(s, im, n, table, &got);
  if (r == READ_NO_MEMORY) return r;
  // Rows the data did not reach are left as the zeros of a fresh block (transparent), untouched.
  gif_frame = (unsigned char*)frame_block((uint64_t)n * 4, got < n);
  if (!gif_frame) return READ_NO_MEMORY;
  const unsigned char* index = (const unsigned char*)index_data.p;
  const int64_t w = im.width;
  for_reached_rows(im, got, im.height, [&](int y, int64_t at, int have) {
    unsigned char* dst = gif_frame + 4 * (y * w);
    for (int x = 0; x < have; x++, dst += 4) {
      int i = index[at + x];
      dst[0] = table[i][0];
      dst[1] = table[i][1];
      dst[2] = table[i][2];
      dst[3] = i == im.transparent ? 0 : 255;
    }
  });
  return r;
}

// Answers a ReadGIF call from an index.
int read_indexed(const GifScreen& s, int n, int* left, int* top, int* width, int* height,
                 int* delay) {
  free(gif_frame);
  gif_frame = nullptr;
  if (s.status == 1) return 1;
  if (s.status == 2) return refused(2, "memory error");
  if (s.status < 0) return -1;
  *width = s.width;
  *height = s.height;
  *delay = s.last_delay > 0 ? 10 * s.last_delay : 0;
  if (n <= 0) return 0;
  if (n > (int)s.images.size()) return -1;
  const GifImage& im = s.images[n - 1];
  *left = im.left;
  *top = im.top;
  *width = im.width;
  *height = im.height;
  if (ReadImage(s, im) == READ_NO_MEMORY) {
    free(gif_frame);
    gif_frame = nullptr;
    return refused(2, "memory error");
  }
  return 0;
}

}  // namespace

int ReadGIF(FILE* stream, int n, int* left, int* top, int* frame_w, int* frame_h, int* delay,
            int length, const unsigned char* data) {
  free(gif_frame);
  gif_frame = nullptr;
  std::vector<unsigned char> slurp;
  if (length == 0) {
    if (stream) {
      unsigned char buf[65536];
      size_t got;
      while ((got = fread(buf, 1, sizeof buf, stream)) > 0) {
        if (!room_for(slurp, got)) return refused(2, "memory error");
        slurp.insert(slurp.end(), buf, buf + got);
      }
    }
    if (slurp.empty()) {
      puts("gif: error reading magic number");
      return 1;
    }
    data = slurp.data();
    length = (int)slurp.size();
  }
  GifScreen s;
  index_gif(data, length, s);
  int r = read_indexed(s, n, left, top, frame_w, frame_h, delay);
  // The picture is in gif_frame now; nothing of this file is kept.
  lzw_data.release();
  index_data.release();
  return r;
}

// ---- The frame loader ----

namespace {

GifScreen file_index;  // the index of the file buffer, built once after a reset
bool indexed = false;
// The sum of the delays (ms) decides only whether the file is a layered still; 3,300 frames of the
// longest delay already pass what an int holds.
int64_t delay_ = 0;
int x_res = 0, y_res = 0, n_image_ = 1;
int shown = 0;  // the frame (1-based) whose composition the loaded image holds, 0 none
const float* shown_block = nullptr;
long shown_post = -1;  // image_posts right after this reader's last post
bool post_again = false;    // the counting call left frame 1 on the screen
bool shown_damaged = false;  // the composition shown met damaged data

// Where the screen may hold anything but the empty screen (transparent black: what a new screen
// is filled with and what disposal 2 clears to; frames draw only opaque pixels). Disposal clears
// and copies only marked pixels, so that undoing frames costs what they drew since that part of
// the screen was last cleared, not the place they declare.
PixelMarks filled;
long seen_edits = 0;  // image_edits when `filled` was last made sure of

float* screen_at(int y, int x) { return img_content + 4 * ((int64_t)y * x_res + x); }

// Clears the marked pixels of columns x0 to x1 - 1 of rows y0 to y1 - 1.
void clear_rect(int x0, int y0, int x1, int y1) {
  gif_disposal_words += filled.runs(x0, y0, x1, y1, true, [&](int y, int a, int b) {
    fill_pixels(screen_at(y, a), b - a, 0, 0, 0, 0);
    gif_disposal_pixels += b - a;
  });
}

// The last frame drawn and not yet disposed of: its place on the screen, and the indices its
// data gave, which tell the screen rows it reached, the only ones it changed. Disposal 2 clears
// the whole place, reached by the data or not; disposal 3 puts back the rows reached.
struct Drawn {
  int k = 0;  // the frame, 0 none
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int64_t got = 0;
  int64_t saved_words = 0;  // words of marks `before` holds
};
Drawn drawn;
// For the frame of disposal 3 drawn last: the marks of the columns it reached in each row it
// reached, before it was drawn (the words that hold them, bits outside those columns clear), then
// the marked pixels among them, row after row.
Scratch before;
const float* const LUT = byte_table();  // byte / 255

// The frame's rectangle clipped to the screen.
void clip(const GifImage& im, int& x0, int& y0, int& x1, int& y1) {
  x0 = im.left < x_res ? im.left : x_res;
  y0 = im.top < y_res ? im.top : y_res;
  x1 = im.left + im.width < x_res ? im.left + im.width : x_res;
  y1 = im.top + im.height < y_res ? im.top + im.height : y_res;
}

// Calls row(y, x0, x1) for each screen row y that frame d's data reached, in the order of its
// data, with the columns x0 to x1 - 1 that the data covered there (at least one).
template <typename Row>
void for_drawn_rows(const Drawn& d, Row row) {
  const int cols = d.x1 - d.x0;
  for_reached_rows(file_index.images[d.k - 1], d.got, d.y1 - d.y0,
                   [&](int y, int64_t, int have) {
                     row(d.y0 + y, d.x0, d.x0 + (have < cols ? have : cols));
                   });
}

// The words of a row's marks that hold columns x0 to x1 - 1 (x1 > x0).
int64_t words_of(int x0, int x1) { return (x1 - 1) / 64 - x0 / 64 + 1; }

// Keeps in `before` what frame d (of disposal 3, not drawn yet) is going to cover: the marks of
// each row it reaches within its columns, and the pixels marked there. Nothing is kept of pixels
// that are empty. False when memory ran out.
bool save_before(Drawn& d) {
  int64_t words = 0, pixels = 0;
  for_drawn_rows(d, [&](int y, int x0, int x1) {
    words += words_of(x0, x1);
    gif_disposal_words +=
        filled.runs(x0, y, x1, y + 1, false, [&](int, int a, int b) { pixels += b - a; });
  });
  if (!before.fit(words * sizeof(uint64_t) + pixels * 4 * sizeof(float))) return false;
  uint64_t* marks = (uint64_t*)before.p;
  float* kept = (float*)(marks + words);
  for_drawn_rows(d, [&](int y, int x0, int x1) {
    const uint64_t* r = filled.row(y);
    for (int i = x0 / 64; i <= (x1 - 1) / 64; i++) *marks++ = r[i] & bits_within(i, x0, x1);
    gif_disposal_words += words_of(x0, x1);
    gif_disposal_words += filled.runs(x0, y, x1, y + 1, false, [&](int, int a, int b) {
      memcpy(kept, screen_at(y, a), sizeof(float) * 4 * (b - a));
      kept += 4 * (b - a);
      gif_disposal_pixels += b - a;
    });
  });
  d.saved_words = words;
  return true;
}

// Puts back what frame d of disposal 3 covered: the pixels kept, and the empty screen where
// nothing was marked before it.
void put_back(const Drawn& d) {
  const uint64_t* marks = (const uint64_t*)before.p;
  const float* kept = (const float*)(marks + d.saved_words);
  for_drawn_rows(d, [&](int y, int x0, int x1) {
    const uint64_t* r = filled.row(y);
    for (int i = x0 / 64; i <= (x1 - 1) / 64; i++) {
      const uint64_t cols = bits_within(i, x0, x1), was = *marks++;
      each_run(r[i] & cols & ~was, (int64_t)i * 64, [&](int64_t a, int64_t b) {
        fill_pixels(screen_at(y, (int)a), b - a, 0, 0, 0, 0);
        gif_disposal_pixels += b - a;
      });
      each_run(was, (int64_t)i * 64, [&](int64_t a, int64_t b) {
        memcpy(screen_at(y, (int)a), kept, sizeof(float) * 4 * (b - a));
        kept += 4 * (b - a);
        gif_disposal_pixels += b - a;
      });
      // The columns hold again exactly what they held before the frame (also after an edit of
      // the screen, which marked them all).
      const uint64_t now = (r[i] & ~cols) | was;
      if (now != r[i]) filled.put(y, i, now);
    }
    gif_disposal_words += words_of(x0, x1);
  });
  gif_disposal_words += filled.settle();
}

// Undoes frame k as its disposal asks, before the next frame is drawn. Rows its data did not
// reach were left as they were, so disposal 3 has nothing there to put back.
void dispose(int k) {
  const GifImage& im = file_index.images[k - 1];
  if (drawn.k != k) return;
  if (im.disposal == 2) clear_rect(drawn.x0, drawn.y0, drawn.x1, drawn.y1);
  if (im.disposal == 3 && drawn.got > 0) put_back(drawn);
  drawn = Drawn{};
  before.trim();
}

// Decodes the part of frame k on the screen and draws it over the screen; transparent pixels,
// and pixels its data does not reach, leave what is beneath. Returns 0, or 2 when memory ran out;
// *damaged tells whether the data of the part shown was damaged.
int draw(int k, bool* damaged) {
  *damaged = false;
  drawn = Drawn{};
  shown = 0;
  const GifImage& im = file_index.images[k - 1];
  int x0, y0, x1, y1;
  clip(im, x0, y0, x1, y1);
  Drawn d{k, x0, y0, x1, y1};
  // Wholly off the screen: nothing of it is shown, so nothing is decoded.
  if (x0 < x1 && y0 < y1 && !frame_size_ok(im)) {
    *damaged = true;
  } else if (x0 < x1 && y0 < y1) {
    TrimAfterDecode trim;
    // The frame starts on the screen (its place is never negative): its rows 0 to rows - 1 and
    // columns 0 to cols - 1 are shown.
    const int rows = y1 - y0, cols = x1 - x0;
    unsigned char table[256][3];
    GifRead r = decode_indices(file_index, im, data_rows_for(im, rows) * im.width, table, &d.got);
    if (r == READ_NO_MEMORY) return 2;
    *damaged = r == READ_DAMAGED;
    if (d.got > 0) {
      if (im.disposal == 3 && !save_before(d)) return 2;
      float palette[256][4];
      for (int i = 0; i < 256; i++)
        palette[i][0] = LUT[table[i][0]], palette[i][1] = LUT[table[i][1]],
        palette[i][2] = LUT[table[i][2]], palette[i][3] = 1.0f;
      const unsigned char* index = (const unsigned char*)index_data.p;
      const int t = im.transparent;
      for_reached_rows(im, d.got, rows, [&](int y, int64_t at, int have) {
        const unsigned char* src = index + at;
        // Transparent pixels at either end change nothing, so the row's marks leave them out.
        int a = 0, b = have < cols ? have : cols;
        while (a < b && src[a] == t) a++;
        while (b > a && src[b - 1] == t) b--;
        float* dst = screen_at(y0 + y, x0 + a);
        for (int x = a; x < b; x++, dst += 4)
          if (src[x] != t) memcpy(dst, palette[src[x]], sizeof palette[0]);
        if (a < b) filled.mark(y0 + y, x0 + a, x0 + b);
      });
    }
  }
  drawn = d;
  shown = k;
  return 0;
}

// Puts on the empty screen what frames 1 to k - 1 leave there, each disposed of before the next
// is drawn: what frame k is drawn over. A frame of disposal 3 leaves what was beneath it, so it
// is not drawn; one of disposal 2 leaves its place empty, so only that is cleared; and nothing
// before one that empties the whole screen counts. Returns 0, or 2 when memory ran out.
int draw_frames_before(int k) {
  const std::vector<GifImage>& images = file_index.images;
  int x0, y0, x1, y1, first = 1;
  for (int j = k - 1; j >= 1 && first == 1; j--) {
    clip(images[j - 1], x0, y0, x1, y1);
    if (images[j - 1].disposal == 2 && x0 == 0 && y0 == 0 && x1 == x_res && y1 == y_res)
      first = j + 1;
  }
  for (int j = first; j < k; j++) {
    const GifImage& im = images[j - 1];
    if (im.disposal == 2) {
      clip(im, x0, y0, x1, y1);
      clear_rect(x0, y0, x1, y1);
    } else if (im.disposal != 3) {
      bool damaged;
      if (draw(j, &damaged) != 0) return 2;
    }
  }
  drawn = Drawn{};
  shown = 0;
  return 0;
}

}  // namespace

int load_gif(int frame, int fit, int reset) {
  if (reset) {
    delay_ = x_res = y_res = 0;
    n_image_ = 1;
    indexed = false;
    shown = 0;
    shown_block = nullptr;
    post_again = false;
    shown_damaged = false;
    // What the last file needed is not kept for the next.
    drawn = Drawn{};
    before.release();
    filled.release();
    lzw_data.release();
    index_data.release();
    return 0;
  }
  const unsigned char* data = bin_content && bin_allocated > 0 ? bin_content : nullptr;
  int64_t length = data ? bin_allocated : 0;
  if (!indexed || file_index.data != data || file_index.length != length) {
    index_gif(data, length, file_index);
    indexed = true;
    shown = 0;
    shown_block = nullptr;
  }
  const GifScreen& s = file_index;
  if (s.status == 2) return refused(2, "memory error");
  if (s.status != 0) return s.status;
  // A screen without a size takes the first frame's extent.
  x_res = s.width, y_res = s.height;
  if (!s.images.empty()) {
    if (!x_res) x_res = s.images[0].left + s.images[0].width;
    if (!y_res) y_res = s.images[0].top + s.images[0].height;
  }
  int count = (int)s.images.size();
  if (frame == -1) {
    delay_ = 0;
    for (const GifImage& im : s.images) delay_ += 10 * (int64_t)im.delay;
    n_image_ = count;
    if (count <= 0) return -1;
  } else if (frame < 1 || frame > count) {
    return -1;
  }

  const float* block = img_content;
  const int64_t block_pixels = img_allocated;
  int r = size_loaded_image(x_res, y_res);
  if (r == SIZE_REFUSED) {
    printf("gif: screen of %d x %d not supported\n", x_res, y_res);
    return 3;
  }
  if (r == SIZE_NO_MEMORY) {
    puts("memory error (img post)");
    return 2;
  }
  // The screen is this file's only while nothing else was posted since its last frame: a block
  // of the same address and size may hold the globe or another picture. A block the sizing had
  // to renew (something resized it without a post) holds what memory held, even when it comes
  // back at the same address. shown_block is set only once the marks are sized for this file's
  // screen, and dropped by a reset, a new index or marks that could not be sized.
  bool same_screen = img_content == block && block_pixels == (int64_t)x_res * y_res &&
                     img_content == shown_block && image_xres == x_res && image_yres == y_res &&
                     image_posts == shown_post;
  if (!same_screen) {
    // A new block, or one another picture has used: start from an empty (transparent) screen.
    fill_pixels(img_content, (int64_t)x_res * y_res, 0, 0, 0, 0);
    shown = 0;
    drawn = Drawn{};
    if (!filled.size(x_res, y_res, alloc_refused)) {
      shown_block = nullptr;
      return refused(2, "memory error");
    }
    seen_edits = image_edits;
  } else if (seen_edits != image_edits) {
    // The picture was edited in place since: any pixel may now differ from the empty screen.
    filled.set(true);
    seen_edits = image_edits;
  }
  shown_block = img_content;

  if (frame == -1) {
    post_again = shown == 1;
    image_post(x_res, y_res, fit);
    shown_post = image_posts;
    return count > 1 && delay_ == 0 ? 1 : count;
  }

  bool layered = n_image_ > 1 && delay_ == 0;
  bool damaged = false;
  if (post_again && frame == 1 && shown == 1 && !layered) {
    // The opener shows frame 1 again after counting: it is on the screen already, and so is
    // any damage it met, which the posts since have taken off the status line.
    post_again = false;
    image_post(x_res, y_res, fit);
    shown_post = image_posts;
    if (shown_damaged) note_damaged();
    return 0;
  }
  post_again = false;
  if (shown != 0 && shown == frame - 1) {
    dispose(shown);
  } else {
    // Frame k shows frames 1 to k composed however it is reached (back, by either wrap, or to
    // the first): anything but the next frame starts again from the empty screen.
    clear_rect(0, 0, x_res, y_res);
    r = draw_frames_before(frame);
  }
  if (r == 0) r = draw(frame, &damaged);
  // A still made of several images without delays shows all of them, each over the one before.
  for (int k = frame + 1; r == 0 && layered && k <= n_image_; k++) {
    bool d = false;
    dispose(k - 1);
    r = draw(k, &d);
    damaged |= d;
  }
  image_post(x_res, y_res, fit);
  shown_post = image_posts;
  shown_damaged = damaged;
  if (r == 2) return refused(2, "memory error");
  if (damaged) note_damaged();
  return r;
}
