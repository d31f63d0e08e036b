#include "display/x11/clipboard_formats.h"

#include <png.h>

namespace tw::display::x11 {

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

std::string utf8ToLatin1(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {  // a stray continuation byte or an invalid lead
      out += '?';
      ++i;
      continue;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra) && i + j < utf8.size(); ++j) {
      unsigned char d = static_cast<unsigned char>(utf8[i + j]);
      if ((d & 0xC0) != 0x80) break;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (j != static_cast<size_t>(extra) + 1) {  // cut short
      out += '?';
      i += j;
      continue;
    }
    i += j;
    // A sequence longer than its code point needs is malformed: read as
    // that code point, C0 80 would put a NUL into the text and C1 81 an 'A'
    // past anything that looks for one.
    const uint32_t shortest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (extra > 0 && cp < shortest) {
      out += '?';
      continue;
    }
    out += cp <= 0xFF ? static_cast<char>(cp) : '?';
  }
  return out;
}

namespace {
void appendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void flushNothing(png_structp) {}
}  // namespace

std::vector<uint8_t> encodePng(const Surface& image) {
  std::vector<uint8_t> out;
  if (image.width() <= 0 || image.height() <= 0) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> row(static_cast<size_t>(image.width()) * 3);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, appendToVector, flushNothing);
  png_set_IHDR(png, info, image.width(), image.height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height(); ++y) {
    const uint32_t* src = image.row(y);
    for (int x = 0; x < image.width(); ++x) {
      row[x * 3] = static_cast<uint8_t>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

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
  if (!latin1) bytes = utf8ToLatin1(bytes);
  size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
}

}  // namespace tw::display::x11
