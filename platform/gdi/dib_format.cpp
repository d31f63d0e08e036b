#include "gdi/dib_format.h"

namespace tw::gdi {

int DibFormat::tableSize(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  int full = 1 << h.biBitCount;
  if (h.biClrUsed > 0 && h.biClrUsed < static_cast<DWORD>(full)) return static_cast<int>(h.biClrUsed);
  return full;
}

std::optional<DibFormat> DibFormat::fromInfo(const BITMAPINFO* info, UINT usage) {
  if (!info) return std::nullopt;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB) return std::nullopt;
  if (h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0) return std::nullopt;
  // Larger than any bitmap we make: refuse rather than allocate rows for it.
  if (h.biWidth > kMaxDibSide || h.biHeight > kMaxDibSide || h.biHeight < -kMaxDibSide)
    return std::nullopt;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
  }
  if (usage != DIB_RGB_COLORS) return std::nullopt;
  DibFormat f;
  f.width = h.biWidth;
  f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  f.bitCount = h.biBitCount;
  f.topDown = h.biHeight < 0;
  // The colour table follows the header, however long the header is.
  const auto* table = reinterpret_cast<const RGBQUAD*>(
      reinterpret_cast<const uint8_t*>(info) + h.biSize);
  int n = tableSize(h);
  f.colors.assign(table, table + n);
  // A short table still names 2^bits entries; the rest read black.
  if (n > 0) f.colors.resize(size_t{1} << f.bitCount, RGBQUAD{0, 0, 0, 0});
  return f;
}

void decodeRow(const DibFormat& f, const uint8_t* row, int x0, int x1, uint32_t* out) {
  switch (f.bitCount) {
    case 32:
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = row + 4 * x;
        *out++ = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
      break;
    case 24:
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = row + 3 * x;
        *out++ = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
      break;
    case 16:
      for (int x = x0; x < x1; ++x) {
        unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Widen 5 bits to 8 so that full intensity stays full.
        r = (r << 3) | (r >> 2);
        g = (g << 3) | (g >> 2);
        b = (b << 3) | (b >> 2);
        *out++ = (r << 16) | (g << 8) | b;
      }
      break;
    default: {
      const int bits = f.bitCount;
      const int perByte = 8 / bits;
      const unsigned mask = (1u << bits) - 1;
      for (int x = x0; x < x1; ++x) {
        unsigned shift = 8 - bits * (x % perByte + 1);
        unsigned i = (row[x / perByte] >> shift) & mask;
        *out++ = i < f.colors.size() ? pixelOf(f.colors[i]) : 0;
      }
      break;
    }
  }
}

void encodeRow(const DibFormat& f, uint8_t* row, int x0, int x1, const uint32_t* in,
               NearestColor* table) {
  switch (f.bitCount) {
    case 32:
      for (int x = x0; x < x1; ++x) {
        uint32_t p = *in++;
        uint8_t* d = row + 4 * x;
        d[0] = p & 0xFF;
        d[1] = (p >> 8) & 0xFF;
        d[2] = (p >> 16) & 0xFF;
        d[3] = 0;
      }
      break;
    case 24:
      for (int x = x0; x < x1; ++x) {
        uint32_t p = *in++;
        uint8_t* d = row + 3 * x;
        d[0] = p & 0xFF;
        d[1] = (p >> 8) & 0xFF;
        d[2] = (p >> 16) & 0xFF;
      }
      break;
    case 16:
      for (int x = x0; x < x1; ++x) {
        uint32_t p = *in++;
        unsigned v = (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31);
        row[2 * x] = v & 0xFF;
        row[2 * x + 1] = (v >> 8) & 0xFF;
      }
      break;
    default: {
      const int bits = f.bitCount;
      const int perByte = 8 / bits;
      const unsigned mask = (1u << bits) - 1;
      for (int x = x0; x < x1; ++x) {
        unsigned i = table ? table->index(*in) & mask : 0;
        ++in;
        unsigned shift = 8 - bits * (x % perByte + 1);
        uint8_t& b = row[x / perByte];
        b = static_cast<uint8_t>((b & ~(mask << shift)) | (i << shift));
      }
      break;
    }
  }
}

uint8_t NearestColor::index(uint32_t pixel) {
  int slot = static_cast<int>((pixel * 2654435761u) >> 26) & (kCache - 1);
  if (used_[slot] && keys_[slot] == pixel) return values_[slot];
  int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  int best = 0;
  long bestDist = -1;
  for (size_t i = 0; i < table_.size(); ++i) {
    const RGBQUAD& e = table_[i];
    long dr = r - e.rgbRed, dg = g - e.rgbGreen, db = b - e.rgbBlue;
    long d = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  used_[slot] = true;
  keys_[slot] = pixel;
  values_[slot] = static_cast<uint8_t>(best);
  return values_[slot];
}

namespace {
RGBQUAD quad(uint32_t rgb) {
  return RGBQUAD{static_cast<BYTE>(rgb & 0xFF), static_cast<BYTE>((rgb >> 8) & 0xFF),
                 static_cast<BYTE>((rgb >> 16) & 0xFF), 0};
}

std::vector<RGBQUAD> makeTable(int bitCount) {
  std::vector<RGBQUAD> t;
  if (bitCount == 1) {
    t = {quad(0x000000), quad(0xFFFFFF)};
  } else if (bitCount == 4) {
    for (uint32_t c : {0x000000u, 0x800000u, 0x008000u, 0x808000u, 0x000080u, 0x800080u,
                       0x008080u, 0xC0C0C0u, 0x808080u, 0xFF0000u, 0x00FF00u, 0xFFFF00u,
                       0x0000FFu, 0xFF00FFu, 0x00FFFFu, 0xFFFFFFu})
      t.push_back(quad(c));
  } else if (bitCount == 8) {
    for (uint32_t c : {0x000000u, 0x800000u, 0x008000u, 0x808000u, 0x000080u, 0x800080u,
                       0x008080u, 0xC0C0C0u, 0xC0DCC0u, 0xA6CAF0u})
      t.push_back(quad(c));
    for (uint32_t r = 0; r < 6; ++r)
      for (uint32_t g = 0; g < 6; ++g)
        for (uint32_t b = 0; b < 6; ++b) t.push_back(quad((r * 51 << 16) | (g * 51 << 8) | b * 51));
    for (uint32_t k = 0; k < 20; ++k) {
      uint32_t v = (255 * (k + 1) * 2 + 21) / 42;  // round(255 (k + 1) / 21)
      t.push_back(quad((v << 16) | (v << 8) | v));
    }
    for (uint32_t c : {0xFFFBF0u, 0xA0A0A4u, 0x808080u, 0xFF0000u, 0x00FF00u, 0xFFFF00u,
                       0x0000FFu, 0xFF00FFu, 0x00FFFFu, 0xFFFFFFu})
      t.push_back(quad(c));
  }
  return t;
}
}  // namespace

const std::vector<RGBQUAD>& standardTable(int bitCount) {
  static const std::vector<RGBQUAD> t1 = makeTable(1), t4 = makeTable(4), t8 = makeTable(8),
                                    none;
  switch (bitCount) {
    case 1: return t1;
    case 4: return t4;
    case 8: return t8;
    default: return none;
  }
}

}  // namespace tw::gdi
