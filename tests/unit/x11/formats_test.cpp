// The backend's pure conversions: pixel layouts, text encodings, cursor bitmaps.
#include "gtest/gtest.h"
#include "display/x11/clipboard_formats.h"
#include "display/x11/cursor_shape.h"
#include "display/x11/pixel_format.h"

namespace tw::display::x11 {
namespace {

TEST(PixelFormat, EncodesAndDecodesThroughTheVisualsMasks) {
  struct Case {
    const char* name;
    uint32_t r, g, b;
    uint32_t rgb;
    uint32_t pixel;      // encode(rgb)
    uint32_t decoded;    // decode(pixel)
  };
  const Case cases[] = {
      {"888", 0xFF0000, 0xFF00, 0xFF, 0x123456, 0x123456, 0x123456},
      {"bgr888", 0xFF, 0xFF00, 0xFF0000, 0x123456, 0x563412, 0x123456},
      {"565 white", 0xF800, 0x7E0, 0x1F, 0xFFFFFF, 0xFFFF, 0xFFFFFF},
      {"565", 0xF800, 0x7E0, 0x1F, 0x12F0A5, 0x1794, 0x10F3A5},
      {"555 grey", 0x7C00, 0x3E0, 0x1F, 0x808080, 0x4210, 0x848484},
      {"101010", 0x3FF00000, 0xFFC00, 0x3FF, 0xFF0080, 0x3FC00200, 0xFF0080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelFormat f(c.r, c.g, c.b);
    EXPECT_EQ(f.encode(c.rgb), c.pixel);
    EXPECT_EQ(f.decode(c.pixel), c.decoded);
  }
  EXPECT_TRUE(PixelFormat(0xFF0000, 0xFF00, 0xFF).isRgb());
  EXPECT_FALSE(PixelFormat(0xFF, 0xFF00, 0xFF0000).isRgb());
}

TEST(TextEncodings, Latin1SurvivesUtf8AndTheRestBecomesQuestionMarks) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(utf8ToLatin1(latin1ToUtf8(all)), all);
  EXPECT_EQ(latin1ToUtf8("\xE9\xFF"), "\xC3\xA9\xC3\xBF");

  struct Case {
    const char* utf8;
    const char* latin1;
  };
  const Case cases[] = {
      {"\xE2\x82\xAC 5", "? 5"},          // the euro sign: no Latin-1
      {"\xF0\x9F\x8E\xA8!", "?!"},        // outside the BMP
      {"a\xFF" "b", "a?b"},               // no UTF-8 byte at all
      {"a\x80" "b", "a?b"},               // a stray continuation
      {"a\xC3", "a?"},                    // cut short at the end
      {"\xC3(", "?("},                    // cut short by a new character
      {"a\xC0\x80" "b", "a?b"},           // an overlong NUL
      {"\xC1\x81", "?"},                  // an overlong 'A'
      {"\xE0\x83\xA9", "?"},              // an overlong e acute
      {"\xF0\x80\x80\x80!", "?!"},        // an overlong NUL of four bytes
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
}

TEST(TextEncodings, TextOfferedAsUtf8IsTheFieldsTextAndAsStringItsLatin1) {
  struct Case {
    const char* text;     // CF_TEXT: UTF-8
    const char* utf8;     // UTF8_STRING
    const char* latin1;   // STRING
  };
  const Case cases[] = {
      {"#EFCDAB", "#EFCDAB", "#EFCDAB"},
      {"gr\xC3\xBCn_\xC3\x9F", "gr\xC3\xBCn_\xC3\x9F", "gr\xFCn_\xDF"},
      {"\xE2\x82\xAC \xD0\x96", "\xE2\x82\xAC \xD0\x96", "? ?"},  // no Latin-1 for these
      {"a\xFC" "b", "a\xEF\xBF\xBD" "b", "a?b"},                 // a byte of no character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(offeredText(c.text, false), c.utf8) << c.text;
    EXPECT_EQ(offeredText(c.text, true), c.latin1) << c.text;
  }
}

TEST(TextEncodings, APasteEndsAtTheFirstNulInEitherEncoding) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    bool latin1;
    std::string text;
  };
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD, for each byte of no character
  const Case cases[] = {
      {"ab\0cd"s, true, "ab"},
      {"\xC3\xA9\0x"s, false, "\xC3\xA9"},                   // UTF-8 passes unchanged
      {"\xE9t\xE9"s, true, "\xC3\xA9t\xC3\xA9"},               // STRING is Latin-1
      {"\xD0\x9F\xE6\x97\xA5\xF0\x9F\x98\x80"s, false, "\xD0\x9F\xE6\x97\xA5\xF0\x9F\x98\x80"},
      {"\0"s, false, ""},
      {"a\xF0\x80\x80\x80" "b"s, false, "a" + bad + bad + bad + bad + "b"},  // an overlong NUL is no NUL
      {"\xED\xA0\x80"s, false, bad + bad + bad},              // a surrogate
      {"x\xE6\x97"s, false, "x" + bad + bad},                 // cut short
  };
  for (Case c : cases) {
    toPastedText(c.bytes, c.latin1);
    EXPECT_EQ(c.bytes, c.text);
  }
}

TEST(CursorBitmaps, TwoColoursMaskAndAFramedSquareForInvertingPixels) {
  IconImage c;
  c.width = c.height = 12;
  c.hotspot = {40, -3};  // outside: X refuses such a cursor
  c.andMask.assign(144, 1);
  c.xorColor.assign(144, 0);
  // A filled inverting square from (2,2) to (7,7) and two opaque pixels.
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 8; ++x) c.xorColor[y * 12 + x] = 0xFFFFFF;
  c.andMask[11 * 12 + 10] = 0;
  c.xorColor[11 * 12 + 10] = 0xF0F0F0;  // light: white
  c.andMask[11 * 12 + 11] = 0;          // black
  const CursorBitmaps s = cursorBitmaps(c);
  EXPECT_EQ(s.hotspot, (Point{11, 0}));
  struct Px {
    int x, y;
    bool shown, white;
  };
  const Px pixels[] = {
      {2, 2, true, false}, {7, 5, true, false},  // outer ring black
      {3, 3, true, true}, {6, 4, true, true},    // ring inside white
      {4, 4, false, false}, {5, 5, false, false},  // clear within
      {1, 1, false, false}, {0, 11, false, false}, // transparent image
      {10, 11, true, true}, {11, 11, true, false},
  };
  for (const Px& p : pixels) {
    EXPECT_EQ(s.shown(p.x, p.y), p.shown) << p.x << "," << p.y;
    if (p.shown) {
      EXPECT_EQ(s.white(p.x, p.y), p.white) << p.x << "," << p.y;
    }
  }
}

}  // namespace
}  // namespace tw::display::x11
