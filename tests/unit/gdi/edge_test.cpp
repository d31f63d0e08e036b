// DrawEdge: two rings inside the rectangle, in the classic 3-D colours.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {
// L 3DLIGHT, H 3DHILIGHT, S 3DSHADOW, D 3DDKSHADOW in the Windows Standard
// scheme; '.' the untouched background.
const std::map<char, uint32_t> kLegend = {
    {'L', 0xC0C0C0}, {'H', 0xFFFFFF}, {'S', 0x808080}, {'D', 0x000000}, {'.', 0x123456}, {'F', 0xC0C0C0}};
}

// Top and left are drawn first in each ring, bottom and right over them: the
// bottom-right colour owns the top-right and bottom-left corners.
TEST(DrawEdge, EachKindDrawsItsOuterThenInnerRing) {
  struct Case { const char* name; UINT edge; std::vector<std::string> rows; UINT flags = BF_RECT; };
  const Case cases[] = {
      {"raised", EDGE_RAISED, {"LLLLLD",
                               "LHHHSD",
                               "LH..SD",
                               "LH..SD",
                               "LSSSSD",
                               "DDDDDD"}},
      {"sunken", EDGE_SUNKEN, {"SSSSSH",
                               "SDDDLH",
                               "SD..LH",
                               "SD..LH",
                               "SLLLLH",
                               "HHHHHH"}},
      {"bump", EDGE_BUMP, {"LLLLLD",
                           "LDDDLD",
                           "LD..LD",
                           "LD..LD",
                           "LLLLLD",
                           "DDDDDD"}},
      {"etched", EDGE_ETCHED, {"SSSSSH",
                               "SHHHSH",
                               "SH..SH",
                               "SH..SH",
                               "SSSSSH",
                               "HHHHHH"}},
      // Soft: the rings' top-left colours trade places (a push button).
      {"raised_soft", EDGE_RAISED, {"HHHHHD",
                                    "HLLLSD",
                                    "HL..SD",
                                    "HL..SD",
                                    "HSSSSD",
                                    "DDDDDD"}, BF_RECT | BF_SOFT},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MemoryCanvas c(8, 8, 0x123456);
    RECT r{1, 1, 7, 7};
    ASSERT_TRUE(DrawEdge(c.dc(), &r, k.edge, k.flags));
    EXPECT_TRUE(sameImage(crop(c.pixels(), tw::Rect{1, 1, 7, 7}), picture(k.rows, kLegend),
                          std::string("edge_") + k.name));
    // Nothing outside the rectangle.
    EXPECT_EQ(c.pixels().pixel(0, 0), 0x123456u);
    EXPECT_EQ(c.pixels().pixel(7, 7), 0x123456u);
    EXPECT_EQ(r.left, 1);  // no BF_ADJUST: the rectangle stays
  }
}

TEST(DrawEdge, SingleSidesAdjustAndMiddle) {
  MemoryCanvas c(5, 4, 0x123456);
  RECT r{0, 0, 5, 4};
  ASSERT_TRUE(DrawEdge(c.dc(), &r, EDGE_RAISED, BF_TOP | BF_LEFT | BF_MIDDLE | BF_ADJUST));
  EXPECT_TRUE(sameImage(c.pixels(),
                        picture({"LLLLL",
                                 "LHHHH",
                                 "LHFFF",
                                 "LHFFF"}, kLegend),
                        "edge_topleft"));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.bottom, 4);
}

// Any choice of sides on rectangles down to one pixel: the pixels of the
// sides drawn in turn, top and left first, bottom and right over them; and
// an edge drawn again over itself changes nothing.
TEST(DrawEdge, AnySidesMatchTheSidesDrawnInTurnAndAgainChangeNothing) {
  const uint32_t tl[2] = {0xC0C0C0, 0xFFFFFF}, br[2] = {0x000000, 0x808080};  // raised: outer, inner
  for (int w : {1, 2, 3, 6})
    for (int h : {1, 2, 4})
      for (UINT sides = 0; sides <= BF_RECT; ++sides) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " sides " + std::to_string(sides));
        auto target = std::make_shared<TestTarget>(w + 2, h + 2, 0x123456);
        HDC dc = tw::gdi::createTargetDC(target);
        RECT r{1, 1, 1 + w, 1 + h};
        ASSERT_TRUE(DrawEdge(dc, &r, EDGE_RAISED, sides));
        tw::Surface expected(w + 2, h + 2, 0x123456);
        tw::Rect ring{1, 1, 1 + w, 1 + h};
        for (int i = 0; i < 2 && !ring.empty(); ++i) {
          if (sides & BF_TOP) expected.fill({ring.left, ring.top, ring.right, ring.top + 1}, tl[i]);
          if (sides & BF_LEFT) expected.fill({ring.left, ring.top, ring.left + 1, ring.bottom}, tl[i]);
          if (sides & BF_BOTTOM) expected.fill({ring.left, ring.bottom - 1, ring.right, ring.bottom}, br[i]);
          if (sides & BF_RIGHT) expected.fill({ring.right - 1, ring.top, ring.right, ring.bottom}, br[i]);
          ring = {ring.left + !!(sides & BF_LEFT), ring.top + !!(sides & BF_TOP),
                  ring.right - !!(sides & BF_RIGHT), ring.bottom - !!(sides & BF_BOTTOM)};
        }
        EXPECT_TRUE(sameImage(target->pixels, expected, "edge_sides"));
        target->changedArea = {};
        ASSERT_TRUE(DrawEdge(dc, &r, EDGE_RAISED, sides));
        EXPECT_TRUE(target->changedArea.empty());
        tw::gdi::destroyDC(dc);
      }
}
