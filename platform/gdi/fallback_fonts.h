// The glyphs the UI face lacks (Greek, Cyrillic, CJK, symbols), borrowed
// from the fixed fonts of Debian's xfonts-base: 6x13 and, for the CJK
// characters it lacks, 12x13ja. Both are 13 pixels a line with the
// baseline 11 rows down, the UI face's own line, so a borrowed glyph sits
// on the same baseline and needs no scaling.
//
// A font is read the first time a character needs it, from its gzip file,
// within size limits, and checked; one that is missing or broken is said
// once on standard error, and its characters are drawn as the missing-glyph
// box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gdi/pcf_font.h"

namespace tw::gdi {

// The glyph of cp from the first font that has it.
std::optional<PcfGlyph> fallbackGlyph(char32_t cp);

// The bytes of a gzip-compressed (or plain) font file, at most
// PcfFont::kMaxBytes once inflated; nothing, and error set, when the file
// cannot be read, is too large or its gzip data is broken.
std::optional<std::vector<uint8_t>> readFontFile(const std::string& path, std::string* error);

// readFontFile, then PcfFont::read.
std::optional<PcfFont> readPcfFile(const std::string& path, std::string* error);

// How many font files have been read so far: none until a character needs
// one.
int fallbackFontsRead();

}  // namespace tw::gdi
