// The reader of the PCF fonts other scripts are drawn from. The fixtures
// are made from fixtures/tiny.bdf by bdftopcf, in three layouts of the
// bits: its default (tiny.pcf), "-l -L -p1 -u1" (tiny-lsb.pcf) and
// "-m -L -p4 -u4" (tiny-units.pcf).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gdi/fallback_fonts.h"
#include "gdi/pcf_font.h"

namespace {

using tw::gdi::PcfFont;
using tw::gdi::PcfGlyph;

const std::string kFixtures = std::string(TW_SOURCE_DIR) + "/tests/unit/font/fixtures/";

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A glyph's ink as '#' and '.' rows, top first.
std::vector<std::string> picture(const PcfGlyph& g) {
  std::vector<std::string> rows;
  for (uint32_t r : g.rows) {
    std::string row;
    for (int x = 0; x < g.width; ++x) row += (r >> x) & 1 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(PcfFont, ReadsTheGlyphsInEveryLayoutOfTheBits) {
  for (const char* file : {"tiny.pcf", "tiny-lsb.pcf", "tiny-units.pcf"}) {
    SCOPED_TRACE(file);
    std::string error;
    std::optional<PcfFont> font = PcfFont::read(bytesOf(kFixtures + file), &error);
    ASSERT_TRUE(font) << error;
    std::optional<PcfGlyph> zhe = font->glyph(0x0416);
    ASSERT_TRUE(zhe);
    EXPECT_EQ(zhe->advance, 6);
    EXPECT_EQ(zhe->ascent, 8);
    EXPECT_EQ(zhe->descent, 0);
    EXPECT_EQ(picture(*zhe), (std::vector<std::string>{"#.#.#", "#.#.#", "#.#.#", ".###.", ".###.", "#.#.#",
                                                      "#.#.#", "#.#.#"}));
    std::optional<PcfGlyph> kan = font->glyph(0x6F22);
    ASSERT_TRUE(kan);
    EXPECT_EQ(kan->advance, 12);
    EXPECT_EQ(kan->width, 11);
    EXPECT_EQ(kan->descent, 1);
    EXPECT_EQ(picture(*kan)[1], "..#.#######");
    EXPECT_TRUE(font->glyph('A'));
    // What the font lacks: in its ranges, outside them, beyond the BMP.
    for (char32_t none : {char32_t{'B'}, char32_t{0x0415}, char32_t{0xFFFF}, char32_t{0x1F600}})
      EXPECT_FALSE(font->glyph(none)) << static_cast<uint32_t>(none);
  }
}

TEST(PcfFont, BrokenBytesAreRefusedWithAReasonOrGiveNoGlyph) {
  const std::vector<uint8_t> good = bytesOf(kFixtures + "tiny.pcf");
  ASSERT_GT(good.size(), 100u);
  // The table directory: 8 bytes of head, then type, format, size, offset.
  auto entry = [](int i, int field) { return size_t{8} + 16 * static_cast<size_t>(i) + 4 * static_cast<size_t>(field); };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"the magic alone", {1, 'f', 'c', 'p'}});
  {
    auto b = good;
    b[1] = 'F';
    cases.push_back({"another magic", b});
  }
  {
    auto b = good;
    put32(b, 4, 100000);
    cases.push_back({"a table count past the limit", b});
  }
  cases.push_back({"the directory cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
  for (int i = 0; i < 8; ++i) {
    auto b = good;
    put32(b, entry(i, 3), 0xFFFFFFF0u);
    cases.push_back({"a table past the end", b});
  }
  for (size_t cut : {good.size() / 4, good.size() / 2, good.size() - 40})
    cases.push_back({"the file cut short", std::vector<uint8_t>(good.begin(), good.begin() + cut)});
  {
    auto b = good;
    for (size_t i = 200; i < b.size(); i += 7) b[i] ^= 0xA5;
    cases.push_back({"bytes changed all over", b});
  }
  cases.push_back({"too large", std::vector<uint8_t>(PcfFont::kMaxBytes + 1, 0)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    std::optional<PcfFont> font = PcfFont::read(c.bytes, &error);
    if (!font) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    // Read past the checks, it gives glyphs inside their bitmaps or none.
    for (char32_t cp : {char32_t{'A'}, char32_t{0x0416}, char32_t{0x6F22}}) {
      std::optional<PcfGlyph> g = font->glyph(cp);
      if (g) {
        EXPECT_EQ(g->rows.size(), static_cast<size_t>(g->ascent + g->descent));
      }
    }
  }
}

TEST(PcfFont, FontFilesAreInflatedWithinTheLimit) {
  const std::string dir = std::string(TW_BINARY_DIR) + "/pcf_test";
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  auto shell = [](const std::string& command) { return std::system(command.c_str()) == 0; };
  ASSERT_TRUE(shell("gzip -c '" + kFixtures + "tiny.pcf' > '" + dir + "/tiny.pcf.gz'"));
  ASSERT_TRUE(shell("head -c $(( $(stat -c %s '" + dir + "/tiny.pcf.gz') / 2 )) '" + dir + "/tiny.pcf.gz' > '" + dir +
                    "/cut.pcf.gz'"));
  ASSERT_TRUE(shell("head -c 20000000 /dev/zero | gzip -c > '" + dir + "/bomb.pcf.gz'"));
  std::string error;
  std::optional<PcfFont> font = tw::gdi::readPcfFile(dir + "/tiny.pcf.gz", &error);
  ASSERT_TRUE(font) << error;
  EXPECT_TRUE(font->glyph(0x0416));
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"/cut.pcf.gz", "broken gzip data"},
      {"/bomb.pcf.gz", "font too large once inflated"},
      {"/none.pcf.gz", "cannot be opened"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(tw::gdi::readPcfFile(dir + c.file, &error)) << c.file;
    EXPECT_EQ(error, c.error) << c.file;
  }
}

}  // namespace
