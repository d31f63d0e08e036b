#include "display/x11/clipboard_formats.h"

#include "display/png/png_encoder.h"
#include "kernel/utf8.h"

namespace tw::display::x11 {

std::string offeredText(std::string_view cfText, bool latin1) {
  return latin1 ? utf8ToLatin1(cfText) : utf8::wellFormed(cfText);
}

std::string latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size() * 2);
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

size_t utf8ToLatin1(const char* in, size_t size, char* out) {
  // Writes never overtake reads: each sequence gives at most one byte.
  size_t i = 0, o = 0;
  while (i < size) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {  // a stray continuation byte or an invalid lead
      out[o++] = '?';
      ++i;
      continue;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra) && i + j < size; ++j) {
      unsigned char d = static_cast<unsigned char>(in[i + j]);
      if ((d & 0xC0) != 0x80) break;
      cp = (cp << 6) | (d & 0x3F);
    }
    i += j;
    if (j != static_cast<size_t>(extra) + 1) {  // cut short
      out[o++] = '?';
      continue;
    }
    // An overlong form is no character: read as one, F0 80 80 80 would put
    // a NUL inside the text.
    const uint32_t shortest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (extra > 0 && cp < shortest) {
      out[o++] = '?';
      continue;
    }
    out[o++] = cp <= 0xFF ? static_cast<char>(cp) : '?';
  }
  return o;
}

std::string utf8ToLatin1(std::string_view utf8) {
  std::string out(utf8.size(), '\0');
  out.resize(utf8ToLatin1(utf8.data(), utf8.size(), out.data()));
  return out;
}

std::vector<uint8_t> encodePng(const Surface& image) { return png::encode(image); }

namespace {
void putLe(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

std::vector<uint8_t> encodeBmp(const Surface& image) {
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0) return {};
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  const size_t headers = 14 + 40;
  std::vector<uint8_t> out(headers + stride * h, 0);
  out[0] = 'B';
  out[1] = 'M';
  putLe(out, 2, static_cast<uint32_t>(out.size()), 4);
  putLe(out, 10, static_cast<uint32_t>(headers), 4);
  putLe(out, 14, 40, 4);
  putLe(out, 18, static_cast<uint32_t>(w), 4);
  putLe(out, 22, static_cast<uint32_t>(h), 4);
  putLe(out, 26, 1, 2);   // planes
  putLe(out, 28, 24, 2);  // bits per pixel
  putLe(out, 34, static_cast<uint32_t>(stride * h), 4);
  putLe(out, 38, 2835, 4);  // 72 dpi
  putLe(out, 42, 2835, 4);
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = image.row(h - 1 - y);
    uint8_t* dst = out.data() + headers + stride * y;
    for (int x = 0; x < w; ++x) {
      dst[x * 3] = static_cast<uint8_t>(src[x]);
      dst[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      dst[x * 3 + 2] = static_cast<uint8_t>(src[x] >> 16);
    }
  }
  return out;
}

void toPastedText(std::string& bytes, bool latin1) {
  // In UTF-8 too a zero byte is only ever NUL, so the cut may come first.
  if (const size_t nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
  bytes = latin1 ? latin1ToUtf8(bytes) : utf8::wellFormed(bytes);
}

}  // namespace tw::display::x11
