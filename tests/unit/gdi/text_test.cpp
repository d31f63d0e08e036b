// Text: TextOutA, GetTextExtentPoint32A, GetTextMetricsA, DrawTextA, fonts.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi/ui_font.h"
#include "gdi_fixture.h"

using namespace gdi_test;

namespace {
const uint32_t kPaper = 0xEEEEEE;

// What our face draws for s with its cell's top-left at (x, y): ink in fg,
// the rest of each cell in bg (or left alone when bg is negative).
void expectText(tw::Surface& img, int x, int y, const char* s, int n, uint32_t fg, int64_t bg) {
  const tw::BitmapFont& f = tw::uiFont();
  for (int i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    for (int cy = 0; cy < f.metrics().height; ++cy)
      for (int cx = 0; cx < f.advance(c); ++cx) {
        if (f.pixel(c, cx, cy)) img.setPixel(x + cx, y + cy, fg);
        else if (bg >= 0) img.setPixel(x + cx, y + cy, static_cast<uint32_t>(bg));
      }
    x += f.advance(c);
  }
}
}  // namespace

TEST(TextOutA, OpaqueFillsTheCellsWithTheBackgroundColour) {
  MemoryCanvas c(40, 20, kPaper);
  SelectObject(c.dc(), GetStockObject(DEFAULT_GUI_FONT));
  SetBkColor(c.dc(), RGB(0xC0, 0xC0, 0xC0));
  // An explicit length: the buffer has no terminator.
  const char text[3] = {'X', ':', ' '};
  ASSERT_TRUE(TextOutA(c.dc(), 2, 3, text, 3));
  tw::Surface expected(40, 20, kPaper);
  expectText(expected, 2, 3, text, 3, 0x000000, 0xC0C0C0);
  EXPECT_TRUE(sameImage(c.pixels(), expected, "text_opaque"));

  SIZE size;
  ASSERT_TRUE(GetTextExtentPoint32A(c.dc(), text, 3, &size));
  const tw::BitmapFont& f = tw::uiFont();
  EXPECT_EQ(size.cx, f.advance('X') + f.advance(':') + f.advance(' '));
  EXPECT_EQ(size.cy, 13);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

// Opaque text is kept drawn for the next draw of the same run: every draw,
// first or again, in other colours, after the run was let go for newer
// ones, too long to keep, and through a clip in parts and off the surface's
// edge, shows what the face draws.
TEST(TextOutA, OpaqueRunsDrawnAgainShowWhatTheFaceDraws) {
  struct Step { const char* s; int x, y; COLORREF fg, bk; };
  std::vector<Step> steps = {
      {"X: -32768", 2, 1, RGB(0, 0, 0), RGB(192, 192, 192)},
      {"X: -32768", 2, 1, RGB(0, 0, 0), RGB(192, 192, 192)},
      {"X: -32768", 9, 3, RGB(0, 0, 0), RGB(255, 255, 255)},
      {"X: -32768", -4, -5, RGB(255, 0, 0), RGB(192, 192, 192)},
      {"a run longer than any label of the panel is", -1, 2, RGB(0, 0, 255), RGB(1, 2, 3)},
  };
  // More runs than are kept, then the first again.
  const char* const labels[] = {"R", "G", "B", "x 1", "x 2", "x 3", "16x16", "24x24", "32x32"};
  for (const char* label : labels) steps.push_back({label, 3, 2, RGB(0, 0, 0), RGB(192, 192, 192)});
  steps.push_back(steps.front());
  for (const Step& k : steps) {
    SCOPED_TRACE(std::string(k.s) + " at " + std::to_string(k.x) + "," + std::to_string(k.y));
    MemoryCanvas c(60, 16, kPaper);
    ExcludeClipRect(c.dc(), 0, 6, 60, 8);
    ExcludeClipRect(c.dc(), 20, 0, 22, 16);
    SelectObject(c.dc(), GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(c.dc(), k.fg);
    SetBkColor(c.dc(), k.bk);
    const int n = static_cast<int>(std::strlen(k.s));
    ASSERT_TRUE(TextOutA(c.dc(), k.x, k.y, k.s, n));
    // The whole run, drawn with a margin, then what the canvas shows of it.
    tw::Surface drawn(400, 40, kPaper), expected(60, 16, kPaper);
    expectText(drawn, k.x + 10, k.y + 10, k.s, n, tw::pixelFromColorref(k.fg), tw::pixelFromColorref(k.bk));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 60; ++x)
        if (!(y >= 6 && y < 8) && !(x >= 20 && x < 22)) expected.setPixel(x, y, drawn.pixel(x + 10, y + 10));
    EXPECT_TRUE(sameImage(c.pixels(), expected, "text_run"));
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  }
}

TEST(TextOutA, TransparentDrawsInkOnlyAndAlignmentMovesTheCell) {
  MemoryCanvas c(60, 40, kPaper);
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextColor(c.dc(), RGB(255, 0, 0));
  ASSERT_TRUE(TextOutA(c.dc(), 1, 1, "Ag~\x01", 4));
  // Right and bottom alignment put the reference point at the far corner.
  SetTextAlign(c.dc(), TA_RIGHT | TA_BOTTOM);
  SIZE s;
  GetTextExtentPoint32A(c.dc(), "Ag", 2, &s);
  ASSERT_TRUE(TextOutA(c.dc(), 50, 35, "Ag", 2));
  tw::Surface expected(60, 40, kPaper);
  expectText(expected, 1, 1, "Ag~\x01", 4, 0xFF0000, -1);
  expectText(expected, 50 - s.cx, 35 - 13, "Ag", 2, 0xFF0000, -1);
  EXPECT_TRUE(sameImage(c.pixels(), expected, "text_transparent"));
}

TEST(TextOutA, HandlesZeroAndNegativeLengths) {
  MemoryCanvas c(4, 4, kPaper);
  EXPECT_TRUE(TextOutA(c.dc(), 0, 0, "abc", 0));
  EXPECT_FALSE(TextOutA(c.dc(), 0, 0, "abc", -1));
  EXPECT_TRUE(sameImage(c.pixels(), tw::Surface(4, 4, kPaper), "text_empty"));
}

TEST(Fonts, EveryRequestGetsTheUiFaceAndKeepsItsLogfont) {
  MemoryCanvas c(4, 4);
  HFONT asked = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  ASSERT_NE(asked, nullptr);
  TEXTMETRICA a{}, b{};
  HGDIOBJ old = SelectObject(c.dc(), asked);
  ASSERT_TRUE(GetTextMetricsA(c.dc(), &a));
  SelectObject(c.dc(), GetStockObject(DEFAULT_GUI_FONT));
  ASSERT_TRUE(GetTextMetricsA(c.dc(), &b));
  EXPECT_EQ(a.tmHeight, 13);
  EXPECT_EQ(a.tmAscent, 11);
  EXPECT_EQ(a.tmHeight, b.tmHeight);
  EXPECT_EQ(a.tmAveCharWidth, b.tmAveCharWidth);
  EXPECT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSY), 96);
  LOGFONTA lf{};
  EXPECT_EQ(GetObjectA(asked, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  SelectObject(c.dc(), old);
  EXPECT_TRUE(DeleteObject(asked));
}

TEST(DrawTextA, CentresOneLineAndUnderlinesThePrefixedCharacter) {
  MemoryCanvas c(60, 30, kPaper);
  SetBkMode(c.dc(), TRANSPARENT);
  RECT box{0, 0, 60, 30};
  RECT calc = box;
  EXPECT_EQ(DrawTextA(c.dc(), "&Save", -1, &calc, DT_SINGLELINE | DT_CALCRECT), 13);
  SIZE save;
  GetTextExtentPoint32A(c.dc(), "Save", 4, &save);
  EXPECT_EQ(calc.right - calc.left, save.cx);
  EXPECT_EQ(calc.bottom, 13);
  EXPECT_TRUE(sameImage(c.pixels(), tw::Surface(60, 30, kPaper), "drawtext_calc_draws_nothing"));

  ASSERT_GT(DrawTextA(c.dc(), "&Save", 5, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER), 0);
  tw::Surface expected(60, 30, kPaper);
  const int x = (60 - save.cx) / 2, y = (30 - 13) / 2;
  expectText(expected, x, y, "Save", 4, 0, -1);
  const int sw = tw::uiFont().advance('S');
  expected.fill(tw::Rect::fromSize(x, y + 12, sw - 1, 1), 0);
  EXPECT_TRUE(sameImage(c.pixels(), expected, "drawtext_prefix"));
}

TEST(DrawTextA, PrefixRulesAndWordBreak) {
  MemoryCanvas c(4, 4);
  SIZE amp;
  GetTextExtentPoint32A(c.dc(), "a&b", 3, &amp);
  struct Case { const char* text; UINT flags; int width; };
  const Case cases[] = {
      {"a&&b", 0, amp.cx},                // && gives one &
      {"a&b", DT_NOPREFIX, amp.cx},       // taken literally
  };
  for (const Case& k : cases) {
    RECT r{0, 0, 100, 100};
    DrawTextA(c.dc(), k.text, -1, &r, k.flags | DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.right, k.width) << k.text;
  }
  // Words wrap to fit the width; two lines of 13 pixels.
  SIZE word;
  GetTextExtentPoint32A(c.dc(), "Hello", 5, &word);
  RECT r{0, 0, word.cx + 2, 100};
  EXPECT_EQ(DrawTextA(c.dc(), "Hello there", -1, &r, DT_WORDBREAK | DT_CALCRECT), 26);
  // An ellipsis replaces what does not fit.
  SIZE cut;
  GetTextExtentPoint32A(c.dc(), "He...", 5, &cut);
  MemoryCanvas drawn(40, 13, kPaper), typed(40, 13, kPaper);
  RECT e{0, 0, cut.cx, 13};
  DrawTextA(drawn.dc(), "Hello", -1, &e, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  TextOutA(typed.dc(), 0, 0, "He...", 5);
  EXPECT_TRUE(sameImage(drawn.pixels(), typed.pixels(), "drawtext_ellipsis"));
  // Explicit line breaks.
  RECT r2{0, 0, 100, 100};
  EXPECT_EQ(DrawTextA(c.dc(), "a\r\nb\nc", -1, &r2, DT_CALCRECT), 39);
}

TEST(ExtTextOutA, OpaqueFillsTheRectangleAndClippedKeepsInkInside) {
  MemoryCanvas c(30, 16, kPaper);
  SetBkColor(c.dc(), RGB(0, 0, 255));
  SetBkMode(c.dc(), TRANSPARENT);
  RECT r{1, 1, 6, 15};  // narrower than "WW"
  ASSERT_TRUE(ExtTextOutA(c.dc(), 2, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "WW", 2, nullptr));
  tw::Surface expected(30, 16, kPaper);
  expected.fill(tw::Rect{1, 1, 6, 15}, 0x0000FF);
  tw::Surface ink(30, 16, kPaper);
  expectText(ink, 2, 2, "WW", 2, 0x000000, -1);
  for (int y = 1; y < 15; ++y)
    for (int x = 1; x < 6; ++x)
      if (ink.pixel(x, y) == 0) expected.setPixel(x, y, 0);
  EXPECT_TRUE(sameImage(c.pixels(), expected, "exttextout"));
}

// Ink through a clip in parts and ETO_CLIPPED, with advances that step
// back over the previous glyph, jump ahead, and start off the surface.
TEST(ExtTextOutA, InkFollowsTheAdvancesThroughAClipInParts) {
  struct Case { const char* name; int x, y; const char* s; std::vector<INT> dx; bool limit; };
  const Case cases[] = {
      {"own advances", 2, 1, "MW@#g", {}, false},
      {"overlapping and jumping", 4, 2, "AbWm", {3, -2, 12, 5}, false},
      {"off the left and top", -3, -4, "Wide", {}, false},
      {"inside a rectangle", 1, 1, "MWMWMW", {}, true},
  };
  const tw::BitmapFont& f = tw::uiFont();
  const RECT limit{5, 3, 30, 11};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const int n = static_cast<int>(std::strlen(k.s));
    MemoryCanvas c(40, 16, kPaper);
    // Two parts: a band across the middle and a column are clipped away.
    ExcludeClipRect(c.dc(), 0, 6, 40, 8);
    ExcludeClipRect(c.dc(), 14, 0, 16, 16);
    SetBkMode(c.dc(), TRANSPARENT);
    SetTextColor(c.dc(), RGB(0, 0, 0));
    ASSERT_TRUE(ExtTextOutA(c.dc(), k.x, k.y, k.limit ? ETO_CLIPPED : 0, k.limit ? &limit : nullptr,
                            k.s, static_cast<UINT>(n), k.dx.empty() ? nullptr : k.dx.data()));
    tw::Surface want(40, 16, kPaper);
    for (int i = 0, at = k.x; i < n; ++i) {
      const auto ch = static_cast<unsigned char>(k.s[i]);
      for (int py = 0; py < 16; ++py)
        for (int px = 0; px < 40; ++px) {
          const bool clipped = (py >= 6 && py < 8) || (px >= 14 && px < 16) ||
                               (k.limit && !(px >= limit.left && px < limit.right &&
                                             py >= limit.top && py < limit.bottom));
          if (!clipped && f.pixel(ch, px - at, py - k.y)) want.setPixel(px, py, 0);
        }
      at += k.dx.empty() ? f.advance(ch) : k.dx[i];
    }
    EXPECT_TRUE(sameImage(c.pixels(), want, std::string("exttext_") + k.name));
  }
}
