#include "gdi/fallback_fonts.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/shared_library.h"

namespace tw::gdi {

namespace {

// Where Debian's xfonts-base puts its fonts; TINTWELL_FONT_DIR names
// another folder (tests).
constexpr const char* kFontDir = "/usr/share/fonts/X11/misc";
constexpr const char* kFontFiles[] = {"6x13.pcf.gz", "12x13ja.pcf.gz"};
constexpr size_t kMaxFileBytes = 8u << 20;

int& readCount() {
  static int n = 0;
  return n;
}

// zlib, opened when the first font is read.
struct Zlib {
  decltype(&::inflateInit2_) init = nullptr;
  decltype(&::inflate) inflate = nullptr;
  decltype(&::inflateEnd) end = nullptr;
};

const Zlib* zlib() {
  static const Zlib* loaded = [] () -> const Zlib* {
    static display::SharedLibrary lib({"libz.so.1"});
    static Zlib z;
    if (!lib.bind(z.init, "inflateInit2_") || !lib.bind(z.inflate, "inflate") || !lib.bind(z.end, "inflateEnd"))
      return nullptr;
    return &z;
  }();
  return loaded;
}

bool inflateGzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::string* error) {
  const Zlib* z = zlib();
  if (!z) {
    *error = "zlib is not available";
    return false;
  }
  z_stream s{};
  // 16 + the largest window: a gzip member.
  if (z->init(&s, 16 + MAX_WBITS, ZLIB_VERSION, static_cast<int>(sizeof s)) != Z_OK) {
    *error = "zlib would not start";
    return false;
  }
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = static_cast<uInt>(in.size());
  out.clear();
  int r = Z_OK;
  while (r == Z_OK) {
    if (out.size() >= PcfFont::kMaxBytes) {
      r = Z_BUF_ERROR;
      break;
    }
    const size_t have = out.size();
    out.resize(std::min(PcfFont::kMaxBytes, have + (256u << 10)));
    s.next_out = out.data() + have;
    s.avail_out = static_cast<uInt>(out.size() - have);
    r = z->inflate(&s, Z_NO_FLUSH);
    out.resize(out.size() - s.avail_out);
    if (r == Z_BUF_ERROR && s.avail_in == 0) break;  // cut short
  }
  z->end(&s);
  if (r != Z_STREAM_END) {
    *error = out.size() >= PcfFont::kMaxBytes ? "font too large once inflated" : "broken gzip data";
    return false;
  }
  return true;
}

struct LoadedFont {
  const char* file;
  bool tried = false;
  std::optional<PcfFont> font;
};

}  // namespace

std::optional<std::vector<uint8_t>> readFontFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot be opened";
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<size_t>(size) > kMaxFileBytes) {
    *error = "file too large";
    return std::nullopt;
  }
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    *error = "cannot be read";
    return std::nullopt;
  }
  ++readCount();
  if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) {
    std::vector<uint8_t> plain;
    if (!inflateGzip(bytes, plain, error)) return std::nullopt;
    bytes = std::move(plain);
  }
  return bytes;
}

std::optional<PcfFont> readPcfFile(const std::string& path, std::string* error) {
  std::optional<std::vector<uint8_t>> bytes = readFontFile(path, error);
  if (!bytes) return std::nullopt;
  return PcfFont::read(std::move(*bytes), error);
}

std::optional<PcfGlyph> fallbackGlyph(char32_t cp) {
  static LoadedFont fonts[] = {{kFontFiles[0], false, std::nullopt}, {kFontFiles[1], false, std::nullopt}};
  for (LoadedFont& f : fonts) {
    if (!f.tried) {
      f.tried = true;
      const char* dir = std::getenv("TINTWELL_FONT_DIR");
      const std::string path = std::string(dir && *dir ? dir : kFontDir) + "/" + f.file;
      std::string why;
      f.font = readPcfFile(path, &why);
      if (!f.font) std::fprintf(stderr, "tintwell: font %s: %s\n", path.c_str(), why.c_str());
    }
    if (f.font)
      if (auto g = f.font->glyph(cp)) return g;
  }
  return std::nullopt;
}

int fallbackFontsRead() { return readCount(); }

}  // namespace tw::gdi
