// Regions and the brush painting calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "gdi/region.h"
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
      // Wider than half the region: nothing is left inside.
      {"3x1", 3, 1, {"........",
                     ".######.",
                     ".######.",
                     ".######.",
                     ".######.",
                     "........"}},
      {"1x2", 1, 2, {"........",
                     ".######.",
                     ".######.",
                     ".######.",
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

// Regions against a plain pixel grid, through runs of unions, cuts and
// intersections that grow them past a handful of rectangles and shrink them
// back, with copies and moves taken along the way.
TEST(Region, AgreesWithAPixelGridThroughCopiesAndMoves) {
  constexpr int kSide = 24;
  using Grid = std::vector<char>;
  auto gridOf = [](const tw::Region& r) {
    Grid g(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) g[y * kSide + x] = r.contains(x, y);
    return g;
  };
  auto disjoint = [](const tw::Region& r) {
    std::vector<tw::Rect> seen;
    for (const tw::Rect& a : r.rects()) {
      if (a.empty()) return false;
      for (const tw::Rect& b : seen)
        if (!a.intersect(b).empty()) return false;
      seen.push_back(a);
    }
    return true;
  };
  uint32_t seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  tw::Region region;
  Grid model(kSide * kSide);
  size_t most = 0;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const int x = next(kSide), y = next(kSide);
    const tw::Rect r{x, y, x + 1 + next(8), y + 1 + next(8)};
    const int op = step % 40 < 30 ? next(2) : 2;  // mostly growing, now and then a cut down
    for (int py = 0; py < kSide; ++py)
      for (int px = 0; px < kSide; ++px) {
        const bool in = r.contains(px, py);
        char& cell = model[py * kSide + px];
        if (op == 0) cell = cell || in;
        else if (op == 1) cell = cell && !in;
        else cell = cell && in;
      }
    if (op == 0) region.add(r);
    else if (op == 1) region.subtract(r);
    else region.intersect(r);
    most = std::max(most, region.rects().size());
    ASSERT_TRUE(disjoint(region));
    ASSERT_EQ(gridOf(region), model);

    tw::Region copy = region;
    EXPECT_EQ(gridOf(copy), model);
    EXPECT_TRUE(copy == region);
    tw::Region moved = std::move(copy);
    EXPECT_EQ(gridOf(moved), model);
    copy = moved;  // assignment into a moved-from region
    EXPECT_EQ(gridOf(copy), model);
    tw::Region small(tw::Rect{0, 0, 2, 2});
    small = std::move(moved);
    EXPECT_EQ(gridOf(small), model);
  }
  EXPECT_GT(most, tw::RectList::kInPlace);  // the run did leave the rectangles kept in place
}
