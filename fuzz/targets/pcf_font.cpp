// The PCF font reader the UI face borrows other scripts' glyphs through:
// any bytes as a font, and every glyph asked of what reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gdi/pcf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::optional<tw::gdi::PcfFont> font = tw::gdi::PcfFont::read(std::vector<uint8_t>(data, data + size), &error);
  if (!font) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  // The code points of the fixture's glyphs and a spread of the rest.
  for (char32_t cp = 0; cp < 0x10000; cp += cp < 0x500 ? 1 : 0x3D) {
    std::optional<tw::gdi::PcfGlyph> g = font->glyph(cp);
    if (g && (g->width < 0 || g->width > 32 || g->rows.size() != static_cast<size_t>(g->ascent + g->descent)))
      std::abort();
  }
  return 0;
}
