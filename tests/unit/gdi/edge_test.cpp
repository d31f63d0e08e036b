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
