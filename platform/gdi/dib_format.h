// The layout of device-independent bitmap bits, and the conversion between
// them and surface pixels. Shared by DIB sections (whose bits the program
// writes and reads directly) and GetDIBits/SetDIBits.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gdi/surface.h"
#include "winapi.h"

namespace tw::gdi {

constexpr int kMaxDibSide = 1 << 16;

struct DibFormat {
  int width = 0;
  int height = 0;        // rows, always positive
  int bitCount = 0;      // 1, 4, 8, 16 (5-5-5), 24 or 32
  bool topDown = false;  // a negative biHeight
  std::vector<RGBQUAD> colors;  // bitCount <= 8: the colour table

  // Bytes per row, padded to 4 bytes.
  int stride() const { return ((width * bitCount + 31) / 32) * 4; }
  size_t imageSize() const { return static_cast<size_t>(stride()) * height; }
  // Row y of the picture (0 = top) in the bits.
  int storedRow(int y) const { return topDown ? y : height - 1 - y; }

  // The format an uncompressed BITMAPINFO describes, with its colour table
  // (DIB_RGB_COLORS); nullopt for what we do not handle.
  static std::optional<DibFormat> fromInfo(const BITMAPINFO* info, UINT usage);
  // Entries in the table of a header: biClrUsed, else 2^bitCount up to 8 bits.
  static int tableSize(const BITMAPINFOHEADER& h);
};

// Columns [x0, x1) of one stored row into out (0x00RRGGBB).
void decodeRow(const DibFormat& f, const uint8_t* row, int x0, int x1, uint32_t* out);
// Pixels into columns [x0, x1) of one stored row; other columns stay.
// table maps colours to indices for bitCount <= 8 (may be null otherwise).
class NearestColor;
void encodeRow(const DibFormat& f, uint8_t* row, int x0, int x1, const uint32_t* in,
               NearestColor* table);

// The colour of table entry e as a pixel.
inline uint32_t pixelOf(const RGBQUAD& e) {
  return (uint32_t{e.rgbRed} << 16) | (uint32_t{e.rgbGreen} << 8) | e.rgbBlue;
}

// The nearest entry of a table to a pixel (squared distance, first wins).
// Remembers the last answers, since pictures repeat colours.
class NearestColor {
 public:
  explicit NearestColor(const std::vector<RGBQUAD>& table) : table_(table) {}
  uint8_t index(uint32_t pixel);

 private:
  const std::vector<RGBQUAD>& table_;
  static constexpr int kCache = 64;
  uint32_t keys_[kCache] = {};
  uint8_t values_[kCache] = {};
  bool used_[kCache] = {};
};

// The tables GetDIBits writes: two entries (black, white) at 1 bit, the
// sixteen classic VGA colours at 4 bits, and at 8 bits our fixed palette:
// entries 0-9 and 246-255 the twenty static colours of a Windows palette,
// 10-225 the 6x6x6 cube (levels 0, 51, 102, 153, 204, 255; red slowest),
// 226-245 twenty greys between the cube's greys.
const std::vector<RGBQUAD>& standardTable(int bitCount);

}  // namespace tw::gdi
