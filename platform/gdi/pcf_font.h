// A bitmap font in the X11 PCF form, as Debian's xfonts-base ships it: the
// reader of the fonts the UI face borrows the glyphs of other scripts from.
//
// The file is outside input: every table, count and offset is checked
// against the bytes there are, and a font too large or of a form we do not
// read is refused with a reason. A glyph is decoded when it is asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::gdi {

struct PcfGlyph {
  int advance = 0;      // pixels to the next glyph
  int left = 0;         // the ink's first column, from the glyph's origin
  int width = 0;        // columns of ink, at most 32
  int ascent = 0;       // rows of ink above the baseline
  int descent = 0;      // rows below it
  std::vector<uint32_t> rows;  // ascent + descent rows, bit x is column left + x
};

class PcfFont {
 public:
  // The limits of what is read: a font past them is refused.
  static constexpr size_t kMaxBytes = 16u << 20;
  static constexpr int kMaxTables = 64;
  static constexpr int kMaxGlyphs = 1 << 17;

  // Reads the font's tables from an uncompressed PCF file's bytes; nothing,
  // and error set, when the bytes are no font we read.
  static std::optional<PcfFont> read(std::vector<uint8_t> bytes, std::string* error);

  // The glyph of code point cp (the font being ISO 10646 encoded), or
  // nothing when the font has none or its bitmap is broken.
  std::optional<PcfGlyph> glyph(char32_t cp) const;

 private:
  struct Table {
    uint32_t format = 0;
    size_t offset = 0, size = 0;
  };
  struct Metrics {
    int left, right, advance, ascent, descent;
  };

  PcfFont() = default;
  bool readMetrics(const Table& t, std::string* error);
  bool readBitmaps(const Table& t, std::string* error);
  bool readEncodings(const Table& t, std::string* error);

  std::vector<uint8_t> bytes_;
  std::vector<Metrics> metrics_;
  std::vector<uint32_t> bitmapOffsets_;
  size_t bitmapData_ = 0, bitmapSize_ = 0;
  uint32_t bitmapFormat_ = 0;
  int firstCol_ = 0, lastCol_ = -1, firstRow_ = 0, lastRow_ = -1;
  size_t encodingData_ = 0;
  bool encodingMsb_ = false;
};

}  // namespace tw::gdi
