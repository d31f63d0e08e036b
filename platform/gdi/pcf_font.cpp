#include "gdi/pcf_font.h"

#include <algorithm>

namespace tw::gdi {

namespace {

constexpr uint32_t kMetricsTable = 1u << 2;
constexpr uint32_t kBitmapsTable = 1u << 3;
constexpr uint32_t kEncodingsTable = 1u << 5;

// Bits of a table's format.
constexpr uint32_t kByteMsb = 1u << 2;   // numbers most significant byte first
constexpr uint32_t kBitMsb = 1u << 3;    // a byte's leftmost pixel is its top bit
constexpr uint32_t kCompressedMetrics = 0x100;
constexpr uint32_t kFormatKind = 0xFFFFFF00u;

constexpr int kMaxInk = 32;     // columns: a glyph row is one 32-bit mask
constexpr int kMaxRows = 64;    // above or below the baseline

// Reads numbers of one byte order from [at, end) of the bytes; a read past
// the end fails and sets bad.
class Reader {
 public:
  Reader(const std::vector<uint8_t>& b, size_t at, size_t end, bool msb) : b_(&b), at_(at), end_(end), msb_(msb) {}
  uint32_t u32() { return number(4); }
  int32_t i32() { return static_cast<int32_t>(number(4)); }
  uint16_t u16() { return static_cast<uint16_t>(number(2)); }
  int16_t i16() { return static_cast<int16_t>(number(2)); }
  uint8_t u8() { return static_cast<uint8_t>(number(1)); }
  bool bad() const { return bad_; }
  size_t at() const { return at_; }

