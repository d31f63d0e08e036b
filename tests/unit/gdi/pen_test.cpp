// Lines, rectangles and focus rectangles.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {
const std::map<char, uint32_t> kLegend = {{'.', 0xFFFFFF}, {'K', 0x000000}, {'R', 0xFF0000}};
}

TEST(Lines, LineToStopsShortOfItsEndAndRectangleUsesPenAndBrush) {
  MemoryCanvas c(6, 5, 0xFFFFFF);
  POINT was;
  MoveToEx(c.dc(), 1, 4, nullptr);
  ASSERT_TRUE(LineTo(c.dc(), 5, 4));
  MoveToEx(c.dc(), 0, 0, &was);
  EXPECT_EQ(was.x, 5);  // the pen moved to the line's end
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc(), red);
  ASSERT_TRUE(Rectangle(c.dc(), 0, 0, 4, 3));
  EXPECT_TRUE(sameImage(c.pixels(),
                        picture({"KKKK..",
                                 "KRRK..",
                                 "KKKK..",
                                 "......",
                                 ".KKKK."}, kLegend),
                        "lines"));
  // Without a pen the fill stops one pixel short of right and bottom.
  MemoryCanvas d(4, 3, 0xFFFFFF);
  SelectObject(d.dc(), red);
  SelectObject(d.dc(), GetStockObject(NULL_PEN));
  ASSERT_TRUE(Rectangle(d.dc(), 0, 0, 4, 3));
  EXPECT_TRUE(sameImage(d.pixels(), picture({"RRR.", "RRR.", "...."}, kLegend), "rectangle_nopen"));
  SelectObject(d.dc(), GetStockObject(WHITE_BRUSH));
  SelectObject(d.dc(), GetStockObject(BLACK_PEN));
  SelectObject(c.dc(), old);
  DeleteObject(red);
}

TEST(DrawFocusRect, DotsTheBorderAndASecondCallRemovesIt) {
  MemoryCanvas c(5, 4, 0xFFFFFF);
  RECT r{0, 0, 5, 3};
  ASSERT_TRUE(DrawFocusRect(c.dc(), &r));
  EXPECT_TRUE(sameImage(c.pixels(), picture({"K.K.K", ".....", "K.K.K", "....."}, kLegend), "focus"));
  ASSERT_TRUE(DrawFocusRect(c.dc(), &r));
  EXPECT_TRUE(sameImage(c.pixels(), tw::Surface(5, 4, 0xFFFFFF), "focus_twice"));
}
