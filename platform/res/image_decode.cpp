#include "res/image_decode.h"

#include <algorithm>
#include <cstdlib>

namespace tw::res {

namespace {

// Larger images than this are refused rather than allocated.
constexpr int64_t kMaxDimension = 8192;

uint16_t rd16(std::span<const uint8_t> b, size_t o) { return static_cast<uint16_t>(b[o] | (b[o + 1] << 8)); }
uint32_t rd32(std::span<const uint8_t> b, size_t o) { return rd16(b, o) | (uint32_t(rd16(b, o + 2)) << 16); }

size_t stride(int64_t width, int bpp) { return static_cast<size_t>(((width * bpp + 31) / 32) * 4); }

struct DibLayout {
  int width = 0;
  int height = 0;  // as stored; negative is top-down
  int bpp = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  size_t bitsOffset = 0;          // from the start of the DIB
};

std::optional<DibLayout> readLayout(std::span<const uint8_t> dib) {
  if (dib.size() < 40) return std::nullopt;
  uint32_t headerSize = rd32(dib, 0);
  if (headerSize < 40 || headerSize > dib.size()) return std::nullopt;
  DibLayout l;
  l.width = static_cast<int32_t>(rd32(dib, 4));
  l.height = static_cast<int32_t>(rd32(dib, 8));
  uint16_t planes = rd16(dib, 12);
  l.bpp = rd16(dib, 14);
  uint32_t compression = rd32(dib, 16);
  uint32_t clrUsed = rd32(dib, 32);
  if (planes != 1 || compression != 0) return std::nullopt;  // BI_RGB only
  if (l.bpp != 1 && l.bpp != 4 && l.bpp != 8 && l.bpp != 24 && l.bpp != 32) return std::nullopt;
  if (l.width <= 0 || l.width > kMaxDimension || l.height == 0 || std::abs(int64_t(l.height)) > kMaxDimension)
    return std::nullopt;
  size_t colours = 0;
  if (l.bpp <= 8) {
    colours = clrUsed ? clrUsed : (1u << l.bpp);
    if (colours > (1u << l.bpp)) return std::nullopt;
  } else if (clrUsed > 256) {
    return std::nullopt;
  } else {
    colours = clrUsed;  // an optional table that true-colour images ignore
  }
  size_t tableEnd = headerSize + colours * 4;
  if (tableEnd > dib.size()) return std::nullopt;
  for (size_t i = 0; i < colours && l.bpp <= 8; ++i) l.palette.push_back(rd32(dib, headerSize + i * 4) & 0xFFFFFF);
  l.bitsOffset = tableEnd;
  return l;
}

// Reads `rows` rows of `width` pixels of `bpp` bits from bits; row 0 of the
// result is the top row.
bool readRows(std::span<const uint8_t> bits, int width, int rows, int bpp, bool bottomUp,
              const std::vector<uint32_t>& palette, std::vector<uint32_t>& out) {
  size_t s = stride(width, bpp);
  if (bits.size() / s < static_cast<size_t>(rows)) return false;
  out.resize(static_cast<size_t>(width) * rows);
  // Indices past the table read as black: the table is padded to the
  // depth's full size once, so a row's lookups need no test.
  uint32_t table[256] = {};
  if (bpp <= 8) std::copy_n(palette.begin(), std::min<size_t>(palette.size(), size_t{1} << bpp), table);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = bits.data() + s * static_cast<size_t>(bottomUp ? rows - 1 - y : y);
    uint32_t* dst = out.data() + static_cast<size_t>(y) * width;
    // The depth is chosen once a row: the images of a start are read here,
    // a byte of the row at a time.
    switch (bpp) {
      case 1: {
        int x = 0;
        for (; x + 8 <= width; x += 8) {
          const unsigned b = row[x >> 3];
          for (int k = 0; k < 8; ++k) dst[x + k] = table[(b >> (7 - k)) & 1];
        }
        for (; x < width; ++x) dst[x] = table[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      }
      case 4: {
        int x = 0;
        for (; x + 2 <= width; x += 2) {
          const unsigned b = row[x >> 1];
          dst[x] = table[b >> 4];
          dst[x + 1] = table[b & 0xF];
        }
        if (x < width) dst[x] = table[row[x >> 1] >> 4];
        break;
      }
      case 8:
        for (int x = 0; x < width; ++x) dst[x] = table[row[x]];
        break;
      case 24:
        for (int x = 0; x < width; ++x) dst[x] = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
        break;
      default:
        for (int x = 0; x < width; ++x)
          dst[x] = (row[x * 4] | (row[x * 4 + 1] << 8) | (uint32_t(row[x * 4 + 2]) << 16));
        break;
    }
  }
  return true;
}

// An icon's AND mask, one byte (0 or 1) a pixel, rows top-down from the
// bottom-up bits.
void readMask(std::span<const uint8_t> bits, int width, int rows, std::vector<uint8_t>& out) {
  const size_t s = stride(width, 1);
  out.resize(static_cast<size_t>(width) * rows);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = bits.data() + s * static_cast<size_t>(rows - 1 - y);
    uint8_t* dst = out.data() + static_cast<size_t>(y) * width;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      const unsigned b = row[x >> 3];
      for (int k = 0; k < 8; ++k) dst[x + k] = static_cast<uint8_t>((b >> (7 - k)) & 1);
    }
    for (; x < width; ++x) dst[x] = static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
  }
}

}  // namespace

