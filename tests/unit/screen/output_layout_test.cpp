// Outputs as the compositor describes them, mapped into the root, and reads
// across them put together.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "display/screen/wayland/output_layout.h"

using namespace tw;
using namespace tw::display::screen::wayland;

TEST(OutputLayout, TakesTheLogicalLayoutElseTheModeOverTheScale) {
  OutputGeometry g;
  g.x = 1024, g.modeW = 1280, g.modeH = 960, g.scale = 2;
  EXPECT_EQ(logicalArea(g), (Rect{1024, 0, 1664, 480}));
  g.haveLogical = true, g.lx = 1000, g.ly = 10, g.lw = 600, g.lh = 400;
  EXPECT_EQ(logicalArea(g), (Rect{1000, 10, 1600, 410}));
  g.lw = 0;  // a logical size of nothing: the mode stands
  EXPECT_EQ(logicalArea(g), (Rect{1024, 0, 1664, 480}));
}

TEST(OutputLayout, ValuesNearTheLimitsOfIntAreTakenAtOurLimits) {
  struct Case {
    const char* name;
    OutputGeometry g;
  } cases[] = {
      {"a logical position and size near 2^31",
       {0, 0, 0, 0, 1, true, INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}},
      {"a logical position near -2^31", {0, 0, 0, 0, 1, true, INT_MIN, INT_MIN + 1, 100, 100}},
      {"a mode near 2^31 at a far position", {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1, false, 0, 0, 0, 0}},
      {"a negative scale and mode", {5, 5, -100, INT_MIN, -3, false, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect a = logicalArea(c.g);  // UBSan: no signed overflow on the way
    EXPECT_LE(a.left, a.right);
    EXPECT_LE(a.top, a.bottom);
    for (int v : {a.left, a.top, a.right, a.bottom}) {
      EXPECT_LE(v, 2 * kMaxLayoutCoordinate);
      EXPECT_GE(v, -kMaxLayoutCoordinate);
    }
  }
}

TEST(OutputLayout, AReadOverOverlappingOutputsFillsEveryPixel) {
  // r is 3x1; the first output covers its first two pixels, the second
  // (overlapping it) only the middle one: the summed areas equal r's, yet
  // the last pixel lies on no output and must read black.
  const std::vector<uint32_t> first = {0x111111, 0x222222};
  const std::vector<uint32_t> second = {0x333333};
  const Rect r{0, 0, 3, 1};
  std::vector<uint32_t> dst(3, 0xDEADBEEF);
  composeRead(r, {{Rect{0, 0, 2, 1}, Rect{0, 0, 2, 1}, first.data()},
                  {Rect{1, 0, 2, 1}, Rect{1, 0, 2, 1}, second.data()}},
              dst.data());
  EXPECT_EQ(dst, (std::vector<uint32_t>{0x111111, 0x333333, 0}));
}

TEST(OutputLayout, AReadTakesEachPartFromItsFrame) {
  // Two outputs side by side; the read spans the seam and a row below the
  // shorter one. Each frame covers more than the part read from it.
  const std::vector<uint32_t> left = {1, 2, 3, 4, 5, 6};  // region (0,0)-(3,2)
  const std::vector<uint32_t> right = {7, 8};            // region (3,0)-(5,1)
  const Rect r{2, 0, 5, 2};
  std::vector<uint32_t> dst(6, 0xDEADBEEF);
  composeRead(r, {{Rect{2, 0, 3, 2}, Rect{0, 0, 3, 2}, left.data()},
                  {Rect{3, 0, 5, 1}, Rect{3, 0, 5, 1}, right.data()}},
              dst.data());
  EXPECT_EQ(dst, (std::vector<uint32_t>{3, 7, 8, 6, 0, 0}));
}
