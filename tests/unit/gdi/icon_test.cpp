// DrawIconEx and DrawIcon: AND mask, then XOR image, at any size.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {
// Four pixels, one of each kind: transparent (mask 1, colour 0), inverting
// (mask 1, white), red and black (mask 0).
HICON fourKinds() {
  tw::IconImage img;
  img.width = 2;
  img.height = 2;
  img.andMask = {1, 1, 0, 0};
  img.xorColor = {0x000000, 0xFFFFFF, 0xFF0000, 0x000000};
  return tw::gdi::createIcon(img, false);
}

// d: the destination 0x336699; i: it inverted; r: red; k: black; w: white.
const std::map<char, uint32_t> kLegend = {
    {'d', 0x336699}, {'i', 0xCC9966}, {'r', 0xFF0000}, {'k', 0x000000}, {'w', 0xFFFFFF}};
}  // namespace

TEST(DrawIconEx, MasksAndImagesByFlag) {
  HICON icon = fourKinds();
  struct Case { const char* name; UINT flags; std::vector<std::string> rows; };
  const Case cases[] = {
      {"normal", DI_NORMAL, {"di", "rk"}},
      {"mask", DI_MASK, {"dd", "kk"}},
      {"image", DI_IMAGE, {"kw", "rk"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MemoryCanvas c(2, 2, 0x336699);
    ASSERT_TRUE(DrawIconEx(c.dc(), 0, 0, icon, 0, 0, 0, nullptr, k.flags));
    EXPECT_TRUE(sameImage(c.pixels(), picture(k.rows, kLegend), std::string("icon_") + k.name));
  }
  tw::handles().erase(icon);
}

TEST(DrawIconEx, ScalesByRepeatingPixelsAndDrawIconUsesItsOwnSize) {
  HICON icon = fourKinds();
  MemoryCanvas c(5, 5, 0x336699);
  ASSERT_TRUE(DrawIconEx(c.dc(), 1, 1, icon, 4, 4, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(sameImage(c.pixels(),
                        picture({"ddddd",
                                 "dddii",
                                 "dddii",
                                 "drrkk",
                                 "drrkk"}, kLegend),
                        "icon_scaled"));
  MemoryCanvas d(3, 3, 0x336699);
  ASSERT_TRUE(DrawIcon(d.dc(), 1, 0, icon));
  EXPECT_TRUE(sameImage(d.pixels(), picture({"ddi", "drk", "ddd"}, kLegend), "icon_drawicon"));
  tw::handles().erase(icon);
}

TEST(DrawIconEx, FailsOnAHandleThatIsNoIcon) {
  MemoryCanvas c(2, 2);
  HBRUSH b = CreateSolidBrush(0);
  EXPECT_FALSE(DrawIconEx(c.dc(), 0, 0, reinterpret_cast<HICON>(b), 0, 0, 0, nullptr, DI_NORMAL));
  DeleteObject(b);
}
