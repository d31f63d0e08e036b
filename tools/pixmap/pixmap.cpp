#include "pixmap.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace tw::pixmap {

const NamedColour kStandardColours[16] = {
    {"black", 0x000000},  {"maroon", 0x800000}, {"green", 0x008000}, {"olive", 0x808000},
    {"navy", 0x000080},   {"purple", 0x800080}, {"teal", 0x008080},  {"silver", 0xC0C0C0},
    {"gray", 0x808080},   {"red", 0xFF0000},    {"lime", 0x00FF00},  {"yellow", 0xFFFF00},
    {"blue", 0x0000FF},   {"magenta", 0xFF00FF}, {"cyan", 0x00FFFF}, {"white", 0xFFFFFF},
};

namespace {

// What one legend character stands for.
struct Ink {
  uint8_t index = 0;
  uint8_t mask = 0;
};

constexpr int kTransparent = -1;
constexpr int kInvert = -2;

int colourByName(const std::string& name) {
  if (name == "transparent") return kTransparent;
  if (name == "invert") return kInvert;
  for (int i = 0; i < 16; ++i)
    if (name == kStandardColours[i].name) return i;
  return -100;
}

bool fail(ParseError& err, int line, std::string message) {
  err.line = line;
  err.message = std::move(message);
  return false;
}

bool readInts(std::istringstream& in, int& a, int& b) {
  in >> a >> b;
  return static_cast<bool>(in);
}

class Parser {
 public:
  explicit Parser(ParseError& err) : err_(err) {}

  std::optional<Pixmap> run(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool inPixels = false;
    while (std::getline(in, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (inPixels) {
        if (!row(line, number)) return std::nullopt;
        continue;
      }
      if (line.empty() || line[0] == '#') continue;
      if (line == "pixels") {
        if (!startPixels(number)) return std::nullopt;
        inPixels = true;
        continue;
      }
      if (!header(line, number)) return std::nullopt;
    }
    if (!inPixels) return fail(err_, number, "expected a 'pixels' line"), std::nullopt;
    if (rows_ != map_.height)
      return fail(err_, number, "expected " + std::to_string(map_.height) + " rows of pixels, got " +
                                    std::to_string(rows_)),
             std::nullopt;
    return map_;
  }

 private:
  bool header(const std::string& line, int number) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "kind") {
      std::string kind;
      words >> kind;
      if (kind == "icon") map_.kind = Kind::Icon;
      else if (kind == "cursor") map_.kind = Kind::Cursor;
      else if (kind == "bitmap") map_.kind = Kind::Bitmap;
      else return fail(err_, number, "expected icon, cursor or bitmap after 'kind'");
      haveKind_ = true;
    } else if (key == "size") {
      if (!readInts(words, map_.width, map_.height) || map_.width < 1 || map_.height < 1 ||
          map_.width > 256 || map_.height > 256)
        return fail(err_, number, "expected a width and height from 1 to 256 after 'size'");
    } else if (key == "hotspot") {
      if (!readInts(words, map_.hotspotX, map_.hotspotY))
        return fail(err_, number, "expected two numbers after 'hotspot'");
      haveHotspot_ = true;
    } else if (key == "colour") {
      std::string ch, name;
      words >> ch >> name;
      if (ch.size() != 1) return fail(err_, number, "expected one character after 'colour'");
      int c = colourByName(name);
      if (c == -100) return fail(err_, number, "unknown colour '" + name + "'");
      if (legend_.count(ch[0])) return fail(err_, number, "character '" + ch + "' defined twice");
      legendColour_[ch[0]] = c;
      legend_[ch[0]] = Ink{};
    } else {
      return fail(err_, number, "unknown line '" + key + "'");
    }
    std::string rest;
    if (words >> rest) return fail(err_, number, "unexpected '" + rest + "'");
    return true;
  }

  // Turns the legend into inks once the kind is known.
  bool startPixels(int number) {
    if (!haveKind_) return fail(err_, number, "expected a 'kind' line before 'pixels'");
    if (map_.width == 0) return fail(err_, number, "expected a 'size' line before 'pixels'");
    if (map_.kind == Kind::Cursor) {
      if (!haveHotspot_) return fail(err_, number, "a cursor needs a 'hotspot' line");
      if (map_.hotspotX < 0 || map_.hotspotY < 0 || map_.hotspotX >= map_.width ||
          map_.hotspotY >= map_.height)
        return fail(err_, number, "the hotspot lies outside the cursor");
    } else if (haveHotspot_) {
      return fail(err_, number, "only cursors have a hotspot");
    }
    for (auto& [ch, ink] : legend_) {
      int c = legendColour_[ch];
      std::string what(1, ch);
      if (c == kTransparent) {
        if (map_.kind == Kind::Bitmap) return fail(err_, number, "a bitmap has no transparent colour");
        ink = {0, 1};
      } else if (c == kInvert) {
        if (map_.kind != Kind::Cursor) return fail(err_, number, "only cursors invert the screen");
        ink = {1, 1};
      } else if (map_.kind == Kind::Cursor) {
        if (c != 0 && c != 15) return fail(err_, number, "a cursor is black and white only");
        ink = {static_cast<uint8_t>(c == 15 ? 1 : 0), 0};
      } else {
        ink = {static_cast<uint8_t>(c), 0};
      }
    }
    map_.index.reserve(static_cast<size_t>(map_.width) * map_.height);
    return true;
  }

