#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gdi/ui_font.h"

namespace {

using tw::uiFont;

// Rows [first, last] of c that hold ink, or {-1, -1}.
std::pair<int, int> inkRows(unsigned char c) {
  int first = -1, last = -1;
  for (int y = 0; y < uiFont().metrics().height; ++y)
    for (int x = 0; x < uiFont().advance(c); ++x)
      if (uiFont().pixel(c, x, y)) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

// Text drawn left to right from x 0, as '#' and '.' rows.
std::vector<std::string> render(const std::string& text) {
  const int h = uiFont().metrics().height;
  std::vector<std::string> rows(static_cast<size_t>(h));
  for (unsigned char c : text)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < uiFont().advance(c); ++x) rows[static_cast<size_t>(y)] += uiFont().pixel(c, x, y) ? '#' : '.';
  return rows;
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

TEST(UiFont, CharactersOutsideAsciiGetTheBox) {
  const std::vector<std::string> box = render("\x01");
  EXPECT_EQ(uiFont().advance(1), uiFont().advance('0'));
  for (int c : {0, 31, 127, 160, 255}) EXPECT_EQ(render(std::string(1, static_cast<char>(c))), box) << c;
  EXPECT_NE(box, render(" "));
  EXPECT_EQ(box[3], "#####.");
  EXPECT_EQ(box[6], "#...#.");
  EXPECT_EQ(box[10], "#####.");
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