std::optional<Surface> decodeDib(std::span<const uint8_t> dib) {
  auto l = readLayout(dib);
  if (!l) return std::nullopt;
  int rows = std::abs(l->height);
  std::vector<uint32_t> pixels;
  if (!readRows(dib.subspan(l->bitsOffset), l->width, rows, l->bpp, l->height > 0, l->palette, pixels))
    return std::nullopt;
  Surface s(l->width, rows);
  std::copy(pixels.begin(), pixels.end(), s.data());
  return s;
}

namespace {

// An icon's DIB whose two parts both fit in its bytes: what decoding it
// would refuse, found without reading its pixels.
std::optional<DibLayout> iconLayout(std::span<const uint8_t> dib) {
  auto l = readLayout(dib);
  // An icon's DIB is bottom-up and twice as high as the icon.
  if (!l || l->height <= 0 || l->height % 2) return std::nullopt;
  const size_t h = static_cast<size_t>(l->height / 2);
  const size_t bitsSize = dib.size() - l->bitsOffset;
  const size_t xorSize = stride(l->width, l->bpp) * h;
  if (bitsSize < xorSize || (bitsSize - xorSize) / stride(l->width, 1) < h) return std::nullopt;
  return l;
}

}  // namespace

bool iconResourceFits(std::span<const uint8_t> data, bool cursor) {
  if (!cursor) return iconLayout(data).has_value();
  if (data.size() < 4) return false;
  const auto l = iconLayout(data.subspan(4));
  return l && rd16(data, 0) < l->width && rd16(data, 2) < l->height / 2;
}

std::optional<IconImage> decodeIconDib(std::span<const uint8_t> dib) {
  auto l = iconLayout(dib);
  if (!l) return std::nullopt;
  int h = l->height / 2;
  std::span<const uint8_t> bits = dib.subspan(l->bitsOffset);
  size_t xorSize = stride(l->width, l->bpp) * h;
  IconImage image;
  image.width = l->width;
  image.height = h;
  if (!readRows(bits, l->width, h, l->bpp, true, l->palette, image.xorColor)) return std::nullopt;
  readMask(bits.subspan(xorSize), l->width, h, image.andMask);  // iconLayout found it fits
  image.hotspot = {l->width / 2, h / 2};
  return image;
}

std::optional<IconImage> decodeCursorResource(std::span<const uint8_t> data) {
  if (data.size() < 4) return std::nullopt;
  auto image = decodeIconDib(data.subspan(4));
  if (!image) return std::nullopt;
  image->isCursor = true;
  image->hotspot = {rd16(data, 0), rd16(data, 2)};
  if (image->hotspot.x >= image->width || image->hotspot.y >= image->height) return std::nullopt;
  return image;
}