  bool row(const std::string& line, int number) {
    if (line.empty() && rows_ == map_.height) return true;  // trailing blank lines
    if (rows_ == map_.height) return fail(err_, number, "more rows than the size says");
    if (static_cast<int>(line.size()) != map_.width)
      return fail(err_, number, "expected " + std::to_string(map_.width) + " pixels in this row, got " +
                                    std::to_string(line.size()));
    for (char ch : line) {
      auto it = legend_.find(ch);
      if (it == legend_.end())
        return fail(err_, number, std::string("character '") + ch + "' is not in the legend");
      map_.index.push_back(it->second.index);
      map_.mask.push_back(it->second.mask);
    }
    ++rows_;
    return true;
  }

  ParseError& err_;
  Pixmap map_;
  std::map<char, Ink> legend_;
  std::map<char, int> legendColour_;
  bool haveKind_ = false;
  bool haveHotspot_ = false;
  int rows_ = 0;
};

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

int rowBytes(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// Rows bottom-up, each padded to 4 bytes, as a DIB stores them.
void putBits(std::vector<uint8_t>& out, const Pixmap& map, const std::vector<uint8_t>& values,
             int bpp) {
  int stride = rowBytes(map.width, bpp);
  for (int y = map.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < map.width; ++x) {
      unsigned v = values[static_cast<size_t>(y) * map.width + x];
      int bit = x * bpp;
      int shift = 8 - bpp - (bit % 8);
      row[bit / 8] |= static_cast<uint8_t>(v << shift);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

void putInfoHeader(std::vector<uint8_t>& out, int width, int height, int bpp, uint32_t imageSize) {
  put32(out, 40);
  put32(out, width);
  put32(out, height);
  put16(out, 1);
  put16(out, bpp);
  put32(out, 0);  // BI_RGB
  put32(out, imageSize);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
}

void putPalette(std::vector<uint8_t>& out, int colours) {
  for (int i = 0; i < colours; ++i) {
    uint32_t rgb = colours == 2 ? (i ? 0xFFFFFF : 0) : kStandardColours[i].rgb;
    put32(out, rgb);  // RGBQUAD: blue, green, red, reserved
  }
}

// The DIB of an icon or cursor image: header with the doubled height, palette,
// XOR bits, AND bits.
std::vector<uint8_t> iconImage(const Pixmap& map, int bpp) {
  std::vector<uint8_t> out;
  uint32_t xorSize = rowBytes(map.width, bpp) * map.height;
  uint32_t andSize = rowBytes(map.width, 1) * map.height;
  putInfoHeader(out, map.width, map.height * 2, bpp, xorSize + andSize);
  putPalette(out, 1 << bpp);
  putBits(out, map, map.index, bpp);
  putBits(out, map, map.mask, 1);
  return out;
}

}  // namespace

std::optional<Pixmap> parse(const std::string& text, ParseError& err) {
  return Parser(err).run(text);
}

const char* extensionFor(Kind kind) {
  switch (kind) {
    case Kind::Icon: return ".ico";
    case Kind::Cursor: return ".cur";
    case Kind::Bitmap: return ".bmp";
  }
  return "";
}

std::vector<uint8_t> encode(const Pixmap& map) {
  std::vector<uint8_t> out;
  if (map.kind == Kind::Bitmap) {
    uint32_t bits = rowBytes(map.width, 4) * map.height;
    uint32_t offset = 14 + 40 + 16 * 4;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + bits);
    put32(out, 0);
    put32(out, offset);
    putInfoHeader(out, map.width, map.height, 4, bits);
    putPalette(out, 16);
    putBits(out, map, map.index, 4);
    return out;
  }
  bool cursor = map.kind == Kind::Cursor;
  int bpp = cursor ? 1 : 4;
  std::vector<uint8_t> image = iconImage(map, bpp);
  put16(out, 0);
  put16(out, cursor ? 2 : 1);
  put16(out, 1);
  out.push_back(static_cast<uint8_t>(map.width & 0xFF));  // 256 is written as 0
  out.push_back(static_cast<uint8_t>(map.height & 0xFF));
  out.push_back(cursor ? 2 : 16);
  out.push_back(0);
  // An icon names its planes and bit count here; a cursor its hotspot.
  put16(out, cursor ? map.hotspotX : 1);
  put16(out, cursor ? map.hotspotY : bpp);
  put32(out, static_cast<uint32_t>(image.size()));
  put32(out, 6 + 16);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}



namespace {

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  putBE32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBE32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) blocks: icons are small, and the
// tool then needs no compression library.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t pos = 0;
  do {
    size_t n = std::min<size_t>(raw.size() - pos, 65535);
    bool last = pos + n == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBE32(out, (b << 16) | a);
  return out;
}

}  // namespace

std::vector<uint8_t> encodePng(const Pixmap& map) {
  if (map.kind == Kind::Cursor) return {};
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(map.height) * (1 + 4 * static_cast<size_t>(map.width)));
  for (int y = 0; y < map.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < map.width; ++x) {
      size_t i = static_cast<size_t>(y) * map.width + x;
      bool clear = map.kind == Kind::Icon && map.mask[i];
      uint32_t rgb = clear ? 0 : kStandardColours[map.index[i]].rgb;
      raw.push_back(static_cast<uint8_t>(rgb >> 16));
      raw.push_back(static_cast<uint8_t>(rgb >> 8));
      raw.push_back(static_cast<uint8_t>(rgb));
      raw.push_back(clear ? 0 : 255);
    }
  }
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBE32(header, static_cast<uint32_t>(map.width));
  putBE32(header, static_cast<uint32_t>(map.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", zlibStored(raw));
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace tw::pixmap
