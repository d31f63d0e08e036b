// The viewport origin and the program's clip.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using namespace gdi_test;

TEST(Clip, ViewportMovesDrawingButNotTheClip) {
  MemoryCanvas c(6, 4, 0xFFFFFF);
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
  // The clip is taken in logical pixels and kept in device pixels.
  EXPECT_EQ(ExcludeClipRect(c.dc(), 2, 0, 3, 4), COMPLEXREGION);
  POINT was{-1, -1};
  ASSERT_TRUE(SetViewportOrgEx(c.dc(), 1, 1, &was));
  EXPECT_EQ(was.x, 0);
  RECT r{0, 0, 4, 2};  // device (1,1)-(5,3)
  FillRect(c.dc(), &r, b);
  EXPECT_TRUE(sameImage(c.pixels(),
                        picture({"......",
                                 ".#.##.",
                                 ".#.##.",
                                 "......"}, {{'.', 0xFFFFFF}, {'#', 0x0000FF}}),
                        "clip_viewport"));
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, -1);  // the bitmap's left edge, in logical pixels
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(SelectClipRgn(c.dc(), nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.bottom, 3);
  DeleteObject(b);
}
