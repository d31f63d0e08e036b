#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gdi/fallback_fonts.h"
#include "gdi/ui_font.h"
#include "kernel/utf8.h"

namespace {

using tw::uiFont;

// Rows [first, last] of c that hold ink, or {-1, -1}.
std::pair<int, int> inkRows(char32_t c) {
  int first = -1, last = -1;
  for (int y = 0; y < uiFont().metrics().height; ++y)
    for (int x = 0; x < uiFont().advance(c); ++x)
      if (uiFont().pixel(c, x, y)) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

// UTF-8 text drawn left to right from x 0, as '#' and '.' rows.
std::vector<std::string> render(const std::string& text) {
  const int h = uiFont().metrics().height;
  std::vector<std::string> rows(static_cast<size_t>(h));
  for (size_t i = 0; i < text.size(); i = tw::utf8::next(text, i)) {
    const char32_t c = tw::utf8::decode(text, i).cp;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < uiFont().advance(c); ++x) rows[static_cast<size_t>(y)] += uiFont().pixel(c, x, y) ? '#' : '.';
  }
  return rows;
}

std::string utf8Of(char32_t c) {
  std::string s;
  tw::utf8::append(s, c);
  return s;
}

// Black on the classic button face, enlarged 4 times, for a person to look at.
void writePng(const std::string& path, const std::vector<std::string>& rows) {
  const int scale = 4, w = static_cast<int>(rows[0].size()) * scale, h = static_cast<int>(rows.size()) * scale;
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> line(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool ink = rows[static_cast<size_t>(y / scale)][static_cast<size_t>(x / scale)] == '#';
      png_byte* p = &line[static_cast<size_t>(x) * 3];
      p[0] = ink ? 0 : 0xD4, p[1] = ink ? 0 : 0xD0, p[2] = ink ? 0 : 0xC8;
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

TEST(UiFont, MetricsOfTheClassicEightPointFace) {
  const tw::FontMetrics& m = uiFont().metrics();
  EXPECT_EQ(m.height, 13);
  EXPECT_EQ(m.ascent, 11);
  EXPECT_EQ(m.descent, 2);
  EXPECT_EQ(m.ascent + m.descent, m.height);
  EXPECT_EQ(m.internalLeading, 2);
  EXPECT_EQ(m.externalLeading, 0);
  EXPECT_EQ(m.aveCharWidth, 5);
  EXPECT_EQ(m.weight, 400);
  int widest = 0;
  for (int c = 32; c <= 126; ++c) widest = std::max(widest, uiFont().advance(static_cast<unsigned char>(c)));
  EXPECT_EQ(m.maxCharWidth, widest);

  // The glyphs stand where the metrics say: capitals and digits 8 rows tall
  // on the baseline, lower case 6, descenders within the descent.
  const int baseline = m.ascent - 1;  // the last row above the baseline
  for (unsigned char c : std::string("HEXT0123456789bdhkl"))
    EXPECT_EQ(inkRows(c), std::make_pair(baseline - 7, baseline)) << c;
  for (unsigned char c : std::string("acemnorsuvwxz"))
    EXPECT_EQ(inkRows(c), std::make_pair(baseline - 5, baseline)) << c;
  for (unsigned char c : std::string("gpqy"))
    EXPECT_EQ(inkRows(c), std::make_pair(baseline - 5, m.height - 1)) << c;
  for (unsigned char c = '0'; c <= '9'; ++c) EXPECT_EQ(uiFont().advance(c), 6) << c;
}

TEST(UiFont, EveryPrintableGlyphHasInkAndItsSpacing) {
  const int h = uiFont().metrics().height;
  for (int code = 32; code <= 126; ++code) {
    auto c = static_cast<unsigned char>(code);
    int w = uiFont().advance(c);
    int ink = 0, inSpacing = 0, inLeading = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (uiFont().pixel(c, x, y)) {
          ++ink;
          inSpacing += x == w - 1;
          inLeading += y < uiFont().metrics().internalLeading;
        }
    if (c == ' ')
      EXPECT_EQ(ink, 0);
    else
      EXPECT_GT(ink, 0) << c;
    EXPECT_EQ(inSpacing, 0) << "glyph " << c << " touches its neighbour";
    EXPECT_EQ(inLeading, 0) << "glyph " << c << " reaches into the leading";
    EXPECT_FALSE(uiFont().pixel(c, w, 5)) << c;
    EXPECT_FALSE(uiFont().pixel(c, -1, 5)) << c;
    EXPECT_FALSE(uiFont().pixel(c, 0, h)) << c;
  }
}

TEST(UiFont, ControlCharactersGetTheBox) {
  const std::vector<std::string> box = render("\x01");
  EXPECT_EQ(uiFont().advance(1), uiFont().advance('0'));
  for (char32_t c : {0x00u, 0x1Fu, 0x7Fu, 0x80u, 0x9Fu}) EXPECT_EQ(render(utf8Of(c)), box) << static_cast<uint32_t>(c);
  EXPECT_NE(box, render(" "));
  EXPECT_EQ(box[3], "#####.");
  EXPECT_EQ(box[6], "#...#.");
  EXPECT_EQ(box[10], "#####.");
}

TEST(UiFont, EveryLatinCharacterHasAGlyphOfItsOwnWithoutTheOtherFonts) {
  const std::vector<std::string> box = render("\x01");
  const int h = uiFont().metrics().height;
  const int fontsRead = tw::gdi::fallbackFontsRead();
  for (char32_t c = 0xA0; c <= 0x17F; ++c) {
    const std::vector<std::string> rows = render(utf8Of(c));
    EXPECT_NE(rows, box) << std::hex << static_cast<uint32_t>(c);
    int ink = 0, inSpacing = 0;
    const int w = uiFont().advance(c);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (uiFont().pixel(c, x, y)) ++ink, inSpacing += x == w - 1;
    EXPECT_EQ(ink > 0, c != 0xA0) << std::hex << static_cast<uint32_t>(c);
    EXPECT_EQ(inSpacing, 0) << "U+" << std::hex << static_cast<uint32_t>(c) << " touches its neighbour";
  }
  // None of them needed a font file.
  EXPECT_EQ(tw::gdi::fallbackFontsRead(), fontsRead);
}

TEST(UiFont, AccentedLettersAreTheirLetterWithTheMarkInTheLeadingOrAboveTheSmallLetters) {
  struct Case {
    const char* accented;
    char base;
    int firstRowOfLetter;  // the letter's rows from here down are the base's own
    std::pair<int, int> ink;
  };
  const Case cases[] = {
      {"\u00FC", 'u', 5, {3, 10}},   // ü: the dots one clear row above the x-height
      {"\u00C9", 'E', 3, {0, 10}},   // É: the acute in the two rows of leading
      {"\u00E7", 'c', 0, {5, 12}},   // ç: the cedilla below the baseline
      {"\u0159", 'r', 5, {2, 10}},   // ř
      {"\u0105", 'a', 0, {5, 12}},   // ą
      {"\u00E9", 'e', 5, {2, 10}},   // é
  };
  for (const Case& c : cases) {
    const std::vector<std::string> mine = render(c.accented), base = render(std::string(1, c.base));
    EXPECT_EQ(inkRows(tw::utf8::decode(c.accented, std::char_traits<char>::length(c.accented)).cp), c.ink)
        << c.accented;
    if (mine[0].size() != base[0].size()) continue;  // a wide mark moved the letter
    for (size_t y = static_cast<size_t>(c.firstRowOfLetter); y < 11; ++y)
      EXPECT_EQ(mine[y], base[y]) << c.accented << " row " << y;
  }
  // 'i' under a mark above has no dot of its own.
  EXPECT_EQ(inkRows(0xED), std::make_pair(2, 10));
  EXPECT_EQ(render("\u00ED")[4], std::string(render("\u00ED")[4].size(), '.'));
}

TEST(UiFont, OtherScriptsComeFromTheFixedFontsReadWhenFirstNeeded) {
  const std::vector<std::string> box = render("\x01");
  // The tests before drew ASCII, Latin and control characters alone: no
  // font file was read for them.
  const int before = tw::gdi::fallbackFontsRead();
  EXPECT_EQ(before, 0);
  // Greek and Cyrillic from 6x13, on the face's baseline: capitals on the
  // rows of ours.
  EXPECT_NE(render("\u0416"), box);  // Ж
  EXPECT_EQ(inkRows(0x0416).second, 10);
  EXPECT_NE(render("\u03A9"), box);  // Ω
  EXPECT_EQ(uiFont().advance(0x03A9), 6);
  EXPECT_EQ(tw::gdi::fallbackFontsRead(), before + 1);
  // A kanji only 12x13ja has: the second font, read now and once.
  EXPECT_NE(render("\u6F22"), box);  // 漢
  EXPECT_EQ(uiFont().advance(0x6F22), 12);
  EXPECT_NE(render("\u3042"), box);  // あ
  EXPECT_EQ(tw::gdi::fallbackFontsRead(), before + 2);
  // An emoji and a character past Unicode neither font has are the box,
  // and read nothing more.
  EXPECT_EQ(render("\U0001F600"), box);
  EXPECT_EQ(render(utf8Of(0x10FFFF)), box);
  EXPECT_EQ(tw::gdi::fallbackFontsRead(), before + 2);
  writePng(std::string(TW_BINARY_DIR) + "/font_scripts.png",
           render("Gr\u00FCn \u00DF \u00C5\u00C6\u00D8 \u0141\u00F3d\u017A \u0158\u0115 \u039A\u03B1\u03BB\u03B7 "
                  "\u041F\u0440\u0438\u0432\u0435\u0442 \u65E5\u672C \U0001F600"));
}

// Where the fonts are missing, their characters are the box, and the
// reason is said once on standard error. In a fresh process of its own:
// this one has read the fonts already.
TEST(UiFont, WithoutTheFixedFontsOtherScriptsAreTheBox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("TINTWELL_FONT_DIR", "/nonexistent", 1);
        const std::vector<std::string> box = render("\x01");
        const bool boxes = render("\u0416") == box && render("\u6F22") == box && render("\u00FC") != box;
        std::exit(boxes && tw::gdi::fallbackFontsRead() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "font /nonexistent/6x13.pcf.gz: cannot be opened\n.*12x13ja.pcf.gz: cannot be opened");
}

TEST(UiFont, RenderedText) {
  // A sample of what the panel and the dialogs show, left for a person to
  // look at beside the test output.
  writePng(std::string(TW_BINARY_DIR) + "/font_sample.png",
           render("X: -32768 Y: 0 x 1 16x16 #EFCDAB Tintwell Version 1.0 Save as ... File Help"));

  const std::vector<std::string> expected = {
      "..............",
      "..............",
      "..............",
      "#....#.#......",
      "#....#........",
      "#....#.#..###.",
      "######.#.#..#.",
      "#....#.#.#..#.",
      "#....#.#.#..#.",
      "#....#.#.#..#.",
      "#....#.#..###.",
      "............#.",
      "..........##..",
  };
  std::vector<std::string> actual = render("Hig");
  if (actual != expected) writePng(std::string(TW_BINARY_DIR) + "/font_Hig_actual.png", actual);
  EXPECT_EQ(actual, expected);
}

}  // namespace
