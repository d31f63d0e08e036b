// The byte forms in which the clipboard's contents reach other programs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/surface.h"

namespace tw::display::x11 {

std::string latin1ToUtf8(std::string_view latin1);
// Code points above U+00FF and broken sequences become '?'.
std::string utf8ToLatin1(std::string_view utf8);

// A complete PNG file (8-bit RGB); empty when the image is empty or the
// encoder failed.
std::vector<uint8_t> encodePng(const Surface& image);
// A complete 24-bit BMP file: the 14-byte file header, a 40-byte info
// header and bottom-up rows padded to four bytes.
std::vector<uint8_t> encodeBmp(const Surface& image);

// Makes a selection's bytes the text a paste into our fields gets, where
// they lie: Latin-1 up to the first NUL. The bytes are Latin-1 already when
// the reply's type is STRING, UTF-8 otherwise.
void toPastedText(std::string& bytes, bool latin1);

}  // namespace tw::display::x11
