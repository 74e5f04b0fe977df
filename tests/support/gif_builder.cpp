#include "support/gif_builder.h"

namespace {

void put_le16(Bytes& b, int v) { b.insert(b.end(), {(unsigned char)v, (unsigned char)(v >> 8)}); }

}  // namespace

Bytes gif_head(int sw, int sh, const Bytes& table) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  put_le16(b, sw);
  put_le16(b, sh);
  int size_bits = 0;
  while ((size_t)(2 << size_bits) * 3 < table.size()) size_bits++;
  b.insert(b.end(), {(unsigned char)(table.empty() ? 0 : 0x80 | size_bits), 0, 0});
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

Bytes gif_image(const GifLayer& l) {
  Bytes b;
  if (l.disposal >= 0)
    b.insert(b.end(), {'!', 0xF9, 4, (unsigned char)(l.disposal << 2), (unsigned char)l.delay,
                       (unsigned char)(l.delay >> 8), 0, 0});
  b.push_back(',');
  for (int v : {l.left, l.top, l.w, l.h}) put_le16(b, v);
  b.insert(b.end(), {(unsigned char)l.flags, (unsigned char)l.min_size});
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
