// A surface's own storage: fills that stop exactly at their run, copies
// that share nothing, moves that leave an empty surface behind.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gdi/surface.h"

namespace {

TEST(Surface, FillsSetExactlyTheirRun) {
  // Every length around the four- and sixteen-pixel steps, at an offset
  // that is not a multiple of four, between guards.
  constexpr uint32_t kGuard = 0xDEADBEEF, kFill = 0x123456;
  for (size_t n = 0; n <= 40; ++n) {
    std::vector<uint32_t> buffer(n + 10, kGuard);
    tw::fillPixels(buffer.data() + 5, n, kFill);
    for (size_t i = 0; i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], i >= 5 && i < 5 + n ? kFill : kGuard) << "length " << n << ", pixel " << i;
  }
  tw::Surface s(7, 3, 0x111111);
  s.fill(tw::Rect{2, 1, 6, 2}, 0x222222);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(s.pixel(x, y), y == 1 && x >= 2 && x < 6 ? 0x222222u : 0x111111u) << x << "," << y;
}

TEST(Surface, CopiesShareNothingAndMovesLeaveNothing) {
  tw::Surface a(3, 2, 0xABCDEF);
  tw::Surface b = a;
  b.setPixel(1, 1, 0x000001);
  EXPECT_EQ(a.pixel(1, 1), 0xABCDEFu);
  EXPECT_EQ(b.pixel(1, 1), 0x000001u);
  EXPECT_NE(a.data(), b.data());

  tw::Surface c = std::move(b);
  EXPECT_EQ(b.width(), 0);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(c.pixel(1, 1), 0x000001u);
  b = c;  // a moved-from surface takes a copy again
  EXPECT_EQ(b.pixel(1, 1), 0x000001u);

  // Smaller keeps the block and fills; larger takes a new one, filled too.
  const uint32_t* block = c.data();
  c.resize(2, 1, 0x777777);
  EXPECT_EQ(c.data(), block);
  EXPECT_EQ(c.pixel(1, 0), 0x777777u);
  c.resize(40, 30, 0x888888);
  EXPECT_EQ(c.width(), 40);
  EXPECT_EQ(c.pixel(39, 29), 0x888888u);
  c.resize(0, 5);
  EXPECT_TRUE(c.bounds().empty());
}

}  // namespace
