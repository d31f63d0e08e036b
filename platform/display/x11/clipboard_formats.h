// The byte forms in which the clipboard's contents reach other programs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/surface.h"

namespace tw::display::x11 {

// CF_TEXT is in the layer's ANSI code page, UTF-8.

// The bytes of a text offered to other programs: for UTF8_STRING, CF_TEXT
// as it is, well-formed (a byte that starts no character becomes U+FFFD,
// the only change); for STRING, Latin-1.
std::string offeredText(std::string_view cfText, bool latin1);

std::string latin1ToUtf8(std::string_view latin1);
// Code points above U+00FF and broken sequences become '?'.
std::string utf8ToLatin1(std::string_view utf8);
// The same into out, which may be in itself (the Latin-1 is never longer);
// returns the length written.
size_t utf8ToLatin1(const char* in, size_t size, char* out);

// A complete PNG file (8-bit RGB); empty when the image is empty or the
// encoder failed.
std::vector<uint8_t> encodePng(const Surface& image);
// A complete 24-bit BMP file: the 14-byte file header, a 40-byte info
// header and bottom-up rows padded to four bytes.
std::vector<uint8_t> encodeBmp(const Surface& image);

// Makes a selection's bytes the text a paste into our fields gets, where
// they lie: well-formed UTF-8 up to the first NUL. The bytes are Latin-1
// when the reply's type is STRING, UTF-8 otherwise; a UTF-8 byte that starts
// no character (an overlong form, a surrogate, a sequence cut short) becomes
// U+FFFD, so no broken sequence reaches a field.
void toPastedText(std::string& bytes, bool latin1);

}  // namespace tw::display::x11