std::optional<Surface> decodeBmpFile(std::span<const uint8_t> file) {
  if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  uint32_t offBits = rd32(file, 10);
  std::span<const uint8_t> dib = file.subspan(14);
  auto l = readLayout(dib);
  // The file header's offset must agree with the colour table's end.
  if (!l || offBits < 14 || offBits - 14 != l->bitsOffset) return std::nullopt;
  return decodeDib(dib);
}

std::optional<std::vector<IconImage>> decodeIconFile(std::span<const uint8_t> file) {
  if (file.size() < 6 || rd16(file, 0) != 0) return std::nullopt;
  uint16_t type = rd16(file, 2), count = rd16(file, 4);
  if ((type != 1 && type != 2) || count == 0 || file.size() < 6 + size_t(count) * 16) return std::nullopt;
  std::vector<IconImage> images;
  for (unsigned i = 0; i < count; ++i) {
    size_t e = 6 + size_t(i) * 16;
    uint32_t size = rd32(file, e + 8), offset = rd32(file, e + 12);
    if (offset > file.size() || size > file.size() - offset) return std::nullopt;
    auto image = decodeIconDib(file.subspan(offset, size));
    if (!image) return std::nullopt;
    int w = file[e] ? file[e] : 256, h = file[e + 1] ? file[e + 1] : 256;
    if (w != image->width || h != image->height) return std::nullopt;
    if (type == 2) {
      image->isCursor = true;
      image->hotspot = {rd16(file, e + 4), rd16(file, e + 6)};
      if (image->hotspot.x >= w || image->hotspot.y >= h) return std::nullopt;
    }
    images.push_back(std::move(*image));
  }
  return images;
}

std::optional<std::vector<GroupEntry>> decodeGroup(std::span<const uint8_t> data, bool cursor) {
  if (data.size() < 6 || rd16(data, 0) != 0 || rd16(data, 2) != (cursor ? 2 : 1)) return std::nullopt;
  uint16_t count = rd16(data, 4);
  if (count == 0 || data.size() < 6 + size_t(count) * 14) return std::nullopt;
  std::vector<GroupEntry> out;
  for (unsigned i = 0; i < count; ++i) {
    size_t e = 6 + size_t(i) * 14;
    GroupEntry g;
    if (cursor) {
      g.width = rd16(data, e);
      g.height = rd16(data, e + 2) / 2;
    } else {
      g.width = data[e] ? data[e] : 256;
      g.height = data[e + 1] ? data[e + 1] : 256;
    }
    g.bitCount = rd16(data, e + 6);
    g.id = rd16(data, e + 12);
    out.push_back(g);
  }
  return out;
}

const GroupEntry* bestEntry(const std::vector<GroupEntry>& entries, int width, int height) {
  const GroupEntry* best = nullptr;
  int bestDistance = 0;
  for (const GroupEntry& g : entries) {
    int d = std::abs(g.width - width) + std::abs(g.height - height);
    if (!best || d < bestDistance || (d == bestDistance && g.bitCount > best->bitCount)) {
      best = &g;
      bestDistance = d;
    }
  }
  return best;
}

IconImage scaleIcon(IconImage image, int width, int height) {
  if (image.width == width && image.height == height) return image;
  IconImage out;
  out.width = width;
  out.height = height;
  out.isCursor = image.isCursor;
  out.hotspot = {image.hotspot.x * width / image.width, image.hotspot.y * height / image.height};
  out.andMask.resize(static_cast<size_t>(width) * height);
  out.xorColor.resize(static_cast<size_t>(width) * height);
  // The source column of each column, worked out once for all rows.
  std::vector<int> cols(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) cols[x] = static_cast<int>(static_cast<int64_t>(x) * image.width / width);
  for (int y = 0; y < height; ++y) {
    const size_t from = static_cast<size_t>(static_cast<int64_t>(y) * image.height / height) * image.width;
    const size_t to = static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      out.andMask[to + x] = image.andMask[from + cols[x]];
      out.xorColor[to + x] = image.xorColor[from + cols[x]];
    }
  }
  return out;
}

}  // namespace tw::res
