// Small PNG files for the tests, written with libpng.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A PNG of the given colour type, 3x2, pixel i of colour colours[i].
inline std::string png(int colorType, int depth, const std::vector<uint32_t>& colours) {
  std::string out;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_set_write_fn(
      p, &out,
      [](png_structp s, png_bytep d, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(s))->append(reinterpret_cast<char*>(d), n);
      },
      nullptr);
  png_set_IHDR(p, info, 3, 2, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[6];
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 6; ++i)
      palette[i] = {static_cast<png_byte>(colours[i] >> 16), static_cast<png_byte>(colours[i] >> 8),
                    static_cast<png_byte>(colours[i])};
    png_set_PLTE(p, info, palette, 6);
  }
  png_write_info(p, info);
  for (int y = 0; y < 2; ++y) {
    std::vector<png_byte> row;
    for (int x = 0; x < 3; ++x) {
      const uint32_t c = colours[y * 3 + x];
      const png_byte r = c >> 16, g = c >> 8, b = c;
      switch (colorType) {
        case PNG_COLOR_TYPE_RGB: row.insert(row.end(), {r, g, b}); break;
        case PNG_COLOR_TYPE_RGBA: row.insert(row.end(), {r, g, b, 0x80}); break;
        case PNG_COLOR_TYPE_PALETTE: row.push_back(static_cast<png_byte>(y * 3 + x)); break;
        case PNG_COLOR_TYPE_GRAY:  // 16 bits: the grey level twice
          row.insert(row.end(), {r, r});
          break;
      }
    }
    png_write_row(p, row.data());
  }
  png_write_end(p, nullptr);
  png_destroy_write_struct(&p, &info);
  return out;
}

}  // namespace
