// Regions and the brush painting calls.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {
const std::map<char, uint32_t> kLegend = {{'.', 0xFFFFFF}, {'#', 0x0000FF}, {'o', 0xFF0000}};
}

TEST(FillRgn, CoversLeftAndTopButNotRightAndBottom) {
  MemoryCanvas c(7, 5, 0xFFFFFF);
  HRGN r = CreateRectRgn(1, 1, 5, 4);
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
  ASSERT_TRUE(FillRgn(c.dc(), r, b));
  EXPECT_TRUE(sameImage(c.pixels(),
                        picture({".......",
                                 ".####..",
                                 ".####..",
                                 ".####..",
                                 "......."}, kLegend),
                        "fillrgn"));
  DeleteObject(b);
  DeleteObject(r);
}

TEST(FrameRgn, PaintsTheRingJustInsideTheRegion) {
  struct Case { const char* name; int w, h; std::vector<std::string> rows; };
  const Case cases[] = {
      {"1x1", 1, 1, {"........",
                     ".######.",
                     ".#....#.",
                     ".#....#.",
                     ".######.",
                     "........"}},
      {"2x1", 2, 1, {"........",
                     ".######.",
                     ".##..##.",
                     ".##..##.",
                     ".######.",
                     "........"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MemoryCanvas c(8, 6, 0xFFFFFF);
    HRGN r = CreateRectRgn(1, 1, 7, 5);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    ASSERT_TRUE(FrameRgn(c.dc(), r, b, k.w, k.h));
    EXPECT_TRUE(sameImage(c.pixels(), picture(k.rows, kLegend), std::string("framergn_") + k.name));
    DeleteObject(b);
    DeleteObject(r);
  }
}

TEST(FrameRgn, FollowsTheOutlineOfAComplexRegion) {
  MemoryCanvas c(6, 6, 0xFFFFFF);
  HRGN l = CreateRectRgn(0, 0, 3, 6);
  HRGN foot = CreateRectRgn(0, 3, 6, 6);
  EXPECT_EQ(CombineRgn(l, l, foot, RGN_OR), COMPLEXREGION);
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
  ASSERT_TRUE(FrameRgn(c.dc(), l, b, 1, 1));
  EXPECT_TRUE(sameImage(c.pixels(),
                        picture({"###...",
                                 "#.#...",
                                 "#.#...",
                                 "#..###",
                                 "#....#",
                                 "######"}, kLegend),
                        "framergn_l"));
  DeleteObject(b);
  DeleteObject(foot);
  DeleteObject(l);
}

TEST(CombineRgn, GivesTheKindOfTheResult) {
  struct Case { int mode; RECT a, b; int kind; RECT box; };
  const Case cases[] = {
      {RGN_AND, {0, 0, 4, 4}, {2, 2, 6, 6}, SIMPLEREGION, {2, 2, 4, 4}},
      {RGN_AND, {0, 0, 2, 2}, {3, 3, 6, 6}, NULLREGION, {0, 0, 0, 0}},
      {RGN_OR, {0, 0, 4, 4}, {2, 2, 6, 6}, COMPLEXREGION, {0, 0, 6, 6}},
      {RGN_OR, {0, 0, 2, 4}, {2, 0, 4, 4}, SIMPLEREGION, {0, 0, 4, 4}},  // two halves, one rectangle
      {RGN_DIFF, {0, 0, 4, 4}, {0, 0, 2, 4}, SIMPLEREGION, {2, 0, 4, 4}},
      {RGN_XOR, {0, 0, 4, 4}, {0, 0, 4, 4}, NULLREGION, {0, 0, 0, 0}},
      {RGN_XOR, {0, 0, 4, 4}, {2, 0, 6, 4}, COMPLEXREGION, {0, 0, 6, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    HRGN a = CreateRectRgnIndirect(&k.a), b = CreateRectRgnIndirect(&k.b), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, k.mode), k.kind);
    RECT box;
    EXPECT_EQ(GetRgnBox(d, &box), k.kind);
    EXPECT_EQ(box.left, k.box.left);
    EXPECT_EQ(box.top, k.box.top);
    EXPECT_EQ(box.right, k.box.right);
    EXPECT_EQ(box.bottom, k.box.bottom);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
  }
  HRGN r = CreateRectRgn(5, 5, 1, 1);  // corners in either order
  EXPECT_TRUE(PtInRegion(r, 1, 1));
  EXPECT_FALSE(PtInRegion(r, 5, 1));
  EXPECT_TRUE(SetRectRgn(r, 0, 0, 2, 2));
  EXPECT_EQ(OffsetRgn(r, 3, 0), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(r, 4, 1));
  EXPECT_EQ(CombineRgn(r, r, nullptr, 99), ERROR);
  DeleteObject(r);
}

TEST(FillRect, TakesSystemColourNumbersAndFollowsSetSysColors) {
  MemoryCanvas c(3, 1, 0xFFFFFF);
  RECT r0{0, 0, 1, 1}, r1{1, 0, 2, 1}, r2{2, 0, 3, 1};
  EXPECT_TRUE(FillRect(c.dc(), &r0, reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1)));
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  EXPECT_TRUE(FillRect(c.dc(), &r1, face));
  const INT which[] = {COLOR_BTNFACE};
  const COLORREF to[] = {RGB(1, 2, 3)};
  ASSERT_TRUE(SetSysColors(1, which, to));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
  EXPECT_TRUE(FillRect(c.dc(), &r2, face));  // the same brush, now the new colour
  EXPECT_TRUE(sameImage(c.pixels(), picture({"SFN"}, {{'S', 0x808080}, {'F', 0xC0C0C0}, {'N', 0x010203}}),
                        "syscolor_fill"));
}

TEST(FrameRectAndFriends, DrawTheirOutlines) {
  MemoryCanvas c(6, 5, 0xFFFFFF);
  RECT r{0, 0, 5, 4};
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
  EXPECT_TRUE(FrameRect(c.dc(), &r, b));
  RECT inv{1, 1, 3, 2};
  EXPECT_TRUE(InvertRect(c.dc(), &inv));  // white becomes black
  EXPECT_TRUE(sameImage(c.pixels(),
                        picture({"#####.",
                                 "#KK.#.",
                                 "#...#.",
                                 "#####.",
                                 "......"},
                                {{'.', 0xFFFFFF}, {'#', 0x0000FF}, {'K', 0x000000}}),
                        "framerect"));
  DeleteObject(b);
}