 private:
  uint32_t number(int n) {
    if (bad_ || end_ - at_ < static_cast<size_t>(n)) {
      bad_ = true;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      const uint32_t byte = (*b_)[at_ + static_cast<size_t>(i)];
      v |= msb_ ? byte << (8 * (n - 1 - i)) : byte << (8 * i);
    }
    at_ += static_cast<size_t>(n);
    return v;
  }
  const std::vector<uint8_t>* b_;
  size_t at_, end_;
  bool msb_;
  bool bad_ = false;
};

bool refuse(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

std::optional<PcfFont> PcfFont::read(std::vector<uint8_t> bytes, std::string* error) {
  if (bytes.size() > kMaxBytes) return refuse(error, "font file too large"), std::nullopt;
  PcfFont f;
  f.bytes_ = std::move(bytes);
  Reader head(f.bytes_, 0, f.bytes_.size(), false);
  if (head.u32() != 0x70636601u) return refuse(error, "not a PCF font"), std::nullopt;
  const uint32_t count = head.u32();
  if (head.bad() || count > kMaxTables) return refuse(error, "bad table count"), std::nullopt;
  Table metrics, bitmaps, encodings;
  bool haveMetrics = false, haveBitmaps = false, haveEncodings = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t type = head.u32();
    Table t;
    t.format = head.u32();
    t.size = head.u32();
    t.offset = head.u32();
    if (head.bad()) return refuse(error, "table directory cut short"), std::nullopt;
    // A table's size may count padding past the file's end (the last one
    // of xfonts-base's fonts does): what a table holds is read only up to
    // the end, and checked there.
    if (t.offset > f.bytes_.size()) return refuse(error, "table outside the file"), std::nullopt;
    t.size = std::min(t.size, f.bytes_.size() - t.offset);
    if (type == kMetricsTable) metrics = t, haveMetrics = true;
    if (type == kBitmapsTable) bitmaps = t, haveBitmaps = true;
    if (type == kEncodingsTable) encodings = t, haveEncodings = true;
  }
  if (!haveMetrics || !haveBitmaps || !haveEncodings) return refuse(error, "a table is missing"), std::nullopt;
  if (!f.readMetrics(metrics, error) || !f.readBitmaps(bitmaps, error) || !f.readEncodings(encodings, error))
    return std::nullopt;
  if (f.bitmapOffsets_.size() != f.metrics_.size())
    return refuse(error, "metrics and bitmaps disagree"), std::nullopt;
  return f;
}

bool PcfFont::readMetrics(const Table& t, std::string* error) {
  Reader r(bytes_, t.offset, t.offset + t.size, false);
  const uint32_t format = r.u32();
  r = Reader(bytes_, r.at(), t.offset + t.size, format & kByteMsb);
  const bool compressed = (format & kFormatKind) == kCompressedMetrics;
  if (!compressed && (format & kFormatKind) != 0) return refuse(error, "unknown metrics form");
  const int count = compressed ? r.i16() : r.i32();
  if (r.bad() || count < 0 || count > kMaxGlyphs) return refuse(error, "bad glyph count");
  metrics_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Metrics m{};
    if (compressed) {
      m.left = r.u8() - 0x80, m.right = r.u8() - 0x80, m.advance = r.u8() - 0x80;
      m.ascent = r.u8() - 0x80, m.descent = r.u8() - 0x80;
    } else {
      m.left = r.i16(), m.right = r.i16(), m.advance = r.i16(), m.ascent = r.i16(), m.descent = r.i16();
      r.u16();  // attributes
    }
    if (r.bad()) return refuse(error, "metrics cut short");
    metrics_.push_back(m);
  }
  return true;
}

bool PcfFont::readBitmaps(const Table& t, std::string* error) {
  Reader r(bytes_, t.offset, t.offset + t.size, false);
  bitmapFormat_ = r.u32();
  if ((bitmapFormat_ & kFormatKind) != 0) return refuse(error, "unknown bitmap form");
  r = Reader(bytes_, r.at(), t.offset + t.size, bitmapFormat_ & kByteMsb);
  const int32_t count = r.i32();
  if (r.bad() || count < 0 || count > kMaxGlyphs) return refuse(error, "bad bitmap count");
  bitmapOffsets_.resize(static_cast<size_t>(count));
  for (uint32_t& o : bitmapOffsets_) o = r.u32();
  uint32_t sizes[4];
  for (uint32_t& s : sizes) s = r.u32();
  if (r.bad()) return refuse(error, "bitmaps cut short");
  bitmapData_ = r.at();
  bitmapSize_ = sizes[bitmapFormat_ & 3];
  if (bitmapSize_ > t.offset + t.size - bitmapData_) return refuse(error, "bitmap data outside its table");
  return true;
}

bool PcfFont::readEncodings(const Table& t, std::string* error) {
  Reader r(bytes_, t.offset, t.offset + t.size, false);
  const uint32_t format = r.u32();
  if ((format & kFormatKind) != 0) return refuse(error, "unknown encoding form");
  encodingMsb_ = format & kByteMsb;
  r = Reader(bytes_, r.at(), t.offset + t.size, encodingMsb_);
  firstCol_ = r.i16(), lastCol_ = r.i16(), firstRow_ = r.i16(), lastRow_ = r.i16();
  r.i16();  // the default character: ours is the UI face's box
  if (r.bad() || firstCol_ < 0 || lastCol_ > 255 || firstRow_ < 0 || lastRow_ > 255 || firstCol_ > lastCol_ ||
      firstRow_ > lastRow_)
    return refuse(error, "bad encoding ranges");
  encodingData_ = r.at();
  const size_t entries = static_cast<size_t>(lastCol_ - firstCol_ + 1) * static_cast<size_t>(lastRow_ - firstRow_ + 1);
  if (entries * 2 > t.offset + t.size - encodingData_) return refuse(error, "encodings cut short");
  return true;
}

std::optional<PcfGlyph> PcfFont::glyph(char32_t cp) const {
  if (cp > 0xFFFF) return std::nullopt;
  const int row = static_cast<int>(cp >> 8), col = static_cast<int>(cp & 0xFF);
  if (row < firstRow_ || row > lastRow_ || col < firstCol_ || col > lastCol_) return std::nullopt;
  const size_t entry =
      static_cast<size_t>(row - firstRow_) * static_cast<size_t>(lastCol_ - firstCol_ + 1) + (col - firstCol_);
  Reader er(bytes_, encodingData_ + entry * 2, encodingData_ + entry * 2 + 2, encodingMsb_);
  const uint16_t index = er.u16();
  if (er.bad() || index == 0xFFFF || index >= metrics_.size()) return std::nullopt;

  const Metrics& m = metrics_[index];
  PcfGlyph g;
  g.advance = m.advance;
  g.left = m.left;
  g.width = m.right - m.left;
  g.ascent = m.ascent;
  g.descent = m.descent;
  if (g.advance < 0 || g.advance > kMaxInk || g.width < 0 || g.width > kMaxInk || g.ascent < -kMaxRows ||
      g.ascent > kMaxRows || g.descent < -kMaxRows || g.descent > kMaxRows || g.ascent + g.descent < 0)
    return std::nullopt;
  const int rows = g.ascent + g.descent;
  const size_t pad = size_t{1} << (bitmapFormat_ & 3);
  const size_t unit = size_t{1} << ((bitmapFormat_ >> 4) & 3);
  const size_t stride = (static_cast<size_t>(g.width) + 7) / 8;
  const size_t padded = (stride + pad - 1) / pad * pad;
  const size_t start = bitmapOffsets_[index];
  if (start > bitmapSize_ || padded * static_cast<size_t>(rows) > bitmapSize_ - start) return std::nullopt;
  // Bytes are taken in scan units; when the byte order is not the bit
  // order, a unit's bytes stand reversed.
  const bool swap = unit > 1 && ((bitmapFormat_ & kByteMsb) != 0) != ((bitmapFormat_ & kBitMsb) != 0);
  const bool bitMsb = bitmapFormat_ & kBitMsb;
  g.rows.assign(static_cast<size_t>(rows), 0);
  for (int y = 0; y < rows; ++y) {
    const size_t line = bitmapData_ + start + padded * static_cast<size_t>(y);
    for (int x = 0; x < g.width; ++x) {
      size_t b = static_cast<size_t>(x) / 8;
      if (swap) b = b / unit * unit + (unit - 1 - b % unit);
      if (b >= padded) continue;
      const int bit = bitMsb ? 7 - x % 8 : x % 8;
      if ((bytes_[line + b] >> bit) & 1) g.rows[static_cast<size_t>(y)] |= 1u << x;
    }
  }
  return g;
}

}  // namespace tw::gdi
